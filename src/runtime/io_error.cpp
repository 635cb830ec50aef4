/*
 * Turns an errno value into the English what() text at construction and keeps the number and path,
 * from which localizedText builds its text on each call.
 */
#include "runtime/io_error.h"

#include "common/file_error.h"

namespace tarvika {

IoError::IoError(int errnoValue) : BasicError(fileErrorText(errnoValue)), errno_(errnoValue) {}

IoError::IoError(int errnoValue, const std::string& path)
    : BasicError(fileErrorMessage(errnoValue, path)), errno_(errnoValue), path_(path)
{
}

std::string IoError::localizedText(int base) const
{
    return path_.empty() ? localFileError(base, errno_) : localFileError(base, errno_, path_);
}

}  // namespace tarvika
