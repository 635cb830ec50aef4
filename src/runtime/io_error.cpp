#include "runtime/io_error.h"

#include <cerrno>
#include <cstring>

namespace tarvika {

namespace {

std::string describe(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT: return "File not found";
    case EACCES:
    case EPERM:
    case EROFS: return "File access denied";
    case ENOSPC: return "Disk full";
    default: return std::string("I/O error: ") + std::strerror(errnoValue);
    }
}

}  // namespace

IoError::IoError(int errnoValue) : BasicError(describe(errnoValue)) {}

}  // namespace tarvika
