/*
 * Cuts a typed line into items and hands out one per call. basicinput() keeps the unread part in
 * state_.inputrest between calls, so a mode 1 call is served from there before the dialog opens
 * again.
 */
#include "input/basic_input.h"

#include "messages/resource_localizer.h"

namespace tarvika {

namespace {


// Without the cast, letters above 127 would be negative where char is signed, and would be trimmed
// as controls.
bool isControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string trimControls(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isControl(text[first])) ++first;
    while (last > first && isControl(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string takeInputItem(std::string& rest)
{
    // This comma is the separator left behind by a quoted item: "a,b",c gives a,b and leaves ,c
    // for the next call, which gives c.
    if (!rest.empty() && rest.front() == ',') rest.erase(0, 1);
    rest = trimControls(rest);

    std::string item;
    if (!rest.empty() && rest.front() == '"') {
        rest.erase(0, 1);
        const std::size_t close = rest.find('"');
        if (close == std::string::npos) {
            // Without a closing quote the item runs to the end of the line.
            item = std::move(rest);
            rest.clear();
        } else {
            item = rest.substr(0, close);
            rest = trimControls(rest.substr(close + 1));
        }
        return item;
    }
    const std::size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        item = std::move(rest);
        rest.clear();
    } else {
        item = rest.substr(0, comma);
        rest = trimControls(rest.substr(comma + 1));
    }
    return item;
}

BasicInput::BasicInput(Runtime& runtime, RuntimeState& state, DataEntryDialog& dialog, const int& languagebase)
    : runtime_(runtime), state_(state), dialog_(dialog), languagebase_(languagebase)
{
}

void BasicInput::basicinput(std::string& variable, std::uint8_t mode)
{
    std::string& rest = state_.inputrest;
    // A new INPUT drops what was left of the previous line.
    if (mode == 0 || mode == 2) rest.clear();
    if (rest.empty()) {
        if (mode != 0) runtime_.printtext(TResourceLocalizer::GetString(languagebase_, MessageId::EnterData), 0, Words::Captions);
        if (const auto line = dialog_.askLine(lastPrintedLine(state_.screen, state_.screencursor))) {
            rest = trimControls(*line);
            // A line that opens with a comma gives an empty first item.
            if (!rest.empty() && rest.front() == ',') {
                // Handled here because takeInputItem() would take the comma for a separator and
                // skip the empty item: ,b gives an empty text now and b on the next call.
                variable.clear();
                rest.erase(0, 1);
                return;
            }
        }
    }
    if (!rest.empty()) variable = takeInputItem(rest);
}

}  // namespace tarvika
