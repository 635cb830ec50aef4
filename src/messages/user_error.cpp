/*
 * Turns errors into texts for the user and for the log. A LocalText, a message id with its values,
 * is filled in by localized() for a given language base; errorText() picks the message for an
 * exception by its type, and showErrorIn() sends it to the host after logging what().
 * runReportingErrors() wraps a command in all this.
 */
#include "messages/user_error.h"

#include "common/file_error.h"
#include "common/paths.h"
#include "host/host.h"
#include "messages/resource_localizer.h"
#include "text/cp1250.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvika {

namespace {

constexpr int kEnglish = 2000;


}  // namespace

// Goes through the pattern once, so a "%1" inside an inserted value stays as it is. One digit
// counts: "%12" gives the first value and then "2". A number beyond the values is dropped, and an
// empty pattern gives an empty text.
std::string localized(int base, const LocalText& text)
{
    std::string pattern = TResourceLocalizer::GetString(base, text.number);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '9') {
            const std::size_t index = static_cast<std::size_t>(next - '1');
            if (index < text.values.size()) out += text.values[index];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string inEnglish(const LocalText& text)
{
    return localized(kEnglish, text);
}

namespace {

LocalText fileErrorLocalText(int error)
{
    switch (error) {
    case ENOENT: return {MessageId::NoSuchFile, {}};
    case EACCES:
    case EPERM:
    case EROFS: return {MessageId::AccessDenied, {}};
    case ENOSPC:
    case EDQUOT: return {MessageId::DiskFull, {}};
    // Other errno values carry the system's own description as "%1".
    default: return {MessageId::InputOutputError, {utf8ToCp1250(std::strerror(error))}};
    }
}

}  // namespace

std::string localFileError(int base, int error)
{
    return localized(base, fileErrorLocalText(error));
}

std::string localFileError(int base, int error, const std::string& path)
{
    return localized(base, {MessageId::ErrorInFile,
                            {localFileError(base, error), utf8ToCp1250(baseNameOf(path)),
                             utf8ToCp1250(absoluteFolderOf(path))}});
}

std::string errorText(const std::exception& error, int base)
{
    std::string text;
    // Localized does not derive from std::exception, so the second cast goes sideways to another
    // base of the same object; it gives null when the error has no such base.
    if (const auto* file = dynamic_cast<const FileError*>(&error))
        text = localFileError(base, file->error(), file->path());
    else if (const auto* own = dynamic_cast<const Localized*>(&error))
        text = own->localizedText(base);
    // A language without the message still says something.
    return text.empty() ? error.what() : text;
}

void logError(const std::string& cp1250Text)
{
    std::fprintf(stderr, "tarvika: %s\n", cp1250ToUtf8(cp1250Text).c_str());
}

void showErrorIn(Host& host, int base, const std::exception& error)
{
    logError(error.what());
    host.showError(errorText(error, base));
}

bool runReportingErrors(Host& host, const int& languagebase, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        // The base is read here, after the command has stopped, hence the reference parameter.
        showErrorIn(host, languagebase, error);
        return false;
    }
}

}  // namespace tarvika
