#include "app/window_caption.h"

#include "text/cp1250.h"

#include <filesystem>

namespace tarvika {

std::string windowCaption(const std::string& executablePath, const std::string& title)
{
    std::string path = executablePath.substr(0, executablePath.find('.'));
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    return path + " - " + title;
}

std::string programCaption(const std::string& programPath, const std::string& title)
{
    return utf8ToCp1250(std::filesystem::path(programPath).filename().string()) + " - " + title;
}

}  // namespace tarvika
