#include "common/installed_places.h"

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/private_folders.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr const char* kProgramFolder = "tarvika";
constexpr const char* kSettingsName = "tarvika.ini";
// The sound bank, without which the program does not start: its presence marks a portable folder.
constexpr const char* kPortableMarker = "sounds.dat";
// A settings file is a few hundred bytes; a larger file is not carried over.
constexpr std::size_t kMaxSettingsSize = std::size_t{16} << 20;

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool isAbsolute(const char* value)
{
    return value && value[0] == '/';
}

std::string homeFolder(const EnvironmentLookup& lookup)
{
    const char* home = lookup("HOME");
    if (isAbsolute(home)) return withoutTrailingSlashes(home);
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && isAbsolute(entry->pw_dir)) {
        return withoutTrailingSlashes(entry->pw_dir);
    }
    return "/";
}

std::string baseFolder(const EnvironmentLookup& lookup, const char* variable, const std::string& home,
                       const char* underHome)
{
    const char* value = lookup(variable);
    if (isAbsolute(value)) return withoutTrailingSlashes(value);
    return (home == "/" ? "" : home) + underHome;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The bytes of a file of at most `maxSize` bytes; nothing when it cannot be read whole.
std::optional<std::string> smallFileBytes(const std::string& path, std::size_t maxSize)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    bool whole = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > maxSize) {
            whole = got == 0;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!whole) return std::nullopt;
    return bytes;
}

bool runsPortable(const std::string& executablePath)
{
    return ::access(absoluteFolderOf(executablePath).c_str(), W_OK) == 0 && ::access(kPortableMarker, F_OK) == 0;
}

// Makes the user's folders and carries a portable settings file over. Nothing here is fatal: a
// folder that cannot be made fails the first write into it, with the message that write gives.
void prepareUserFolders(const FilePlaces& places, const std::string& portableSettings)
{
    try {
        createPrivateFolders(places.userFolder);
        createPrivateFolders(places.programsFolder);
        createPrivateFolders(folderOf(places.settingsFile));
        if (::access(places.settingsFile.c_str(), F_OK) == 0) return;
        if (const auto bytes = smallFileBytes(portableSettings, kMaxSettingsSize)) {
            replaceFileAtomically(places.settingsFile, *bytes);
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

XdgFolders xdgFolders(const EnvironmentLookup& lookup)
{
    const std::string home = homeFolder(lookup);
    XdgFolders xdg{.dataHome = baseFolder(lookup, "XDG_DATA_HOME", home, "/.local/share"),
                   .configHome = baseFolder(lookup, "XDG_CONFIG_HOME", home, "/.config"),
                   .dataDirs = {}};
    const char* dirs = lookup("XDG_DATA_DIRS");
    std::string list = dirs ? dirs : "";
    std::size_t begin = 0;
    while (begin <= list.size()) {
        const std::size_t end = std::min(list.find(':', begin), list.size());
        const std::string entry = list.substr(begin, end - begin);
        if (!entry.empty() && entry.front() == '/') xdg.dataDirs.push_back(withoutTrailingSlashes(entry));
        begin = end + 1;
    }
    if (xdg.dataDirs.empty()) xdg.dataDirs = {"/usr/local/share", "/usr/share"};
    return xdg;
}

FilePlaces installedPlaces(const XdgFolders& xdg, const std::string& executablePath)
{
    const std::string userFolder = joined(xdg.dataHome, kProgramFolder);
    FilePlaces places{.settingsFile = joined(joined(xdg.configHome, kProgramFolder), kSettingsName),
                      .dataFolders = {userFolder},
                      .userFolder = userFolder,
                      .programsFolder = joined(userFolder, "programs")};
    std::vector<std::string> shared;
    for (const std::string& dir : xdg.dataDirs) shared.push_back(joined(dir, kProgramFolder));
    // A prefix that XDG_DATA_DIRS does not name (an install into /opt, say) still finds its own data.
    const std::string binFolder = absoluteFolderOf(executablePath);
    if (baseNameOf(binFolder) == "bin") shared.push_back(joined(joined(folderOf(binFolder), "share"), kProgramFolder));
    for (const std::string& folder : shared) {
        if (std::find(places.dataFolders.begin(), places.dataFolders.end(), folder) == places.dataFolders.end()) {
            places.dataFolders.push_back(folder);
        }
    }
    return places;
}

FilePlaces choosePlaces(const std::string& executablePath, const EnvironmentLookup& lookup)
{
    if (runsPortable(executablePath)) return portablePlaces(executablePath);
    FilePlaces places = installedPlaces(xdgFolders(lookup), executablePath);
    prepareUserFolders(places, settingsPathFor(executablePath));
    return places;
}

}  // namespace tarvika
