/*
 * Builds an object stream in memory by appending to bytes_, in the layout ObjectStreamReader
 * reads. Apart from setU32At, the writing methods only add at the end, and none checks that the
 * parts come in a valid order. Each list, collection, property run and run of children must be
 * closed by the caller with end().
 */
#include "sound/bank/object_stream_writer.h"

#include "common/little_endian.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace tarvika {

void ObjectStreamWriter::u16(std::uint16_t value)
{
    appendLe16(bytes_, value);
}

void ObjectStreamWriter::u32(std::uint32_t value)
{
    appendLe32(bytes_, value);
}

// For a size not yet known, note bytes().size(), write a placeholder with u32, and pass the noted
// offset here later.
void ObjectStreamWriter::setU32At(std::size_t at, std::uint32_t value)
{
    if (at + 4 > bytes_.size()) throw std::out_of_range("no four bytes to overwrite");
    storeLittleEndian(bytes_, at, value, 4);
}

std::uint32_t ObjectStreamWriter::checkedLength(std::size_t size) const
{
    // Without this check a size of 2^32 would be stored as 0, and a reader would take the content
    // for further stream parts.
    if (size > UINT32_MAX) throw std::length_error("value too long for an object stream");
    return static_cast<std::uint32_t>(size);
}

void ObjectStreamWriter::shortString(std::string_view text)
{
    if (text.size() > 255) throw std::length_error("name longer than 255 bytes: " + std::string(text.substr(0, 40)));
    byte(static_cast<std::uint8_t>(text.size()));
    raw({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void ObjectStreamWriter::signature()
{
    // Four bytes, leaving out the array's terminating NUL.
    raw({reinterpret_cast<const std::uint8_t*>(kStreamSignature), 4});
}

// Writes no flags prefix, which the reader treats as optional.
void ObjectStreamWriter::objectHeader(std::string_view className, std::string_view objectName)
{
    shortString(className);
    shortString(objectName);
}

void ObjectStreamWriter::text(std::string_view value)
{
    // 255 bytes still fit the one-byte length; 256 need LString.
    if (value.size() <= 255) {
        type(ValueType::String);
        shortString(value);
        return;
    }
    type(ValueType::LString);
    u32(checkedLength(value.size()));
    raw({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

void ObjectStreamWriter::boolean(bool value)
{
    type(value ? ValueType::True : ValueType::False);
}

void ObjectStreamWriter::integer(std::int64_t value)
{
    auto little = [this](std::uint64_t bits, std::size_t size) { appendLittleEndian(bytes_, bits, size); };
    // The unsigned copy keeps the two's complement bits, of which the low bytes are stored. So -1
    // is an Int8 FF, while 128 exceeds the Int8 maximum of 127 and becomes an Int16 80 00.
    const auto bits = static_cast<std::uint64_t>(value);
    if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
        type(ValueType::Int8);
        little(bits, 1);
    } else if (value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()) {
        type(ValueType::Int16);
        little(bits, 2);
    } else if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        type(ValueType::Int32);
        little(bits, 4);
    } else {
        type(ValueType::Int64);
        little(bits, 8);
    }
}

void ObjectStreamWriter::binary(std::span<const std::uint8_t> value)
{
    type(ValueType::Binary);
    u32(checkedLength(value.size()));
    raw(value);
}

}  // namespace tarvika
