#pragma once

#include "input/data_entry_dialog.h"
#include "runtime/runtime.h"

#include <cstdint>
#include <string>

namespace tarvika {

// Takes the next item off the unread rest of an INPUT line: a double-quoted text, or the text up
// to the next comma. What follows stays in `rest`, trimmed at both ends.
std::string takeInputItem(std::string& rest);

// Removes the characters of codes 0 to 32 at both ends.
std::string trimControls(const std::string& text);

// INPUT: asks for a line in the data entry dialog and hands it out item by item.
class BasicInput {
public:
    BasicInput(Runtime& runtime, RuntimeState& state, DataEntryDialog& dialog, const int& languagebase);

    // Mode 0: first item, no prompt; 1: next item of the same INPUT (the rest first, then the
    // dialog with a prompt); 2: first item with a prompt. An empty line or a cancelled dialog
    // leaves `variable` as it was.
    void basicinput(std::string& variable, std::uint8_t mode);

private:
    Runtime& runtime_;
    RuntimeState& state_;
    DataEntryDialog& dialog_;
    const int& languagebase_;
};

}  // namespace tarvika
