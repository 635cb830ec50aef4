#pragma once

#include <stdexcept>
#include <string>

namespace tarvika {

// What a user is told for a failed file operation, by errno value: "File not found",
// "File access denied", "Disk full", or "I/O error: " and the system's reason.
std::string fileErrorText(int error);

// The text above, then the file's name and its absolute folder, in UTF-8 as paths come:
// "File access denied: ram.dat in /home/user/tarvika".
std::string fileErrorMessageUtf8(int error, const std::string& path);
// The same in Windows-1250, for the error box.
std::string fileErrorMessage(int error, const std::string& path);

// A file that could not be read or written. what() is fileErrorMessage.
class FileError : public std::runtime_error {
public:
    FileError(int error, std::string path);
    int error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    int error_;
    std::string path_;
};

}  // namespace tarvika
