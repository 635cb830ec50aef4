#pragma once

#include <string>

namespace tarvika {

// Makes `folder` and every missing folder above it with mode 0700, so only the user may enter what
// is kept there. Folders that exist are left as they are. Throws FileError naming the folder that
// could not be made (or that is no folder).
void createPrivateFolders(const std::string& folder);

}  // namespace tarvika
