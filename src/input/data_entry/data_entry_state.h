#pragma once

#include <string>

namespace tarvika {

// The data entry dialog's own state, kept as long as the dialog exists.
struct DataEntryState {
    // Set by the first focus change after the dialog opens; cleared when it closes.
    bool focusseen = false;
    // The caret already stood at an edge of the text, so a further attempt beeps; never reset on close.
    bool edgeflag = false;
    // The braille prefix state committed by the dialog's last chord; it survives the closing.
    std::string savedprefix;
    // The text of the chord held at the last key press, inserted at its release.
    std::string braillepending;
};

}  // namespace tarvika
