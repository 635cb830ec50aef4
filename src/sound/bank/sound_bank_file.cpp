#include "sound/bank/sound_bank_file.h"

#include "sound/bank/bank_error.h"
#include "sound/bank/object_stream_reader.h"
#include "sound/bank/object_stream_writer.h"
#include "sound/bank/riff_wave.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <strings.h>

namespace tarvika {

namespace {

constexpr std::uint8_t kResourceMarker = 0xFF;
constexpr std::uint16_t kResourceType = 10;
constexpr std::uint16_t kResourceFlags = 0x1030;
constexpr char kResourceName[] = "TWAVECOLLECTIONCOMPONENT";
constexpr char kClassName[] = "TWaveCollectionComponent";
constexpr std::size_t kMaxFileSize = 256u << 20;

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Returns the resource's data: the object stream and where it starts in the file.
std::span<const std::uint8_t> resourceData(std::span<const std::uint8_t> file, std::size_t& offset)
{
    ObjectStreamReader in(file, 0);
    if (file.empty() || in.readByte() != kResourceMarker) throw SoundBankDamaged("it has no resource header");
    if (in.readU16() != kResourceType) in.fail("the resource type is not 10");
    while (in.readByte() != 0) {
    }
    in.readU16();  // flags
    const std::uint32_t size = in.readU32();
    offset = in.position();
    if (size > file.size() - offset)
        in.fail("the resource size " + std::to_string(size) + " runs past the end of the file");
    return file.subspan(offset, size);
}

WaveItem readItem(ObjectStreamReader& in)
{
    WaveItem item;
    bool hasWave = false;
    while (auto name = in.nextProperty()) {
        const ValueType type = in.readValueType();
        if (sameName(*name, "Name")) {
            item.name = in.readText(type, "Name");
        } else if (sameName(*name, "Looped")) {
            item.looped = in.readBoolean(type, "Looped");
        } else if (sameName(*name, "MaxPlayingCount")) {
            const std::int64_t count = in.readInteger(type, "MaxPlayingCount");
            if (count < 0 || count > std::numeric_limits<std::int32_t>::max())
                in.fail("MaxPlayingCount " + std::to_string(count) + " is out of range");
            item.maxPlayingCount = static_cast<std::int32_t>(count);
        } else if (sameName(*name, "WAVE")) {
            const auto wave = in.readBinary(type, "WAVE");
            item.wave.assign(wave.begin(), wave.end());
            hasWave = true;
        } else {
            in.skipValue(type);
        }
    }
    if (!hasWave) throw WaveInvalid();
    parseRiffWave(item.wave);
    return item;
}

std::vector<WaveItem> readItems(ObjectStreamReader& in)
{
    std::vector<WaveItem> items;
    while (in.nextCollectionItem()) items.push_back(readItem(in));
    return items;
}

}  // namespace

std::vector<WaveItem> readSoundBank(std::span<const std::uint8_t> bytes)
{
    std::size_t offset = 0;
    ObjectStreamReader in(resourceData(bytes, offset), offset);
    const auto signature = in.readBytes(4);
    if (std::memcmp(signature.data(), kStreamSignature, 4) != 0) throw SoundBankDamaged("it has no TPF0 signature");
    std::string className;
    std::string objectName;
    in.readObjectHeader(className, objectName);

    std::vector<WaveItem> items;
    while (auto name = in.nextProperty()) {
        const ValueType type = in.readValueType();
        if (sameName(*name, "List") && type == ValueType::Collection)
            items = readItems(in);
        else
            in.skipValue(type);
    }
    while (in.nextChild()) in.skipObject();
    return items;
}

std::vector<WaveItem> loadSoundBankFile(const std::string& path)
{
    auto cannot = [&path](int error) { return std::runtime_error("Can't read " + path + ": " + std::strerror(error)); };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw cannot(errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (bytes.size() + got > kMaxFileSize) throw SoundBankDamaged("the file is larger than 256 MiB");
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) throw cannot(errno);
    return readSoundBank(bytes);
}

std::vector<std::uint8_t> writeSoundBank(const std::vector<WaveItem>& items)
{
    ObjectStreamWriter stream;
    stream.signature();
    stream.objectHeader(kClassName, "");
    stream.property("List");
    stream.beginCollection();
    for (const WaveItem& item : items) {
        stream.beginItem();
        stream.property("Name");
        stream.text(item.name);
        stream.property("Looped");
        stream.boolean(item.looped);
        stream.property("MaxPlayingCount");
        stream.integer(item.maxPlayingCount);
        stream.property("WAVE");
        stream.binary(item.wave);
        stream.end();
    }
    stream.end();  // collection
    stream.end();  // properties
    stream.end();  // children

    ObjectStreamWriter file;
    file.byte(kResourceMarker);
    file.u16(kResourceType);
    file.raw({reinterpret_cast<const std::uint8_t*>(kResourceName), sizeof kResourceName});  // with its NUL
    file.u16(kResourceFlags);
    if (stream.bytes().size() > UINT32_MAX) throw std::length_error("sound bank too large");
    file.u32(static_cast<std::uint32_t>(stream.bytes().size()));
    file.raw(stream.bytes());
    return file.bytes();
}

}  // namespace tarvika
