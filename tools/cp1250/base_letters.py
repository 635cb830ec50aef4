#!/usr/bin/python3
"""Writes src/text/base_letters.cpp: for every character that Windows-1250 cannot hold but whose
canonical decomposition (NFD) begins with one it can, the byte of the longest such beginning
("ǎ" gives "a", "ǚ" gives "ü"). Run it again when a newer Unicode is wanted:
    tools/cp1250/base_letters.py > src/text/base_letters.cpp
"""
import sys
import unicodedata


def cp1250(text):
    try:
        encoded = text.encode("cp1250")
    except UnicodeEncodeError:
        return None
    return encoded if len(encoded) == 1 else None


def base_byte(character):
    decomposed = unicodedata.normalize("NFD", character)
    for length in range(len(decomposed) - 1, 0, -1):
        byte = cp1250(unicodedata.normalize("NFC", decomposed[:length]))
        if byte is not None:
            return byte[0]
    return None


entries = []
for code in range(0xA0, 0x10000):
    character = chr(code)
    if 0xD800 <= code <= 0xDFFF or cp1250(character) is not None:
        continue
    byte = base_byte(character)
    if byte is not None:
        entries.append((code, byte))

out = sys.stdout
out.write("// Written by tools/cp1250/base_letters.py from Unicode %s; do not edit.\n\n" % unicodedata.unidata_version)
out.write('#include "text/base_letters.h"\n\n#include <algorithm>\n#include <array>\n\nnamespace tarvika {\n\n')
out.write("namespace {\n\nstruct BaseLetter {\n    char16_t codePoint;\n    unsigned char byte;\n};\n\n")
out.write("constexpr std::array<BaseLetter, %d> kBaseLetters = {{\n" % len(entries))
for i in range(0, len(entries), 6):
    row = ", ".join("{0x%04X, 0x%02X}" % entry for entry in entries[i:i + 6])
    out.write("    %s,\n" % row)
out.write("}};\n\n}  // namespace\n\n")
out.write("""std::optional<char> baseLetter(char32_t codePoint)
{
    const auto it = std::lower_bound(kBaseLetters.begin(), kBaseLetters.end(), codePoint,
                                     [](const BaseLetter& e, char32_t c) { return e.codePoint < c; });
    if (it == kBaseLetters.end() || it->codePoint != codePoint) return std::nullopt;
    return static_cast<char>(it->byte);
}

}  // namespace tarvika
""")
