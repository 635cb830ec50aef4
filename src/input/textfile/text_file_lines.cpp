#include "input/textfile/text_file_lines.h"

#include "runtime/io_error.h"

#include <cerrno>

namespace tarvika {

TextFileLines::TextFileLines(const std::string& path) : file_(std::fopen(path.c_str(), "rb"), &std::fclose)
{
    if (!file_) throw IoError(errno);
}

bool TextFileLines::next(std::string& line)
{
    line.clear();
    int c;
    while ((c = std::getc(file_.get())) != EOF) {
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (c == EOF) {
        if (std::ferror(file_.get())) throw IoError(errno != 0 ? errno : EIO);
        if (line.empty()) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace tarvika
