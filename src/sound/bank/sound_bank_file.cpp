#include "sound/bank/sound_bank_file.h"

#include "common/ascii.h"
#include "common/file_error.h"
#include "sound/bank/bank_error.h"
#include "sound/bank/object_stream_reader.h"
#include "sound/bank/object_stream_writer.h"
#include "sound/bank/riff_wave.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr std::uint8_t kResourceMarker = 0xFF;
constexpr std::uint16_t kResourceType = 10;
constexpr std::uint16_t kResourceFlags = 0x1030;
constexpr char kResourceName[] = "TWAVECOLLECTIONCOMPONENT";
constexpr char kClassName[] = "TWaveCollectionComponent";
constexpr char kTooLarge[] = "the file is larger than 256 MiB";

bool sameName(std::string_view a, std::string_view b)
{
    return equalsIgnoringAsciiCase(a, b);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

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

std::vector<WaveItem> readSoundBankContent(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > kMaxSoundBankSize) throw SoundBankDamaged(kTooLarge);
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

}  // namespace

std::vector<WaveItem> readSoundBank(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    try {
        return readSoundBankContent(bytes);
    } catch (const SoundBankDamaged& damage) {
        throw SoundBankDamaged(damage.detail(), fileName);
    }
}

std::vector<WaveItem> loadSoundBankFile(const std::string& path)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw FileError(errno, path);
    std::vector<std::uint8_t> bytes;
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= kMaxSoundBankSize)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileError(errno, path);
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxSoundBankSize) throw SoundBankDamaged(kTooLarge, path);
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return readSoundBank(bytes, path);
}

std::vector<std::uint8_t> writeSoundBank(const std::vector<WaveItem>& items)
{
    std::size_t waves = 0;
    for (const WaveItem& item : items) waves += item.wave.size();
    ObjectStreamWriter file;
    file.reserve(waves + 64 * items.size() + 64);

    file.byte(kResourceMarker);
    file.u16(kResourceType);
    file.raw({reinterpret_cast<const std::uint8_t*>(kResourceName), sizeof kResourceName});  // with its NUL
    file.u16(kResourceFlags);
    const std::size_t sizeAt = file.bytes().size();
    file.u32(0);  // the size of the object stream, set below
    const std::size_t streamStart = file.bytes().size();

    file.signature();
    file.objectHeader(kClassName, "");
    file.property("List");
    file.beginCollection();
    for (const WaveItem& item : items) {
        file.beginItem();
        file.property("Name");
        file.text(item.name);
        file.property("Looped");
        file.boolean(item.looped);
        file.property("MaxPlayingCount");
        file.integer(item.maxPlayingCount);
        file.property("WAVE");
        file.binary(item.wave);
        file.end();
    }
    file.end();  // collection
    file.end();  // properties
    file.end();  // children

    const std::size_t streamSize = file.bytes().size() - streamStart;
    if (streamSize > UINT32_MAX) throw std::length_error("sound bank too large");
    file.setU32At(sizeAt, static_cast<std::uint32_t>(streamSize));
    return file.take();
}

}  // namespace tarvika
