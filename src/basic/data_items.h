#pragma once

#include "basic/program_form.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvika::basic {

// The items of a DATA statement: separated by commas; an item in double quotes keeps its commas
// and spaces, any other loses the spaces around it.
std::vector<DataItem> splitDataItems(const std::string& raw);

// A number as a program's user writes it in DATA or types it for INPUT: spaces around it, a sign,
// digits with a point, an exponent (E or D), or &H / &O digits. Nothing for any other text.
std::optional<double> parseNumberText(std::string_view text);

}  // namespace tarvika::basic
