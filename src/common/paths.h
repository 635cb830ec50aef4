#pragma once

#include <string>

namespace tarvika {

// The folder part of a path: "." for a bare name, "/" for a file in the root.
std::string folderOf(const std::string& path);
// The last component of a path.
std::string baseNameOf(const std::string& path);
// The folder part as an absolute path, a relative one taken from the current directory.
std::string absoluteFolderOf(const std::string& path);

}  // namespace tarvika
