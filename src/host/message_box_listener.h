#pragma once

#include <string>

namespace tarvika {

// Hears the program's message boxes come and go (a voice reads them to a user without a screen
// reader).
class MessageBoxListener {
public:
    virtual ~MessageBoxListener() = default;
    // The box is on screen and about to wait for the user.
    virtual void boxShown(const std::string& cp1250Text) = 0;
    virtual void boxClosed() = 0;
};

}  // namespace tarvika
