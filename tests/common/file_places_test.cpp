/*
 * Checks how names become paths: the settings file from the executable's path, data and user files
 * from a FilePlaces value. Portable places leave names bare, so they depend on the current folder,
 * while listed folders are searched on disk in order.
 */
#include "common/file_places.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvika {
namespace {

TEST(FilePlaces, SettingsFileReplacesTheExecutablesExtension)
{
    EXPECT_EQ(settingsPathFor("/opt/app/tarvika"), "/opt/app/tarvika.ini");
    EXPECT_EQ(settingsPathFor("/opt/app/basic.exe"), "/opt/app/basic.ini");
    // The dot belongs to a folder, so it starts no extension and .ini is appended.
    EXPECT_EQ(settingsPathFor("/opt/a.b/tarvika"), "/opt/a.b/tarvika.ini");
    EXPECT_EQ(settingsPathFor("tarvika.bin"), "tarvika.ini");
}

TEST(FilePlaces, PortableFilesAreNamedWithoutAFolder)
{
    const FilePlaces places = portablePlaces("/opt/app/tarvika");
    EXPECT_EQ(places.settingsFile, "/opt/app/tarvika.ini");
    EXPECT_EQ(places.dataFile("sounds.dat"), "sounds.dat");
    EXPECT_EQ(places.userFile("ram.dat"), "ram.dat");
}

TEST(FilePlaces, DataFileIsTheFirstFolderHoldingIt)
{
    test::TempFolder temp;
    const std::string mine = temp.file("mine"), shipped = temp.file("shipped");
    std::filesystem::create_directories(mine);
    std::filesystem::create_directories(shipped);
    std::ofstream(shipped + "/czech.ebt") << "x";
    std::ofstream(shipped + "/sounds.dat") << "x";
    std::ofstream(mine + "/sounds.dat") << "x";
    // The trailing slash on the second folder must not double in the joined path.
    const FilePlaces places{.dataFolders = {mine, shipped + "/"}, .userFolder = mine};

    // Both folders hold this file, so the order of the list decides.
    EXPECT_EQ(places.dataFile("sounds.dat"), mine + "/sounds.dat");
    EXPECT_EQ(places.dataFile("czech.ebt"), shipped + "/czech.ebt");
    EXPECT_EQ(places.dataFile("slovak.eky"), mine + "/slovak.eky") << "a missing file is named in the first folder";
    EXPECT_EQ(places.userFile("ram.dat"), mine + "/ram.dat");
}

}  // namespace
}  // namespace tarvika
