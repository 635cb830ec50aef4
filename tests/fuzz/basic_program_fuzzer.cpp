// A user's BASIC program: any file is built into a program or refused with a program error that
// names what is wrong; the DATA items and numbers a program's user types are read without harm.
#include "basic/basic_program.h"
#include "basic/data_items.h"

#include <string>

using namespace tarvika;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    basic::splitDataItems(text);
    basic::parseNumberText(text);
    try {
        basic::buildProgram(text);
    } catch (const basic::ProgramError&) {
    }
    return 0;
}
