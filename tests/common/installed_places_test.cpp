/*
 * Checks how a start chooses its folders, from pure path computation up to real folders on disk.
 * Variables come from a map through a lookup function, xdgFolders turns them into base folders,
 * and installedPlaces combines those with the executable's path. choosePlaces needs only the
 * executable and the lookup, and it also touches the disk. The current folder is part of its
 * input, so those tests switch it before choosing and go back on leaving.
 */
#include "common/installed_places.h"
#include "common/file_error.h"
#include "common/private_folders.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {
namespace {

namespace fs = std::filesystem;

using Variables = std::map<std::string, std::string>;

// The lookup keeps a reference, so the map must outlive it. A temporary map is enough when the
// lookup is used up within the same full expression.
EnvironmentLookup lookupIn(const Variables& variables)
{
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        // Like getenv, this tells an unset variable (null) from an empty one (""). The pointer
        // stays valid while the map's entry is unchanged.
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the test in `folder` and goes back afterwards.
class InFolder {
public:
    // The old folder is stored in the initializer, before the body changes it.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    // In the fixture's tests this runs before the temporary folder is destroyed, so the process no
    // longer stands in a folder about to be removed.
    ~InFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST(XdgFolders, VariablesOrTheirDefaults)
{
    struct Case {
        const char* what;
        Variables variables;
        XdgFolders expected;
    };
    // In the third case "rel::/b/:" splits into "rel", "", "/b/" and "". Only "/b/" is absolute,
    // and it loses its slash. The defaults return only when no entry is left, as with "a:b".
    const Case cases[] = {
        {"nothing set", {{"HOME", "/home/eva"}},
         {"/home/eva/.local/share", "/home/eva/.config", {"/usr/local/share", "/usr/share"}}},
        {"every variable, trailing slashes dropped",
         {{"HOME", "/home/eva/"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_CONFIG_HOME", "/c//"}, {"XDG_DATA_DIRS", "/a/:/b"}},
         {"/d", "/c", {"/a", "/b"}}},
        {"relative and empty values do not count",
         {{"HOME", "/h"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_DIRS", "rel::/b/:"}},
         {"/h/.local/share", "/h/.config", {"/b"}}},
        {"a list without one absolute folder", {{"HOME", "/h"}, {"XDG_DATA_DIRS", "a:b"}},
         {"/h/.local/share", "/h/.config", {"/usr/local/share", "/usr/share"}}},
        {"home is the root", {{"HOME", "/"}}, {"/.local/share", "/.config", {"/usr/local/share", "/usr/share"}}},
    };
    for (const Case& c : cases) {
        const XdgFolders xdg = xdgFolders(lookupIn(c.variables));
        EXPECT_EQ(xdg.dataHome, c.expected.dataHome) << c.what;
        EXPECT_EQ(xdg.configHome, c.expected.configHome) << c.what;
        EXPECT_EQ(xdg.dataDirs, c.expected.dataDirs) << c.what;
    }
}

TEST(XdgFolders, WithoutAUsableHomeTheUsersEntryGivesIt)
{
    // A relative HOME counts as unusable. The real home differs between machines, so only the
    // shape of the result is checked.
    const XdgFolders xdg = xdgFolders(lookupIn({{"HOME", "relative"}}));
    EXPECT_EQ(xdg.dataHome.front(), '/');
    EXPECT_TRUE(xdg.dataHome.ends_with("/.local/share")) << xdg.dataHome;
}

TEST(InstalledPlaces, UserFolderFirstThenSystemFoldersThenThePrefixOfTheExecutable)
{
    const XdgFolders xdg{"/home/eva/.local/share", "/home/eva/.config", {"/usr/local/share", "/usr/share"}};

    const FilePlaces usr = installedPlaces(xdg, "/usr/bin/tarvika");
    EXPECT_EQ(usr.settingsFile, "/home/eva/.config/tarvika/tarvika.ini");
    EXPECT_EQ(usr.userFolder, "/home/eva/.local/share/tarvika");
    EXPECT_EQ(usr.userFile("ram.dat"), "/home/eva/.local/share/tarvika/ram.dat");
    EXPECT_EQ(usr.programsFolder, "/home/eva/.local/share/tarvika/programs");
    // The prefix of /usr/bin/tarvika is /usr, whose share/tarvika is already in the list from the
    // system folders.
    EXPECT_EQ(usr.dataFolders, (std::vector<std::string>{"/home/eva/.local/share/tarvika",
                                                         "/usr/local/share/tarvika", "/usr/share/tarvika"}))
        << "the prefix's folder is named once";

    // Here the prefix /opt/t gives a folder not yet listed, and it goes last.
    EXPECT_EQ(installedPlaces(xdg, "/opt/t/bin/tarvika").dataFolders.back(), "/opt/t/share/tarvika");
    // The three are the user's folder and the two system ones.
    EXPECT_EQ(installedPlaces(xdg, "/opt/t/tarvika").dataFolders.size(), 3u) << "no bin folder, no prefix";
}

class ChoosePlaces : public ::testing::Test {
protected:
    // A prefix with the executable and its shipped sound bank, and a user without any folder yet.
    ChoosePlaces()
    {
        // The executable may be empty: only its path and its permissions can matter, as it is
        // never run.
        writeFile(prefix / "bin/tarvika", "");
        writeFile(prefix / "share/tarvika/sounds.dat", "shipped");
        // A current folder without a sound bank, for the tests of an installed start.
        fs::create_directories(elsewhere);
    }

    FilePlaces choose() { return choosePlaces((prefix / "bin/tarvika").string(), lookupIn(variables)); }

    test::TempFolder temp;
    // The paths derive from temp and variables from home, so the order of these members matters.
    // All are ready when the constructor body writes the files.
    const fs::path prefix = temp.path() / "prefix";
    const fs::path home = temp.path() / "home";
    const fs::path elsewhere = temp.path() / "elsewhere";
    // The system folders point nowhere, so a copy installed on the test machine cannot be found
    // and the shipped bank is reachable only through the prefix.
    Variables variables{{"HOME", home.string()}, {"XDG_DATA_DIRS", "/nonexistent"}};
};

TEST_F(ChoosePlaces, TheSoundBankInTheCurrentFolderOfAWritableExecutableIsPortable)
{
    writeFile(prefix / "bin/sounds.dat", "own");
    // The bare names below are looked up in the current folder, so it must stay this one until the
    // checks are done.
    const InFolder in(prefix / "bin");
    const FilePlaces places = choose();
    EXPECT_EQ(places.settingsFile, (prefix / "bin/tarvika.ini").string());
    EXPECT_EQ(places.dataFile("sounds.dat"), "sounds.dat");
    EXPECT_EQ(places.userFile("ram.dat"), "ram.dat");
    EXPECT_FALSE(fs::exists(home)) << "a portable start makes no folder of the user's";
}

TEST_F(ChoosePlaces, InstalledMakesPrivateFoldersAndFindsTheUsersOwnDataFirst)
{
    // With no umask at all, mode 0700 can come only from the code that makes the folders. The old
    // value returns before the checks, since later files would get it too.
    const mode_t umaskBefore = ::umask(0);
    const InFolder in(elsewhere);
    const FilePlaces places = choose();
    ::umask(umaskBefore);

    // The parents .local and .config are checked as well: each missing level must be private, not
    // just the last one.
    for (const char* folder : {".local", ".local/share", ".local/share/tarvika", ".local/share/tarvika/programs",
                               ".config", ".config/tarvika"}) {
        EXPECT_EQ(modeOf(home / folder), 0700u) << folder;
    }
    EXPECT_EQ(places.settingsFile, (home / ".config/tarvika/tarvika.ini").string());
    EXPECT_EQ(places.userFile("ram.dat"), (home / ".local/share/tarvika/ram.dat").string());
    // The user's folder holds no bank yet, so the search goes on to the prefix.
    EXPECT_EQ(contentOf(places.dataFile("sounds.dat")), "shipped");

    writeFile(home / ".local/share/tarvika/sounds.dat", "mine");
    // The same places object finds the new file, because dataFile searches the disk at each call.
    EXPECT_EQ(contentOf(places.dataFile("sounds.dat")), "mine");
}

TEST_F(ChoosePlaces, APortableSettingsFileIsCarriedOverOnceAndTheInstalledOneWinsAfterwards)
{
    // The CR LF line ends and the comment line would be lost if the settings were parsed and
    // written anew instead of copied byte for byte.
    const std::string portable = "[environment]\r\nlanguage=2000\r\n; kept\r\n";
    writeFile(prefix / "bin/tarvika.ini", portable);
    const InFolder in(elsewhere);

    const FilePlaces places = choose();
    EXPECT_EQ(contentOf(places.settingsFile), portable);

    writeFile(places.settingsFile, "[environment]\nlanguage=3000\n");
    writeFile(prefix / "bin/tarvika.ini", "[environment]\nlanguage=1000\n");
    // A second start with both files present and different. Its result is not needed, since the
    // settings path depends on the unchanged variables.
    choose();
    EXPECT_EQ(contentOf(places.settingsFile), "[environment]\nlanguage=3000\n");
    EXPECT_EQ(contentOf(prefix / "bin/tarvika.ini"), "[environment]\nlanguage=1000\n") << "never changed";
}

TEST_F(ChoosePlaces, AHomeThatCannotHoldFoldersStillGivesThePlaces)
{
    // A regular file stands where the home should be, so no folder can be made below it. Choosing
    // must still return the paths rather than throw.
    writeFile(home, "a file, not a folder");
    const InFolder in(elsewhere);
    const FilePlaces places = choose();
    EXPECT_EQ(places.settingsFile, (home / ".config/tarvika/tarvika.ini").string());
}

TEST(PrivateFolders, ExistingFoldersKeepTheirModeAndAFileInTheWayIsAnError)
{
    test::TempFolder temp;
    fs::create_directories(temp.path() / "open");
    fs::permissions(temp.path() / "open", fs::perms(0755));
    // Only the missing last level is made, with mode 0700; the trailing slash adds no empty level.
    createPrivateFolders((temp.path() / "open/new/").string());
    EXPECT_EQ(modeOf(temp.path() / "open"), 0755u);
    EXPECT_EQ(modeOf(temp.path() / "open/new"), 0700u);

    writeFile(temp.path() / "file", "");
    try {
        createPrivateFolders((temp.path() / "file/below").string());
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.error(), ENOTDIR);
        // The error names the level that is in the way, not the full path that was asked for.
        EXPECT_EQ(error.path(), (temp.path() / "file").string());
    }
}

}  // namespace
}  // namespace tarvika
