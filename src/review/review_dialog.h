#pragma once

#include <string>
#include <vector>

namespace tarvika {

// The review dialog's window as its model drives it.
class ReviewDialog {
public:
    virtual ~ReviewDialog() = default;
    // Makes the memo the active control and fills it with `lines` (Windows-1250, each followed by a
    // line break), the caret at the start.
    virtual void showScreenText(const std::vector<std::string>& lines) = 0;
    // Shows the dialog modally; true when it closed with Cancel.
    virtual bool showModal() = 0;
};

}  // namespace tarvika
