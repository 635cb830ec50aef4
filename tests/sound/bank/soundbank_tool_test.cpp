/*
 * Runs the sound bank tool as a separate process and judges it from outside: by exit code, by what
 * it prints, and by the files it leaves. Each test gets a fresh folder, has the tool write the
 * default bank there, and then puts, extracts or lists items. Results are read back as raw bytes
 * or through loadSoundBankFile, so the tool is checked against the library that shares its format.
 * Tests of failing commands also compare the bank with a copy taken beforehand.
 */
#include "sound/bank/sound_bank_file.h"
#include "stream_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the tool can read the file right
// after the call.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string fileText(const fs::path& path)
{
    const auto bytes = fileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// A valid silent 16-bit mono wave of `dataSize` bytes, its samples left as a hole in the file.
void writeSparseWave(const fs::path& path, std::uint32_t dataSize)
{
    // The RIFF size covers WAVE, the fmt chunk of 8 + 16 bytes, the data chunk header and the
    // samples: 36 + dataSize. The header itself is 44 bytes long.
    const auto header = Bytes()
                            .chars("RIFF")
                            .u32(4 + 8 + 16 + 8 + dataSize)
                            .chars("WAVE")
                            .raw(chunk("fmt ", fmtBody(1, 1, 22050, 16)))
                            .chars("data")
                            .u32(dataSize)
                            .data;
    writeBytes(path, header);
    // Growing the file fills it with zeros, which are silence in 16-bit samples. dataSize must be
    // even to hold whole samples.
    fs::resize_file(path, header.size() + dataSize);
}

struct ToolResult {
    // -1 if the tool did not exit by itself, for example when a signal ended it.
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the tool executable in a fresh folder, one per test.
class SoundBankTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarvika_soundbank_XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so the path may be copied
        // only after the call. If it fails, the test body does not run.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path at(const std::string& name) const { return dir_ / name; }
    std::string folder() const { return dir_.string(); }

    // Passes the arguments directly, without a shell, so spaces, line breaks and control bytes
    // reach the tool unchanged.
    ToolResult run(const std::vector<std::string>& args) const
    {
        const std::string tool = TARVIKA_SOUNDBANK_TOOL;
        // The output goes to files and not to pipes, so the tool cannot block on a full pipe while
        // this process waits for it. Each run overwrites the files of the one before.
        const auto out = at("stdout.txt");
        const auto err = at("stderr.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // 126 means the output could not be set up and 127 that the tool could not be started.
            // The tests expect only 0, 1 and 2, so neither passes for a result of the tool. _exit
            // leaves without running the test program's own exit handlers in the child.
            if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read only after the wait, when the tool has written everything.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(out), fileText(err)};
    }

private:
    fs::path dir_;
};

TEST_F(SoundBankTool, ExtractedItemsPutIntoAnEmptyBankRebuildItByteForByte)
{
    const auto original = at("default.dat");
    ASSERT_EQ(run({"default", original}).exitCode, 0);
    const auto items = loadSoundBankFile(original);
    ASSERT_FALSE(items.empty());

    // Does not exist yet: the first put creates it, and the later ones add their items at the end,
    // which keeps the original order.
    const auto rebuilt = at("rebuilt.dat");
    for (const WaveItem& item : items) {
        SCOPED_TRACE(item.name);
        const auto wav = at(item.name + ".wav");
        ASSERT_EQ(run({"extract", original, item.name, wav}).exitCode, 0);
        EXPECT_EQ(fileBytes(wav), item.wave);
        // Loop setting and count are both given, because a new item has no earlier values to keep.
        const ToolResult put = run({"put", rebuilt, item.name, wav, item.looped ? "--looped" : "--once", "--max",
                                    std::to_string(item.maxPlayingCount)});
        ASSERT_EQ(put.exitCode, 0) << put.err;
    }
    // Compares the whole container, so the order of the items and each stored setting must match
    // too.
    EXPECT_EQ(fileBytes(rebuilt), fileBytes(original));
}

TEST_F(SoundBankTool, PutReplacesAnItemWhateverItsCaseAndKeepsWhatItIsNotTold)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    const auto before = loadSoundBankFile(bank);
    ASSERT_EQ(run({"extract", bank, "snd10", at("tone.wav")}).exitCode, 0);

    // Gives neither --looped nor --once, so the item must keep its loop setting. The stored name
    // takes the new spelling.
    ASSERT_EQ(run({"put", bank, "BEEP", at("tone.wav"), "--max", "4"}).exitCode, 0);
    ASSERT_EQ(run({"put", bank, "Snd10", at("tone.wav"), "--once"}).exitCode, 0);
    const auto after = loadSoundBankFile(bank);
    // The same number of items shows that both puts replaced an item and added none.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].name, "BEEP");
    EXPECT_FALSE(after[0].looped);
    EXPECT_EQ(after[0].maxPlayingCount, 4);
    EXPECT_EQ(after[0].wave, fileBytes(at("tone.wav")));
    const auto snd10 = std::find_if(after.begin(), after.end(), [](const WaveItem& i) { return i.name == "Snd10"; });
    ASSERT_NE(snd10, after.end());
    EXPECT_FALSE(snd10->looped);
}

TEST_F(SoundBankTool, ListsEveryItemWithItsFormatAndLength)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    const ToolResult list = run({"list", bank});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Fixes the column widths as well as the values, so a change to the layout of the list has to
    // be made here too.
    EXPECT_NE(list.out.find("click9      no          0  16-bit mono    44100 Hz    70.0 ms\n"), std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("snd41       yes         0  16-bit mono    28160 Hz    36.4 ms\n"), std::string::npos)
        << list.out;
    for (const WaveItem& item : loadSoundBankFile(bank))
        EXPECT_NE(list.out.find("\n" + item.name + " "), std::string::npos) << item.name;
}

TEST_F(SoundBankTool, FailuresExplainThemselvesAndLeaveTheBankAlone)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    const auto original = fileBytes(bank);
    const auto notWave = at("notes.txt");
    writeBytes(notWave, {'h', 'e', 'l', 'l', 'o'});
    const auto damaged = at("damaged.dat");
    // A bank cut off after 100 bytes, for the commands that have to read one.
    writeBytes(damaged, std::vector<std::uint8_t>(original.begin(), original.begin() + 100));

    const struct {
        std::vector<std::string> args;
        // 2 stands for a wrong command line and 1 for a command that was understood but failed.
        // The cases with bad options name a file that is no wave and still expect 2, so options
        // are checked before the file. The last case expects the missing wave to be reported
        // although the bank is damaged as well.
        int exitCode;
        std::string message;
    } cases[] = {
        {{}, 2, "no command given"},
        {{"play", bank}, 2, "unknown command play"},
        {{"list"}, 2, "list takes 1 arguments"},
        {{"put", bank, "beep", notWave, "--max", "-3"}, 2, "--max needs a whole number"},
        {{"put", bank, "beep", notWave, "--max", "9x"}, 2, "--max needs a whole number"},
        {{"put", bank, "beep", notWave, "--loud"}, 2, "unknown option --loud"},
        {{"put", bank, "beep", notWave}, 1, notWave.string() + ": Wave is invalid"},
        {{"put", bank, "beep", at("missing.wav")}, 1, "File not found: missing.wav in " + folder()},
        {{"extract", bank, "click99", at("out.wav")}, 1, "holds no item named click99"},
        {{"list", at("missing.dat")}, 1, "tarvika-soundbank: File not found: missing.dat in " + folder() + "\n"},
        {{"list", damaged}, 1, "tarvika-soundbank: " + damaged.string() + " is damaged: "},
        {{"put", damaged, "beep", at("missing.wav")}, 1, "File not found: missing.wav"},
    };
    for (const auto& c : cases) {
        const ToolResult result = run(c.args);
        // Can only follow the run, since the trace shows what the tool printed.
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err.rfind("tarvika-soundbank: ", 0), 0u);
        EXPECT_NE(result.err.find(c.message), std::string::npos);
        EXPECT_EQ(result.out, "") << "printed before the error";
    }
    // Checked once after all the cases, so none of them may have changed the bank.
    EXPECT_EQ(fileBytes(bank), original);
    // A failed extract must not leave an output file behind.
    EXPECT_FALSE(fs::exists(at("out.wav")));
}

TEST_F(SoundBankTool, PutRefusesToOverwriteADamagedBank)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    // Has to happen while the bank is still whole, as the wave comes out of it.
    ASSERT_EQ(run({"extract", bank, "beep", at("beep.wav")}).exitCode, 0);
    auto damaged = fileBytes(bank);
    damaged.resize(damaged.size() / 2);
    writeBytes(bank, damaged);

    const ToolResult put = run({"put", bank, "beep", at("beep.wav")});
    EXPECT_EQ(put.exitCode, 1);
    EXPECT_NE(put.err.find(bank.string() + " is damaged"), std::string::npos) << put.err;
    // The damaged bytes must stay as they were, so that whatever can still be recovered from them
    // is not lost.
    EXPECT_EQ(fileBytes(bank), damaged);
}

TEST_F(SoundBankTool, PutWritesNoBankTheProgramCouldNotLoad)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    const auto original = fileBytes(bank);

    // One wave larger than a whole bank may be.
    writeSparseWave(at("huge.wav"), (256u << 20) + 1024);
    ToolResult put = run({"put", bank, "beep", at("huge.wav")});
    EXPECT_EQ(put.exitCode, 1);
    EXPECT_NE(put.err.find("huge.wav is larger than 256 MiB"), std::string::npos) << put.err;
    EXPECT_EQ(fileBytes(bank), original);

    // A wave that fills the bank's limit with the waves already there; the container's own bytes
    // then take the file past it.
    std::size_t waves = 0;
    // Counts whole wave images, with their headers, as they are stored in the bank.
    for (const WaveItem& item : loadSoundBankFile(bank)) waves += item.wave.size();
    // The 44 bytes are the new wave's own header. With it, all the waves together come to exactly
    // 256 MiB, or 268435456 bytes, so the new wave is not too large by itself and only the
    // finished bank is.
    writeSparseWave(at("long.wav"), static_cast<std::uint32_t>((256u << 20) - waves - 44));
    ASSERT_EQ(waves + fs::file_size(at("long.wav")), 256u << 20);
    put = run({"put", bank, "long", at("long.wav")});
    EXPECT_EQ(put.exitCode, 1);
    EXPECT_NE(put.err.find(bank.string() +
                           " was not written: the bank would be larger than the 256 MiB the program can load"),
              std::string::npos)
        << put.err;
    EXPECT_EQ(fileBytes(bank), original);
    EXPECT_EQ(put.out, "");
}

TEST_F(SoundBankTool, ListShowsControlBytesInNamesEscaped)
{
    const auto bank = at("sounds.dat");
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    ASSERT_EQ(run({"extract", bank, "beep", at("beep.wav")}).exitCode, 0);
    const struct {
        std::string name;
        // Control bytes are shown as \x and two hex digits, and a backslash is doubled so that it
        // cannot be mistaken for such an escape. C4 8D is a printable UTF-8 letter and stays, C2
        // 9B encodes a control character, and a lone C4 is not valid UTF-8. The literals are split
        // before "ek" because the e would otherwise be read as part of the hex escape.
        std::string shown;
    } cases[] = {
        {"red\x1b[31mX", "red\\x1B[31mX"},  {"two\nlines", "two\\x0Alines"},      {"bell\a", "bell\\x07"},
        {"back\\slash", "back\\\\slash"}, {"zvon\xC4\x8D" "ek", "zvon\xC4\x8D" "ek"}, {"c1\xC2\x9B", "c1\\xC2\\x9B"},
        {"cut\xC4", "cut\\xC4"},
    };
    for (const auto& c : cases) ASSERT_EQ(run({"put", bank, c.name, at("beep.wav")}).exitCode, 0) << c.name;

    const ToolResult list = run({"list", bank});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // An unescaped line break in a name would split its row, and this search would fail.
    for (const auto& c : cases) EXPECT_NE(list.out.find("\n" + c.shown + " "), std::string::npos) << c.shown;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(list.out.find('\a'), std::string::npos);
}

TEST_F(SoundBankTool, WritesGoThroughALinkToTheBankButNeverThroughAPlantedOne)
{
    fs::create_directory(at("real"));
    const auto bank = at("real") / "sounds.dat";
    ASSERT_EQ(run({"default", bank}).exitCode, 0);
    const auto link = at("sounds.dat");
    fs::create_symlink(bank, link);
    const auto victim = at("victim");
    writeBytes(victim, {'k', 'e', 'e', 'p'});
    // The link's folder and the bank's folder each get a link under a name that a temporary file
    // could take. Writing through either one would change the victim file.
    fs::create_symlink(victim, at("sounds.dat.tmp"));
    fs::create_symlink(victim, at("real") / "sounds.dat.tmp");

    ASSERT_EQ(run({"extract", link, "beep", at("beep.wav")}).exitCode, 0);
    const ToolResult put = run({"put", link, "new", at("beep.wav")});
    ASSERT_EQ(put.exitCode, 0) << put.err;
    // Replacing the link itself would leave an ordinary file here and the real bank without the
    // new item.
    EXPECT_TRUE(fs::is_symlink(link));
    // The real file is read and not the link, and a new item goes to the end.
    EXPECT_EQ(loadSoundBankFile(bank).back().name, "new");
    EXPECT_EQ(fileText(victim), "keep");
}

}  // namespace
}  // namespace tarvika
