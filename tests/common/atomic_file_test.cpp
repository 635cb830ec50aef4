/*
 * Drives replaceFileAtomically on a real file system and checks what a save leaves behind: the
 * content, permission bits and links of the target, and temporaries beside it. The fixture gives
 * each test its own folder, and small helpers read the results back through plain file calls.
 * Failures are provoked with limits, modes and odd file types and compared as errno values. Some
 * tests change process-wide state such as the umask or the file size limit, so the order of
 * setting, saving and restoring matters.
 */
#include "common/atomic_file.h"
#include "common/file_error.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    // The mask drops the file type bits, so the result compares directly with a mode such as 0600.
    return info.st_mode & 07777;
}

// Entries of `folder` that look like a save's temporary.
std::vector<std::string> temporariesIn(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// The errno of the FileError that `save` throws, 0 when it throws none.
template <typename Save>
int errorOf(Save save)
{
    try {
        save();
    } catch (const FileError& error) {
        // Only a FileError becomes a number; another exception passes through and fails the test.
        return error.error();
    }
    return 0;
}

struct AtomicFile : ::testing::Test {
    test::TempFolder temp;
    // Refers into temp and is used to build file, so the three members must keep this order.
    const fs::path& folder = temp.path();
    fs::path file = folder / "data.bin";
};

TEST_F(AtomicFile, KeepsThePermissionBitsAndGivesANewFileTheUmask)
{
    // Each mode keeps the owner's write bit, because a save refuses a file marked read-only.
    for (const mode_t mode : {0600, 0640, 0755, 0604}) {
        put(file, "old");
        ::chmod(file.c_str(), mode);
        replaceFileAtomically(file, "new");
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
        EXPECT_EQ(contentOf(file), "new");
    }
    fs::remove(file);
    // A new file gets 0666 without the umask's bits: 0666 & ~027 = 0640. The umask belongs to the
    // whole process, so it is put back before the checks.
    const mode_t previous = ::umask(027);
    replaceFileAtomically(file, "fresh");
    ::umask(previous);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(contentOf(file), "fresh");
}

TEST_F(AtomicFile, ReplacesTheFileALinkEndsInAndKeepsTheLink)
{
    fs::create_directory(folder / "real");
    fs::create_directory(folder / "links");
    const fs::path target = folder / "real" / "ram.dat";
    put(target, "old");
    ::chmod(target.c_str(), 0600);
    fs::create_symlink(target, folder / "links" / "absolute");
    fs::create_symlink("../real/ram.dat", folder / "links" / "relative");
    // The chain takes two hops, chain to relative to the real file. A relative target counts from
    // the folder of the link, not from the current folder.
    fs::create_symlink("relative", folder / "links" / "chain");

    for (const char* name : {"absolute", "relative", "chain"}) {
        const fs::path link = folder / "links" / name;
        // The link's own name is the content, so a pass that wrote nothing would still show the
        // name from the pass before.
        replaceFileAtomically(link, name);
        EXPECT_TRUE(fs::is_symlink(link)) << name;
        EXPECT_EQ(contentOf(target), name);
        EXPECT_EQ(modeOf(target), 0600u);
    }
    // Both folders are searched, since a temporary could be left beside the link or beside the
    // file it ends in.
    EXPECT_TRUE(temporariesIn(folder / "links").empty());
    EXPECT_TRUE(temporariesIn(folder / "real").empty());

    // A link to a file not made yet makes it; a loop of links writes nothing.
    fs::create_symlink("made.dat", folder / "real" / "pending");
    replaceFileAtomically(folder / "real" / "pending", "made");
    EXPECT_EQ(contentOf(folder / "real" / "made.dat"), "made");
    // The link names itself, so following it never reaches a file.
    fs::create_symlink("loop", folder / "loop");
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(folder / "loop", "x"); }), ELOOP);
    EXPECT_TRUE(temporariesIn(folder).empty());
}

TEST_F(AtomicFile, AFailedSaveLeavesNeitherATemporaryNorAChangedFile)
{
    // The old content stays below the 10000-byte limit set further down and the new content
    // exceeds it, so only the save can hit the limit.
    put(file, std::string(5000, 'o'));
    const std::string bigger(20000, 'n');

    // A file size limit makes the write itself fail, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    rlimit small = old;
    small.rlim_cur = 10000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of killing the test. The
    // result is kept and checked after the limit is restored, so that the test's own output is not
    // limited.
    const int tooLarge = errorOf([&] { replaceFileAtomically(file, bigger); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(tooLarge, EFBIG);

    // A file or folder marked read-only is refused, even for root; so is what is no regular file.
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(file, bigger); }), EACCES);
    ::chmod(file.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    // The file is writable again here, so the refusal comes from the folder's mode alone.
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(file, bigger); }), EACCES);
    ::chmod(folder.c_str(), 0755);
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(folder / "fifo", bigger); }), EACCES);
    // The refusal must come before a rename, which would have put a regular file in the fifo's
    // place.
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
    fs::create_directory(folder / "dir");
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(folder / "dir", bigger); }), EISDIR);
    EXPECT_EQ(errorOf([&] { replaceFileAtomically(folder / "missing" / "file", bigger); }), ENOENT);

    // One check covers all the failures above: each of them left the original 5000 bytes.
    EXPECT_EQ(contentOf(file), std::string(5000, 'o'));
    EXPECT_TRUE(temporariesIn(folder).empty());
}

TEST_F(AtomicFile, ErrorsSayWhatAndNameTheFileAndItsFolder)
{
    // Paths come in UTF-8; the error box takes Windows-1250 ("č" is 0xE8 there).
    const fs::path inner = folder / "zvon\xC4\x8D" "ek";
    fs::create_directory(inner);
    const fs::path readOnly = inner / "data.bin";
    put(readOnly, "old");
    ::chmod(readOnly.c_str(), 0444);
    try {
        replaceFileAtomically(readOnly, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const FileError& error) {
        // The literal is split after \xE8 because a hex escape takes in every hex digit that
        // follows, and the "e" of "ek" is one. The message is in Windows-1250, while path() below
        // keeps the UTF-8 bytes.
        EXPECT_EQ(std::string(error.what()), "File access denied: data.bin in " + folder.string() + "/zvon\xE8" "ek");
        EXPECT_EQ(error.path(), readOnly.string());
        EXPECT_EQ(fileErrorMessageUtf8(error.error(), error.path()),
                  "File access denied: data.bin in " + inner.string());
    }
}

TEST_F(AtomicFile, ASaveRemovesTheTemporariesOfKilledSavesOnly)
{
    put(file, "old");
    // Left by a killed save: unlocked, of this file's pattern.
    put(folder / "data.bin.tmp-Ab12Cd", "stale");
    // A save still running holds the lock on its temporary.
    put(folder / "data.bin.tmp-Live01", "running");
    const int running = ::open((folder / "data.bin.tmp-Live01").c_str(), O_RDONLY);
    // flock belongs to the open file description, so this lock also holds against another open of
    // the file in the same process. It must last until the save is over; closing the descriptor
    // releases it.
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    // Not of the pattern: someone else's.
    const std::vector<std::string> foreign = {"data.bin.tmp", "data.bin.tmp-toolong1", "other.bin.tmp-Ab12Cd",
                                              "data.bin.tmp-Ab_2Cd"};
    // These miss the pattern in turn: no suffix, eight characters instead of six, another file's
    // name, and an underscore among the letters and digits.
    for (const auto& name : foreign) put(folder / name, "foreign");

    replaceFileAtomically(file, "new");
    ::close(running);

    EXPECT_EQ(contentOf(file), "new");
    EXPECT_FALSE(fs::exists(folder / "data.bin.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(folder / "data.bin.tmp-Live01"));
    for (const auto& name : foreign) EXPECT_EQ(contentOf(folder / name), "foreign") << name;
}

TEST_F(AtomicFile, KilledSavesLeaveTheOldOrTheNewFileAndTheNextSaveTidiesUp)
{
    const std::string oldBytes(300000, 'o');
    const std::string newBytes(300000, 'n');
    put(file, oldBytes);
    // The wait before the kill grows from 500 to 8100 microseconds, so that the kills fall at
    // different points of a save.
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves without end and leaves only by the kill, so it never runs the rest
            // of the test.
            for (;;) replaceFileAtomically(file, newBytes);
        }
        ::usleep(static_cast<useconds_t>(500 + round * 400));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Read only after waitpid, when the child is gone and can no longer change the file. Once
        // one round has completed a save, later rounds start from the new bytes.
        const std::string now = contentOf(file);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
    }
    // The locks of the killed children vanished with them, so this save can tell their temporaries
    // from live ones and remove them all.
    replaceFileAtomically(file, "last");
    EXPECT_EQ(contentOf(file), "last");
    EXPECT_TRUE(temporariesIn(folder).empty());
}

TEST_F(AtomicFile, ALinkPlantedAtATemporaryNameRedirectsNothing)
{
    const fs::path victim = folder / "victim";
    put(victim, "precious");
    put(file, "old");
    // Covers a fixed temporary name as well as one of the pattern with the random suffix. Writing
    // through either link would overwrite the victim.
    fs::create_symlink(victim, folder / "data.bin.tmp");
    fs::create_symlink(victim, folder / "data.bin.tmp-Ab12Cd");

    replaceFileAtomically(file, "new");

    EXPECT_EQ(contentOf(file), "new");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(contentOf(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(folder / "data.bin.tmp-Ab12Cd")) << "a link is nobody's temporary";
}

}  // namespace
}  // namespace tarvika
