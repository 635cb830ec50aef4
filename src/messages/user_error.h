#pragma once

#include "messages/message_id.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvika {

class Host;

// A message of the table with its "%1", "%2" ... filled in (Windows-1250 values).
struct LocalText {
    MessageId number{};
    std::vector<std::string> values;
};

// The text in the language of `base`.
std::string localized(int base, const LocalText& text);
// The English text: what the log on standard error keeps, whatever the user's language.
std::string inEnglish(const LocalText& text);

// Mixed into an error that the user is told of in the interface language; the error's what()
// holds the English text.
class Localized {
public:
    virtual ~Localized() = default;
    // The text in the language of `base`.
    virtual std::string localizedText(int base) const = 0;
};

// An error with a message of the table.
class UserError : public std::runtime_error, public Localized {
public:
    explicit UserError(LocalText text) : std::runtime_error(inEnglish(text)), text_(std::move(text)) {}
    std::string localizedText(int base) const override { return localized(base, text_); }
    const LocalText& text() const { return text_; }

private:
    LocalText text_;
};

// What a user is told of a failed file operation, by errno value ("File not found"); with a path
// (UTF-8), its name and folder follow ("File not found: ram.dat in /home/user").
std::string localFileError(int base, int error);
std::string localFileError(int base, int error, const std::string& path);

// What the user is told of an error, in the language of `base`: a Localized error's or a file
// error's own message, otherwise the error's text.
std::string errorText(const std::exception& error, int base);

// Writes a text (Windows-1250) to standard error, the log of what the user was told.
void logError(const std::string& cp1250Text);

// Shows the error in the error box in the language of `base` and logs its English text.
void showErrorIn(Host& host, int base, const std::exception& error);

// Runs a command; an error that leaves it is shown as showErrorIn does, in the language
// `languagebase` holds then (the command may have changed it). Returns whether the command ran
// to its end. Every handler called from the window system runs through this: no error gets out.
bool runReportingErrors(Host& host, const int& languagebase, const std::function<void()>& command);

}  // namespace tarvika
