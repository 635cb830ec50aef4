#pragma once

#include <string>
#include <vector>

namespace tarvika {

// Where the program keeps and finds its files. An empty folder is the current folder, so a file
// there is named without a directory.
struct FilePlaces {
    // The settings file.
    std::string settingsFile{};
    // Folders of the read-only data files (sound bank, braille table, key names), searched in order.
    std::vector<std::string> dataFolders{};
    // The folder of what the program writes for the user: the memory image and the data file.
    std::string userFolder{};
    // The folder of the user's own BASIC programs.
    std::string programsFolder{};

    // The first data folder holding `name`; without one, `name` in the first folder.
    std::string dataFile(const std::string& name) const;
    std::string userFile(const std::string& name) const;
};

// The settings file beside the executable: its path with the extension replaced by ".ini".
std::string settingsPathFor(const std::string& executablePath);

// A folder the user owns: the settings file beside the executable, every other file in the
// current folder.
FilePlaces portablePlaces(const std::string& executablePath);

}  // namespace tarvika
