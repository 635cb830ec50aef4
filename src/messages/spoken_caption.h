#pragma once

#include <string>

namespace tarvika {

// A caption as a screen reader says it: each "&" that marks the accelerator letter is dropped,
// and "&&" stands for one "&". A trailing "..." (the mark of a command that opens a dialog) stays.
std::string spokenCaption(const std::string& caption);

// The accelerator of a caption (the character after its marking "&"; an ASCII letter upper-cased);
// 0 when it has none.
char acceleratorOf(const std::string& caption);

}  // namespace tarvika
