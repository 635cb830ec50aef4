#include "soundbank/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tarvika {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::runtime_error failure(const std::string& doing, const std::string& path, int error)
{
    return std::runtime_error("Can't " + doing + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    const File file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw failure("read", path, errno);
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file.get())) throw failure("read", path, errno);
    return bytes;
}

void writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::FILE* raw = std::fopen(temporary.c_str(), "wb");
        if (!raw) throw failure("write", temporary, errno);
        const File file(raw, &std::fclose);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size() && std::fflush(raw) == 0;
        if (!written) {
            const int error = errno;
            std::remove(temporary.c_str());
            throw failure("write", temporary, error);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw failure("replace", path, error);
    }
}

}  // namespace tarvika
