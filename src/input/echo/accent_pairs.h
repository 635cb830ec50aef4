#pragma once

#include <array>
#include <cstdint>

namespace tarvika {

// The Czech and Slovak accented letters, small then capital, in eight code pages, one row each:
// 0 Kamenický, 1 CP852, 2 Windows-1250, 3 ISO 8859-2, 4 KOI8-ČS, 5 Macintosh Central European,
// 6 CP437, 7 ASCII. The 45th byte (the section sign) belongs to no pair.
extern const std::array<std::array<std::uint8_t, 45>, 8> accentpairs;

// Whether `code` is a capital letter in the code page of `row`: A to Z below 128, above it the
// second letter of a pair (its first occurrence in the row decides). Row 2 is the program's own.
bool iscapital(std::uint8_t code, int row);

}  // namespace tarvika
