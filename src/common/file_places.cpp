#include "common/file_places.h"

#include "common/paths.h"

#include <unistd.h>

namespace tarvika {

namespace {

std::string inFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string FilePlaces::dataFile(const std::string& name) const
{
    for (const std::string& folder : dataFolders) {
        const std::string path = inFolder(folder, name);
        if (::access(path.c_str(), F_OK) == 0) return path;
    }
    return inFolder(dataFolders.empty() ? std::string() : dataFolders.front(), name);
}

std::string FilePlaces::userFile(const std::string& name) const
{
    return inFolder(userFolder, name);
}

std::string settingsPathFor(const std::string& executablePath)
{
    const std::string name = baseNameOf(executablePath);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return executablePath + ".ini";
    return executablePath.substr(0, executablePath.size() - (name.size() - dot)) + ".ini";
}

FilePlaces portablePlaces(const std::string& executablePath)
{
    return {.settingsFile = settingsPathFor(executablePath)};
}

}  // namespace tarvika
