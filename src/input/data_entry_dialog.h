#pragma once

#include <optional>
#include <string>

namespace tarvika {

// The modal data entry dialog as INPUT uses it.
class DataEntryDialog {
public:
    virtual ~DataEntryDialog() = default;
    // Empties the edit box, makes it the active control and shows the dialog modally; the edit box
    // carries `question` (Windows-1250, what the program asked last) as its name for assistive
    // technology. Returns the typed line (Windows-1250) when the dialog was closed with OK, nothing
    // when it was closed otherwise.
    virtual std::optional<std::string> askLine(const std::string& question) = 0;
};

}  // namespace tarvika
