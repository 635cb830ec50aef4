#include "host/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

bool refused(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return ::access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool isWriteProtected(const std::string& path)
{
    return refused(path) || refused(folderOf(path));
}

}  // namespace tarvika
