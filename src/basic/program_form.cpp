#include "basic/program_form.h"

#include <algorithm>

namespace tarvika::basic {

int ProgramForm::lineAt(std::int32_t pc) const
{
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), pc);
    if (after == lineStarts.begin()) return lineNumbers.empty() ? 0 : lineNumbers.front();
    // Lines that hold no instruction share their start with the next one: the last of them wins,
    // which is the line whose instructions these are.
    return lineNumbers[static_cast<std::size_t>(after - lineStarts.begin()) - 1];
}

}  // namespace tarvika::basic
