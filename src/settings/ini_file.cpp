/*
 * Reads and writes single settings by loading the whole file and letting IniText find or change
 * the key. The typed readers all go through read, and the typed writers through writeText, so text
 * is the only stored form. No content is kept between calls. A file that is missing is told apart
 * from one that cannot be read, because a write may create the first but must not replace the
 * second.
 */
#include "settings/ini_file.h"

#include "settings/ini_text.h"
#include "common/atomic_file.h"
#include "common/file_error.h"
#include "common/paths.h"
#include "messages/user_error.h"
#include "text/cp1250.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr std::size_t kMaxTextLength = 2047;
// A settings file is a few hundred bytes; anything this large is not one and is left alone.
constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

// Readers treat Missing and Unreadable alike; writeText starts an empty text for Missing and
// refuses Unreadable.
enum class FileState { Missing, Read, Unreadable };

struct FileContent {
    FileState state = FileState::Missing;
    std::string bytes;
};

FileContent readWholeFile(const std::string& path)
{
    FileContent content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        content.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
        return content;
    }
    content.state = FileState::Read;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // An interrupted read has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) break;
        // Exactly 16 MiB is still accepted. Past that, or on a read error, the part already
        // collected is dropped so that no caller takes it for the whole file.
        if (got < 0 || content.bytes.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
            content.state = FileState::Unreadable;
            content.bytes.clear();
            break;
        }
        content.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}


// Shared by the two ways writeText gives up: content that could not be read and a replacement that
// failed.
[[noreturn]] void refuse(const std::string& path)
{
    throw UserError({MessageId::UnableToWrite, {utf8ToCp1250(path)}});
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Skips leading blanks, takes sign and base, then adds up digits until the text ends. There is no
// trimming at the end, so "5 " gives nothing, as does a sign or prefix with no digit after it.
std::optional<std::int32_t> parseSettingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // The index moves past either sign; only "-" sets the flag.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';

    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return std::nullopt;

    // Decimal up to 2^31 (the magnitude of INT32_MIN); hexadecimal up to FFFFFFFF, the 32 bits as
    // two's complement.
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : 2147483648LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 16 ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Checked after each digit, so the 64-bit value cannot overflow however many digits
        // follow.
        if (value > limit) return std::nullopt;
    }
    // "$FFFFFFFF" becomes -1 here, before the sign is applied, so "-$FFFFFFFF" gives 1.
    if (base == 16) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    if (negative) value = -value;
    // Catches what the limit lets through: "2147483648" without a minus sign, and "-$80000000",
    // whose negated value is one above INT32_MAX.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool IniFile::exists() const
{
    // Tests only that the path is there; the file may still be unreadable.
    return ::access(path_.c_str(), F_OK) == 0;
}

std::optional<std::string> IniFile::read(const char* section, const char* key) const
{
    FileContent content = readWholeFile(path_);
    if (content.state != FileState::Read) return std::nullopt;
    auto value = IniText(std::move(content.bytes)).value(section, key);
    if (value && value->size() > kMaxTextLength) value->resize(kMaxTextLength);
    return value;
}

std::int32_t IniFile::readInteger(const char* section, const char* key, std::int32_t fallback) const
{
    const auto text = read(section, key);
    if (!text) return fallback;
    // A value that is present but not a valid integer also gives the fallback.
    return parseSettingInteger(*text).value_or(fallback);
}

bool IniFile::readBool(const char* section, const char* key, bool fallback) const
{
    // Any number other than 0 counts as true, so "2" and "-1" do too. A word such as "true" is no
    // integer and gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string IniFile::readText(const char* section, const char* key, const std::string& fallback) const
{
    return read(section, key).value_or(fallback);
}

void IniFile::writeInteger(const char* section, const char* key, std::int32_t value) const
{
    writeText(section, key, std::to_string(value));
}

void IniFile::writeBool(const char* section, const char* key, bool value) const
{
    writeText(section, key, value ? "1" : "0");
}

void IniFile::writeText(const char* section, const char* key, const std::string& value) const
{
    FileContent content = readWholeFile(path_);
    // Never rewrite a file whose content could not be read: its other lines would be lost.
    if (content.state == FileState::Unreadable) refuse(path_);
    const bool existed = content.state == FileState::Read;
    // Works on a copy, because content.bytes is needed unchanged for the comparison below.
    IniText text(content.bytes);
    // A line break in the section, key or value throws std::invalid_argument here, before the file
    // is touched.
    text.setValue(section, key, value);
    // A write that would change nothing leaves the file as it is: no rewrite, no sync.
    if (existed && text.bytes() == content.bytes) return;
    try {
        replaceFileAtomically(path_, text.bytes());
    } catch (const FileError&) {
        refuse(path_);
    }
}

}  // namespace tarvika
