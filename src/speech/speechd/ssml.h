#pragma once

#include <string>
#include <string_view>

namespace tarvika {

// A plain UTF-8 text as an SSML document: & < > escaped, wrapped in <speak>.
std::string plainTextAsSsml(std::string_view utf8);
// A UTF-8 text that holds markup, wrapped in <speak> as it is.
std::string markupAsSsml(std::string_view utf8);

}  // namespace tarvika
