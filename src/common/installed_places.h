#pragma once

#include "common/file_places.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvika {

// The user's base folders of the XDG base directory rules.
struct XdgFolders {
    std::string dataHome;
    std::string configHome;
    std::vector<std::string> dataDirs;
};

// A getenv: the value of a variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_DATA_DIRS; a value that is unset, empty or not absolute
// gives the default: ~/.local/share, ~/.config, /usr/local/share and /usr/share. The home folder is
// HOME, or the user's entry in the password database when HOME is unusable.
XdgFolders xdgFolders(const EnvironmentLookup& lookup);

// The program installed for every user: the settings file in the user's configuration folder, the
// data files searched in the user's data folder, the system's data folders and last the share
// folder of the prefix the executable lies in, and what the program writes in the user's data
// folder.
FilePlaces installedPlaces(const XdgFolders& xdg, const std::string& executablePath);

// Where the files of the executable at `executablePath` live. Portable when the user may write the
// executable's folder and the sound bank lies in the current folder; installed otherwise. Installed,
// the user's folders are made (mode 0700) and a settings file beside the executable is copied to
// the user's configuration folder when none is there yet; the copy wins from then on.
FilePlaces choosePlaces(const std::string& executablePath, const EnvironmentLookup& lookup);

}  // namespace tarvika
