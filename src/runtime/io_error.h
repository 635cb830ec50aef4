#pragma once

#include "runtime/basic_error.h"

#include <string>

namespace tarvika {

// An input/output error with the text the user sees for the given errno value ("File access denied"),
// followed, when the file is named, by its name and folder.
class IoError : public BasicError {
public:
    explicit IoError(int errnoValue);
    IoError(int errnoValue, const std::string& path);
};

}  // namespace tarvika
