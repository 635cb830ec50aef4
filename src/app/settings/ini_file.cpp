/*
 * Reads and writes single settings in an INI file, keeping no copy in memory: each read or write
 * loads the file afresh. Typed reads go through the text read and fall back to the caller's
 * default when the key is missing or the number does not parse. Typed writes turn the value into
 * text and share one path that loads, changes one key and replaces the file.
 */
#include "app/settings/ini_file.h"

#include "common/atomic_file.h"

// Byte strings only, with the template bodies compiled here.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <stdexcept>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr std::size_t kMaxTextLength = 2047;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void configure(CSimpleIniA& ini)
{
    ini.SetUnicode(false);
    // Repeated keys in a section are kept as separate entries, so saving one setting does not drop
    // the duplicates of another.
    ini.SetMultiKey(true);
    // Lines holding a key without an equals sign are accepted and so survive a rewrite.
    ini.SetAllowKeyOnly(true);
    ini.SetSpaces(false);
}

// Loads the file; a missing or unreadable file reads as empty.
SI_Error load(CSimpleIniA& ini, const std::string& path)
{
    configure(ini);
    return ini.LoadFile(path.c_str());
}

[[noreturn]] void refuse(const std::string& path)
{
    throw std::runtime_error("Unable to write to " + path);
}

// The whole file is replaced at once, so a crash leaves the old settings or the new ones.
void replaceFile(const std::string& path, const std::string& data)
{
    try {
        replaceFileAtomically(path, data);
    } catch (const FileWriteError&) {
        refuse(path);
    }
}

}  // namespace

// Accepts leading spaces, one sign, then decimal digits or hex digits after "$" or "0x". The rest
// of the text must be digits, so a trailing space, a lone sign or a bare prefix gives no value.
std::optional<std::int32_t> parseSettingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';

    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return std::nullopt;

    std::int64_t value = 0;
    if (hex) {
        // Eight hex digits fill 32 bits; longer text is refused even if the extra digits are
        // leading zeros.
        if (text.size() - i > 8) return std::nullopt;
        for (; i < text.size(); ++i) {
            const int digit = hexDigit(text[i]);
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        // Hex is read as a bit pattern: "$FFFFFFFF" becomes -1 and "$80000000" becomes
        // -2147483648.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    } else {
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
            // The limit is one above the largest positive value so that "-2147483648" can pass;
            // without a sign the same digits fail the range check below. Checking after each digit
            // also keeps a long number from overflowing the 64-bit sum.
            if (value > 2147483648LL) return std::nullopt;
        }
    }
    if (negative) value = -value;
    // Needed for hex as well: "-$80000000" negates to 2147483648, which does not fit.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool IniFile::exists() const
{
    return ::access(path_.c_str(), F_OK) == 0;
}

std::optional<std::string> IniFile::read(const char* section, const char* key) const
{
    CSimpleIniA ini;
    load(ini, path_);
    const char* value = ini.GetValue(section, key, nullptr);
    if (!value) return std::nullopt;
    return std::string(value).substr(0, kMaxTextLength);
}

std::int32_t IniFile::readInteger(const char* section, const char* key, std::int32_t fallback) const
{
    const auto text = read(section, key);
    if (!text) return fallback;
    return parseSettingInteger(*text).value_or(fallback);
}

// Any nonzero number counts as true, while text that is not a number, such as "yes", gives the
// fallback.
bool IniFile::readBool(const char* section, const char* key, bool fallback) const
{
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
    CSimpleIniA ini;
    // Never rewrite a file whose content could not be read: its other lines would be lost.
    if (load(ini, path_) < 0 && exists()) refuse(path_);
    // The last argument forces replacement: existing entries of this key give way to the one new
    // value instead of gaining another beside them.
    if (ini.SetValue(section, key, value.c_str(), nullptr, true) < 0) refuse(path_);
    std::string data;
    if (ini.Save(data) < 0) refuse(path_);
    replaceFile(path_, data);
}

std::string settingsPathFor(const std::string& executablePath)
{
    const auto slash = executablePath.rfind('/');
    const auto dot = executablePath.rfind('.');
    // A dot counts only within the last path component: "/opt/tool.bin" gives "/opt/tool.ini", but
    // "/opt/app.d/tool" has its dot before the last slash and gives "/opt/app.d/tool.ini".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? executablePath.substr(0, dot) : executablePath) + ".ini";
}

}  // namespace tarvika
