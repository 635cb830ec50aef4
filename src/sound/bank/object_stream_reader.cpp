/*
 * Walks a binary object stream with a single cursor, pos_, which moves forward as parts are read.
 * Lengths are checked against the remaining bytes before anything is taken, so pos_ never passes
 * the end. Callers read a type byte first and hand it to the matching reader, or to skipValue to
 * pass over the value. Objects must be consumed in stored order: header, properties up to the
 * empty name, then children up to the zero byte. Skipping follows the same order recursively, with
 * a limit on depth.
 */
#include "sound/bank/object_stream_reader.h"

#include "common/little_endian.h"
#include "sound/bank/bank_error.h"

#include <cstdio>

namespace tarvika {

namespace {

// Deep enough for any real stream, shallow enough that a crafted one cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// An object's flags prefix: its high nibble is all ones; ffChildPos adds an integer.
constexpr std::uint8_t kPrefixMask = 0xF0;
constexpr std::uint8_t kChildPosFlag = 0x02;

// The mask keeps the result to four characters, so it fits the buffer with its terminator.
std::string hexByte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Encodes one code point in one to four bytes: U+20AC becomes E2 82 AC. It does not reject
// surrogates; readWide replaces them before calling.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

ObjectStreamReader::ObjectStreamReader(std::span<const std::uint8_t> bytes, std::size_t fileOffset)
    : bytes_(bytes), fileOffset_(fileOffset)
{
}

// Reports the cursor's place in the file: with fileOffset_ 100 and pos_ 20 the message says byte
// 120. Call it before moving past the fault if the message should point at it.
void ObjectStreamReader::fail(std::string_view detail) const
{
    throw SoundBankDamaged(std::string(detail) + " at byte " + std::to_string(fileOffset_ + pos_));
}

std::uint8_t ObjectStreamReader::readByte()
{
    if (pos_ >= bytes_.size()) fail("the data ends early");
    return bytes_[pos_++];
}

std::span<const std::uint8_t> ObjectStreamReader::readBytes(std::size_t count)
{
    // Comparing with the remainder cannot wrap, because pos_ is at most the size; pos_ + count
    // could overflow.
    if (count > bytes_.size() - pos_) fail("a length runs past the end of the data");
    const auto taken = bytes_.subspan(pos_, count);
    pos_ += count;
    return taken;
}

// Takes 64 bits so that the check precedes the narrowing to size_t. With a 32-bit size_t, a byte
// count of 0x100000002 would otherwise shrink to 2 and pass.
std::span<const std::uint8_t> ObjectStreamReader::readSized(std::uint64_t count)
{
    if (count > bytes_.size() - pos_) fail("a length runs past the end of the data");
    return readBytes(static_cast<std::size_t>(count));
}

std::uint16_t ObjectStreamReader::readU16()
{
    return readLe16(readBytes(2));
}

std::uint32_t ObjectStreamReader::readU32()
{
    return readLe32(readBytes(4));
}

// One length byte, then that many bytes, so at most 255. An empty result is also the end mark of
// property lists and sets.
std::string ObjectStreamReader::readShortString()
{
    const std::uint8_t length = readByte();
    const auto text = readBytes(length);
    return std::string(text.begin(), text.end());
}

void ObjectStreamReader::readObjectHeader(std::string& className, std::string& objectName)
{
    // Only a first byte of 0xF0 or above is a prefix; a lower one is already the length of the
    // class name. For example, 0xF2 has the child position flag set, so a typed integer follows
    // and is discarded.
    if (pos_ < bytes_.size() && (bytes_[pos_] & kPrefixMask) == kPrefixMask) {
        const std::uint8_t flags = readByte();
        if (flags & kChildPosFlag) readInteger(readValueType(), "child position");
    }
    className = readShortString();
    objectName = readShortString();
    if (className.empty()) fail("an object has no class name");
}

// The empty name is consumed, which leaves the cursor at the first child, or at the next item
// inside a collection.
std::optional<std::string> ObjectStreamReader::nextProperty()
{
    std::string name = readShortString();
    if (name.empty()) return std::nullopt;
    return name;
}

// Peeks at the first byte: a non-zero one stays for readObjectHeader, while the zero that ends the
// children is consumed. Call it only after the properties have been read to their end.
bool ObjectStreamReader::nextChild()
{
    if (pos_ >= bytes_.size()) fail("the data ends early");
    if (bytes_[pos_] != 0) return true;
    ++pos_;
    return false;
}

void ObjectStreamReader::skipObject()
{
    skipObject(0);
}

void ObjectStreamReader::skipObject(int depth)
{
    enter(depth);
    std::string className;
    std::string objectName;
    readObjectHeader(className, objectName);
    skipProperties(depth + 1);
    while (nextChild()) skipObject(depth + 1);
}

void ObjectStreamReader::skipProperties(int depth)
{
    while (nextProperty()) skipValue(readValueType(), depth);
}

ValueType ObjectStreamReader::readValueType()
{
    const std::uint8_t type = readByte();
    if (type > kLastValueType) {
        // Steps back so that the reported offset is that of the bad byte itself.
        --pos_;
        fail("unknown value type " + hexByte(type));
    }
    return static_cast<ValueType>(type);
}

// The type byte is the whole value, so nothing more is read.
bool ObjectStreamReader::readBoolean(ValueType type, std::string_view what)
{
    if (type == ValueType::True) return true;
    if (type == ValueType::False) return false;
    fail(std::string(what) + " is not true or false");
}

std::int64_t ObjectStreamReader::readInteger(ValueType type, std::string_view what)
{
    auto little = [this](std::size_t size) { return readLittleEndian(readBytes(size), 0, size); };
    switch (type) {
    // The casts to the stored width restore the sign: an Int8 byte of 0xFE becomes -2, not 254.
    case ValueType::Int8: return static_cast<std::int8_t>(little(1));
    case ValueType::Int16: return static_cast<std::int16_t>(little(2));
    case ValueType::Int32: return static_cast<std::int32_t>(little(4));
    case ValueType::Int64: return static_cast<std::int64_t>(little(8));
    default: fail(std::string(what) + " is not an integer");
    }
}

std::string ObjectStreamReader::readText(ValueType type, std::string_view what)
{
    std::span<const std::uint8_t> text;
    switch (type) {
    case ValueType::String:
    // The short forms carry a one-byte length, the two below a four-byte one.
    case ValueType::Ident: text = readBytes(readByte()); break;
    case ValueType::LString:
    case ValueType::Utf8String: text = readSized(readU32()); break;
    case ValueType::WString: return readWide(readU32());
    default: fail(std::string(what) + " is not a string");
    }
    return std::string(text.begin(), text.end());
}

std::string ObjectStreamReader::readWide(std::uint32_t count)
{
    // The count is in 16-bit units, so it is widened before doubling to keep the product from
    // wrapping.
    const auto units = readSized(std::uint64_t{count} * 2);
    auto unit = [&](std::size_t i) { return std::uint32_t{readLe16(units, 2 * i)}; };
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t cp = unit(i);
        // A high surrogate followed by a low one makes a single code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra increment then skips the low half.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no valid UTF-8 form, so U+FFFD takes its place.
            // The unit after it is still handled on its own.
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::span<const std::uint8_t> ObjectStreamReader::readBinary(ValueType type, std::string_view what)
{
    if (type != ValueType::Binary) fail(std::string(what) + " is not binary data");
    return readSized(readU32());
}

void ObjectStreamReader::skipValue(ValueType type)
{
    skipValue(type, 0);
}

// Depths 0 to 64 pass and 65 fails. Nested objects, lists and collections share this one count,
// since each level uses more of the call stack.
void ObjectStreamReader::enter(int depth) const
{
    if (depth > kMaxDepth) fail("values are nested too deeply");
}

void ObjectStreamReader::skipValue(ValueType type, int depth)
{
    enter(depth);
    switch (type) {
    case ValueType::Null:
    case ValueType::False:
    case ValueType::True:
    case ValueType::Nil: return;
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64: readInteger(type, "value"); return;
    case ValueType::Single: readBytes(4); return;
    case ValueType::Currency:
    case ValueType::Date:
    case ValueType::Double: readBytes(8); return;
    case ValueType::Extended: readBytes(10); return;
    case ValueType::String:
    case ValueType::Ident:
    case ValueType::LString:
    case ValueType::Utf8String: readText(type, "value"); return;
    // Passes over the units without converting them; two bytes each, as in readWide.
    case ValueType::WString: readSized(std::uint64_t{readU32()} * 2); return;
    case ValueType::Binary: readBinary(type, "value"); return;
    case ValueType::Set:
        // A set is a run of short strings closed by an empty one.
        while (!readShortString().empty()) {
        }
        return;
    case ValueType::List:
        // Inside a list a Null type byte is the end mark, not an item.
        for (ValueType item = readValueType(); item != ValueType::Null; item = readValueType())
            skipValue(item, depth + 1);
        return;
    case ValueType::Collection:
        while (nextCollectionItem()) skipProperties(depth + 1);
        return;
    }
    // Reached only if a caller passes a number outside the enumeration; readValueType does not
    // return one.
    fail("unknown value type");
}

// Consumes the start of an item, or the Null that ends the collection. The caller must read the
// item's properties to their end before calling again.
bool ObjectStreamReader::nextCollectionItem()
{
    ValueType type = readValueType();
    if (type == ValueType::Null) return false;
    // An item may carry an index before its marker; it is read and dropped. The bytes 02 05 01 are
    // index 5 followed by the start of the item.
    if (type == ValueType::Int8 || type == ValueType::Int16 || type == ValueType::Int32) {
        readInteger(type, "item index");
        type = readValueType();
    }
    if (type != ValueType::List) fail("a collection item does not start with a list marker");
    return true;
}

}  // namespace tarvika
