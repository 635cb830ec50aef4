#pragma once

#include "runtime/basic_error.h"

namespace tarvika {

// An input/output error with the text the user sees for the given errno value.
class IoError : public BasicError {
public:
    explicit IoError(int errnoValue);
};

}  // namespace tarvika
