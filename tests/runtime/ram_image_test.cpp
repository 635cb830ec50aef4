/*
 * Tests the 65536-byte memory image behind PEEK and POKE and its storage on disk. Loading accepts
 * files of any length, while saving writes a full image. The tests make saves fail, or kill them
 * halfway, to show that the file on disk is a complete old or new image at every moment. They use
 * POSIX permissions, limits, signals and fork, each in its own temporary folder.
 */
#include "runtime/io_error.h"
#include "runtime/ram_image.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

class RamImageFile : public ::testing::Test {
protected:
    void writeFile(std::size_t size, std::uint8_t fill)
    {
        std::ofstream out(path, std::ios::binary);
        // The first ten bytes are 1 to 10 whatever the fill. Byte 0 being 1 therefore marks the
        // old file in the later tests.
        for (std::size_t i = 0; i < size; ++i) out.put(static_cast<char>(i < 10 ? i + 1 : fill));
    }
    std::vector<char> readFile() const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    test::TempFolder temp;
    // Refers into `temp`, which must stay declared before it.
    const fs::path& folder = temp.path();
    std::string path = temp.file("ram.dat");
    RamImage image;
};

TEST(RamImage, PokeAndPeekCutAddressesAndKeepTheLowByte)
{
    RamImage image;
    // 1000 is 3 * 256 + 232, so 232 remains.
    image.basicpoke(5, 1000);
    EXPECT_EQ(image.basicpeek(5), 232);
    image.basicpoke(6, 65.9);
    EXPECT_EQ(image.basicpeek(6), 65);
    image.basicpoke(7, -1);
    EXPECT_EQ(image.basicpeek(7), 255);
    image.basicpoke(8, 256);
    EXPECT_EQ(image.basicpeek(8), 0);
    image.basicpoke(262, 9);
    EXPECT_EQ(image.basicpeek(262.7), 9);
    // Outside the image: ignored and read as 0.
    image.basicpoke(65536, 1);
    image.basicpoke(-1, 1);
    EXPECT_EQ(image.basicpeek(65536), 0);
    EXPECT_EQ(image.basicpeek(-1), 0);
    // An address of -1 cut to 16 bits would be 65535; the 0 here shows that it did not wrap onto
    // the last byte.
    EXPECT_EQ(image.basicpeek(65535), 0);
}

TEST_F(RamImageFile, MissingFileLeavesZerosAndSaveCreatesAFullImage)
{
    image.loadramimage(path);
    EXPECT_EQ(image.basicpeek(100), 0);
    image.saveramimage(path);
    const auto bytes = readFile();
    ASSERT_EQ(bytes.size(), 65536u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; }));
}

TEST_F(RamImageFile, ShortLongAndEmptyFilesLoadWhatTheyHold)
{
    // A short file leaves the rest of the image at 0, and the bytes past 65536 in a long one are
    // ignored. Saving brings each of them to the full size.
    const struct {
        std::size_t size;
        std::uint8_t expectedAt65535;
        std::uint8_t expectedAt9;
    } cases[] = {{10, 0, 10}, {70000, 7, 10}, {0, 0, 0}};
    for (const auto& c : cases) {
        writeFile(c.size, 7);
        RamImage fresh;
        fresh.loadramimage(path);
        EXPECT_EQ(fresh.basicpeek(9), c.expectedAt9) << c.size;
        EXPECT_EQ(fresh.basicpeek(10), c.size > 10 ? 7 : 0) << c.size;
        EXPECT_EQ(fresh.basicpeek(65535), c.expectedAt65535) << c.size;
        fresh.saveramimage(path);
        EXPECT_EQ(readFile().size(), 65536u);
    }
}

TEST_F(RamImageFile, SaveRoundTripsAndLeavesNoTemporaryFile)
{
    image.basicpoke(262, 42);
    image.basicpoke(50730, 1);
    image.saveramimage(path);
    RamImage loaded;
    loaded.loadramimage(path);
    EXPECT_EQ(loaded.bytes(), image.bytes());
    // The single entry is ram.dat itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(RamImageFile, RefusedSaveKeepsTheOldFileWhole)
{
    writeFile(65536, 3);
    image.basicpoke(0, 99);

    // Replacing a file by a rename needs write permission on the folder alone, so a save has to
    // respect the file's own read-only mode as well. Root bypasses both checks, so this test needs
    // an ordinary user.
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_THROW(image.saveramimage(path), IoError);
    // Writable again, so that the next refusal can come from the folder alone.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    // The program saves "ram.dat" in its current directory; the text says which file and where.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    try {
        image.saveramimage();
        ADD_FAILURE() << "a read-only folder accepted the save";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "File access denied: ram.dat in " + folder.string());
    }
    // The working directory and the folder's permissions are put back before the checks, and so
    // that the temporary folder can be removed.
    fs::current_path(previous);
    fs::permissions(folder, fs::perms::owner_all);
    const auto bytes = readFile();
    ASSERT_EQ(bytes.size(), 65536u);
    // Still the old first byte, not the 99 poked above.
    EXPECT_EQ(bytes[0], 1);
}

TEST_F(RamImageFile, SaveKeepsTheModeAndUpdatesTheFileALinkNamesInstead)
{
    writeFile(65536, 3);
    // Owner-only access differs from what a new file usually gets, so a replacement that did not
    // copy the mode would show.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    image.basicpoke(0, 42);
    image.saveramimage(path);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const std::string link = temp.file("link.dat");
    // The target is relative and is resolved from the link's own folder. Saving through the link
    // must change ram.dat and not put a plain file in the link's place.
    fs::create_symlink("ram.dat", link);
    image.basicpoke(0, 43);
    image.saveramimage(link);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile()[0], 43);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RamImageFile, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    writeFile(65536, 3);
    image.basicpoke(0, 99);
    // A file size limit makes the write fail even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Lowers the soft limit alone, since an ordinary process could not raise a lowered hard limit
    // again. 1000 bytes stop the save well before 65536.
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
        image.saveramimage(path);
        ADD_FAILURE() << "the save went past the file size limit";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "I/O error: File too large: ram.dat in " + folder.string());
    }
    ::setrlimit(RLIMIT_FSIZE, &old);

    const auto bytes = readFile();
    ASSERT_EQ(bytes.size(), 65536u);
    EXPECT_EQ(bytes[0], 1);
    // The partly written temporary file must be removed on failure too.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(RamImageFile, KillingASaveLeavesTheOldOrTheNewFile)
{
    writeFile(65536, 3);
    // The delay grows from 1 ms to 14.3 ms, so the kills strike at different points of a save.
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RamImage other;
            other.basicpoke(0, 200);
            // The child saves until it is killed and so never runs on into the parent's checks.
            for (;;) other.saveramimage(path);
        }
        ::usleep(static_cast<useconds_t>(1000 + round * 700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been waited for, so nothing is writing any more. Leftover temporary files
        // are not counted here, since a process ended by SIGKILL cannot clean up.
        const auto bytes = readFile();
        ASSERT_EQ(bytes.size(), 65536u) << "round " << round;
        // The cast is needed where char is signed, as 200 would read back as -56.
        EXPECT_TRUE(bytes[0] == 1 || static_cast<std::uint8_t>(bytes[0]) == 200);
    }
}

TEST_F(RamImageFile, UnreadableFileIsAnIoError)
{
    fs::create_directory(path);  // a folder where the file should be
    try {
        // On Linux a folder can be opened for reading and fails at the first read, so an error
        // there must not be taken for an empty or missing file, both of which load quietly.
        image.loadramimage(path);
        ADD_FAILURE() << "a folder loaded as ram.dat";
    } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()), "I/O error: Is a directory: ram.dat in " + folder.string());
    }
}

}  // namespace
}  // namespace tarvika
