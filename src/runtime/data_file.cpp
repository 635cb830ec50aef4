/*
 * Keeps one C stdio handle that is null whenever no file is open. Opening first closes the earlier
 * file, and a missing file is no error: the handle stays null, so rewinding and reading report
 * that nothing is there.
 */
#include "runtime/data_file.h"

#include "runtime/io_error.h"

#include <cerrno>

namespace tarvika {

void DataFile::open(const std::string& path)
{
    close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_ && errno != ENOENT) throw IoError(errno, path);
}

void DataFile::close()
{
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool DataFile::rewind()
{
    if (!file_) return false;
    std::rewind(file_);
    return true;
}

std::optional<std::string> DataFile::readLine()
{
    if (!file_) return std::nullopt;
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(file_)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kLongestLine) line += static_cast<char>(c);
    }
    // Only a read that meets the end at once gives nothing; an empty line has read its "\n" and
    // returns an empty string.
    if (!any) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace tarvika
