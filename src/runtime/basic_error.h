#pragma once

#include <stdexcept>
#include <string>

namespace tarvika {

// An error that ends the current command; its message is Windows-1250 text for the error box.
class BasicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarvika
