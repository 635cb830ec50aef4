#include "runtime/io_error.h"

#include "common/file_error.h"

namespace tarvika {

IoError::IoError(int errnoValue) : BasicError(fileErrorText(errnoValue)) {}

IoError::IoError(int errnoValue, const std::string& path) : BasicError(fileErrorMessage(errnoValue, path)) {}

}  // namespace tarvika
