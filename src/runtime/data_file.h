#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace tarvika {

// data.dta: a text file held open for reading while a program runs.
class DataFile {
public:
    DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile() { close(); }

    // Opens `path` when it exists; throws IoError when it exists but cannot be opened.
    void open(const std::string& path);
    void close();

    // Back to the first line; false when no file is open.
    bool rewind();
    // The next line without its line end (LF or CRLF), nothing at the end of the file or when no
    // file is open. A line longer than kLongestLine is cut there; the rest of it is skipped.
    std::optional<std::string> readLine();

    static constexpr std::size_t kLongestLine = 32767;

private:
    std::FILE* file_ = nullptr;
};

}  // namespace tarvika
