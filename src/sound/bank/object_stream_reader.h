#pragma once

#include "sound/bank/object_stream.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvika {

// Reads a binary object stream without ever leaving its bytes. Every fault throws SoundBankDamaged
// with the file offset where it was found.
class ObjectStreamReader {
public:
    // `fileOffset` is where `bytes` start in the file, for messages.
    ObjectStreamReader(std::span<const std::uint8_t> bytes, std::size_t fileOffset);

    std::size_t position() const { return pos_; }
    std::uint8_t readByte();
    std::uint16_t readU16();
    std::uint32_t readU32();
    std::span<const std::uint8_t> readBytes(std::size_t count);
    std::string readShortString();

    // Reads the object's optional flags prefix and its class and object names.
    void readObjectHeader(std::string& className, std::string& objectName);
    // The next property's name, or nothing at the end of the properties.
    std::optional<std::string> nextProperty();
    // The next object among the children, true while there is one; its header is left unread.
    bool nextChild();
    // Skips one whole child object: header, properties and children.
    void skipObject();

    ValueType readValueType();
    // The readers below take the type already read and fail, naming `what`, on any other type.
    bool readBoolean(ValueType type, std::string_view what);
    std::int64_t readInteger(ValueType type, std::string_view what);
    // Byte strings as stored; wide strings converted to UTF-8.
    std::string readText(ValueType type, std::string_view what);
    std::span<const std::uint8_t> readBinary(ValueType type, std::string_view what);
    void skipValue(ValueType type);

    // Inside a collection: true when another item begins (its properties follow), false at its end.
    bool nextCollectionItem();

    [[noreturn]] void fail(std::string_view detail) const;

private:
    std::span<const std::uint8_t> readSized(std::uint64_t count);
    std::string readWide(std::uint32_t count);
    void skipValue(ValueType type, int depth);
    void skipProperties(int depth);
    void skipObject(int depth);
    void enter(int depth) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::size_t fileOffset_;
};

}  // namespace tarvika
