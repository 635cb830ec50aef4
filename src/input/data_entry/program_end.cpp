/*
 * Turns a failed save of the memory image into a shown message and false, so the caller can react.
 */
#include "input/data_entry/program_end.h"

#include <exception>

namespace tarvika {

bool saveRamImageReportingErrors(const RamImage& image, Host& host, const std::string& path)
{
    try {
        image.saveramimage(path);
        return true;
    } catch (const std::exception& error) {
        host.showError(error.what());
        return false;
    }
}

}  // namespace tarvika
