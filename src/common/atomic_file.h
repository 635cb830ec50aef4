#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvika {

// A file that could not be replaced; `error` is the errno value behind it.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(int error, const std::string& path);
    int error() const { return error_; }

private:
    int error_;
};

// Replaces the file at `path` with `bytes` so that a reader sees either the old file or the new one,
// never a mix, also across a crash: a temporary beside the target is written, flushed and renamed over
// it, then the folder is flushed. The old file's permission bits stay; a symbolic link keeps pointing
// where it did and the file it names is the one replaced. A file or folder with no write bit for
// anyone is refused (EACCES) even for root. On failure nothing is left behind and the old file is
// untouched. Temporaries that a killed earlier save left are removed.
// Throws FileWriteError.
void replaceFileAtomically(const std::string& path, std::string_view bytes);

// The file a chain of symbolic links at `path` ends in (the path itself when it is no link).
std::string resolveLinks(const std::string& path);

// True when `path` may not be replaced: the file or its folder is refused to this process, or
// carries no write permission for anyone (a file marked read-only stays read-only even for root).
bool isWriteProtected(const std::string& path);

}  // namespace tarvika
