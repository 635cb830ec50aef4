#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvika {

// Text that cannot be written in Windows-1250.
class NotCp1250 : public std::runtime_error {
public:
    NotCp1250(std::size_t line, const std::string& what) : std::runtime_error(what), line_(line) {}
    std::size_t line() const { return line_; }  // counted from 1

private:
    std::size_t line_;
};

// UTF-8 to Windows-1250, byte for byte the same lines and line ends. Unlike utf8ToCp1250, which
// puts '?' in their place, a character without a Windows-1250 form or a malformed sequence fails.
// Throws NotCp1250.
std::string utf8ToCp1250Strict(std::string_view utf8);

}  // namespace tarvika
