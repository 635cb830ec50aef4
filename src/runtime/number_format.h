#pragma once

#include <string>

namespace tarvika {

// General number format with 15 significant digits: plain notation for exponents -3..15,
// scientific ("1,5E-5") otherwise. `decimalSeparator` is the user's regional one.
std::string formatnumber(double value, char decimalSeparator);

}  // namespace tarvika
