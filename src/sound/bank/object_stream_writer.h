#pragma once

#include "sound/bank/object_stream.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvika {

// Appends the parts of a binary object stream; the caller puts them in order.
class ObjectStreamWriter {
public:
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value);
    void u32(std::uint32_t value);
    void raw(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // Throws std::length_error above 255 bytes.
    void shortString(std::string_view text);

    void signature();
    void objectHeader(std::string_view className, std::string_view objectName);
    void property(std::string_view name) { shortString(name); }
    // Ends properties, children, lists and collections alike.
    void end() { byte(0); }

    void text(std::string_view value);
    void boolean(bool value);
    // In the smallest integer type that holds it.
    void integer(std::int64_t value);
    void binary(std::span<const std::uint8_t> value);
    void beginCollection() { type(ValueType::Collection); }
    void beginItem() { type(ValueType::List); }

    // Overwrites four bytes written before, as for a size known only at the end.
    void setU32At(std::size_t at, std::uint32_t value);
    void reserve(std::size_t size) { bytes_.reserve(size); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    void type(ValueType t) { byte(static_cast<std::uint8_t>(t)); }
    std::uint32_t checkedLength(std::size_t size) const;

    std::vector<std::uint8_t> bytes_;
};

}  // namespace tarvika
