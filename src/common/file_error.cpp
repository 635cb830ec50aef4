#include "common/file_error.h"

#include "common/paths.h"
#include "text/cp1250.h"

#include <cerrno>
#include <cstring>

namespace tarvika {

std::string fileErrorText(int error)
{
    switch (error) {
    case ENOENT: return "File not found";
    case EACCES:
    case EPERM:
    case EROFS: return "File access denied";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    default: return std::string("I/O error: ") + std::strerror(error);
    }
}

std::string fileErrorMessageUtf8(int error, const std::string& path)
{
    return fileErrorText(error) + ": " + baseNameOf(path) + " in " + absoluteFolderOf(path);
}

std::string fileErrorMessage(int error, const std::string& path)
{
    return utf8ToCp1250(fileErrorMessageUtf8(error, path));
}

FileError::FileError(int error, std::string path)
    : std::runtime_error(fileErrorMessage(error, path)), error_(error), path_(std::move(path))
{
}

}  // namespace tarvika
