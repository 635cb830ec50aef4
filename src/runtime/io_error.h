#pragma once

#include "messages/user_error.h"
#include "runtime/basic_error.h"

#include <string>

namespace tarvika {

// An input/output error with the text the user sees for the given errno value ("File access denied"),
// followed, when the file is named, by its name and folder. what() is the English text.
class IoError : public BasicError, public Localized {
public:
    explicit IoError(int errnoValue);
    IoError(int errnoValue, const std::string& path);
    std::string localizedText(int base) const override;

private:
    int errno_;
    std::string path_;
};

// "'%1' is not a valid integer value"

// A run-time error with a message of the table; what() is the English text.
class LocalizedBasicError : public BasicError, public Localized {
public:
    explicit LocalizedBasicError(LocalText text) : BasicError(inEnglish(text)), text_(std::move(text)) {}
    std::string localizedText(int base) const override { return localized(base, text_); }

private:
    LocalText text_;
};

}  // namespace tarvika
