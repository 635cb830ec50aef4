#include "common/private_folders.h"

#include "common/file_error.h"

#include <cerrno>
#include <sys/stat.h>

namespace tarvika {

namespace {

void createOne(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // The mode given to mkdir is cut by the umask; a private folder is 0700 whatever it is.
        if (::chmod(folder.c_str(), 0700) != 0) throw FileError(errno, folder);
        return;
    }
    const int error = errno;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw FileError(ENOTDIR, folder);
    }
    throw FileError(error, folder);
}

}  // namespace

void createPrivateFolders(const std::string& folder)
{
    if (folder.empty()) return;
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        if (folder[slash - 1] != '/') createOne(folder.substr(0, slash));
    }
    if (folder.back() != '/') createOne(folder);
}

}  // namespace tarvika
