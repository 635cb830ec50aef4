#include "common/paths.h"

#include <climits>
#include <unistd.h>

namespace tarvika {

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absoluteFolderOf(const std::string& path)
{
    const std::string folder = folderOf(path);
    if (folder.front() == '/') return folder;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return folder;
    const std::string current(cwd);
    if (folder == ".") return current;
    return (current == "/" ? "" : current) + "/" + folder;
}

}  // namespace tarvika
