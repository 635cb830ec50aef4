#pragma once

#include <string>

namespace tarvika {

// True when `path` may not be replaced: the file or its folder is refused to this process, or
// carries no write permission for anyone (a file marked read-only stays read-only even for root).
bool isWriteProtected(const std::string& path);

}  // namespace tarvika
