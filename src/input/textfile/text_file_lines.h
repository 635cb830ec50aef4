#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tarvika {

// Reads a text file of single-byte characters line by line. A line ends at LF; a CR right before
// the LF, or as the file's very last byte, belongs to the line end (files written on Windows end
// their lines in CR LF). Every other byte, a lone CR included, stays in the line as it is.
class TextFileLines {
public:
    // Throws IoError when the file cannot be opened.
    explicit TextFileLines(const std::string& path);

    // The next line without its line end; false at the end of the file.
    // Throws IoError when the file cannot be read.
    bool next(std::string& line);

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

}  // namespace tarvika
