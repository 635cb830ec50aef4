#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvika {

// Reads an integer the way settings are written by hand: optional sign, then decimal digits or a
// hexadecimal number after "0x", "0X" or "$". Leading zeros are allowed in both; anything else, or
// a value beyond 32 bits (hexadecimal up to FFFFFFFF, taken as two's complement), gives nothing.
std::optional<std::int32_t> parseSettingInteger(const std::string& text);

// One INI file (see IniText for its form). Every call opens the file, reads or writes one key and
// closes it again; section and key names match without regard to case; every line the program
// does not write is kept byte for byte.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool exists() const;

    // A missing or unreadable file, section or key gives the fallback.
    std::int32_t readInteger(const char* section, const char* key, std::int32_t fallback) const;
    bool readBool(const char* section, const char* key, bool fallback) const;
    // At most 2047 characters.
    std::string readText(const char* section, const char* key, const std::string& fallback) const;

    // Each write replaces the file atomically, unless the file already holds exactly what it would
    // hold after the write; a refused write, and any write to a file that exists but cannot be
    // read, throws std::runtime_error("Unable to write to <path>").
    void writeInteger(const char* section, const char* key, std::int32_t value) const;
    void writeBool(const char* section, const char* key, bool value) const;
    void writeText(const char* section, const char* key, const std::string& value) const;

private:
    std::optional<std::string> read(const char* section, const char* key) const;

    std::string path_;
};


}  // namespace tarvika
