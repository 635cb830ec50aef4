#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvika {

// The program's 64 KiB memory, kept in ram.dat from one start to the next.
class RamImage {
public:
    static constexpr std::size_t kSize = 65536;

    void basicpoke(double address, double value);
    std::uint8_t basicpeek(double address) const;
    void clear() { bytes_.fill(0); }

    // Loads up to 64 KiB from `path` when it exists; throws IoError when it cannot be read.
    void loadramimage(const std::string& path = "ram.dat");
    // Replaces `path` atomically (replaceFileAtomically). When that fails, throws IoError whose text
    // names the file and its folder after the error ("File access denied: ram.dat in /home/user")
    // and leaves the old file whole.
    void saveramimage(const std::string& path = "ram.dat") const;

    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace tarvika
