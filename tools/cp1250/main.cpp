// tarvika-cp1250 SOURCE TARGET: writes the UTF-8 text file SOURCE as Windows-1250 to TARGET.
// Fails, writing nothing, on a character that Windows-1250 cannot hold.

#include "common/atomic_file.h"
#include "cp1250/strict_cp1250.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tarvika-cp1250 SOURCE TARGET\n";
        return 2;
    }
    const std::string source = argv[1];
    const std::string target = argv[2];

    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        std::cerr << source << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    try {
        tarvika::replaceFileAtomically(target, tarvika::utf8ToCp1250Strict(text));
    } catch (const tarvika::NotCp1250& error) {
        std::cerr << source << ":" << error.line() << ": " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << target << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
