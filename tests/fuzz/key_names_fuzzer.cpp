// The .eky files: any file is read or refused with the reader's errors; every code is then found
// or not.
#include "input/echo/key_names.h"
#include "memory_file.h"
#include "runtime/basic_error.h"

using namespace tarvika;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzz::MemoryFile file(data, size);
    KeyNameTable names;
    try {
        loadkeynames(names, file.path());
    } catch (const BasicError&) {
    }
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        if (const echokeytype* found = findkeyname(names, c)) fuzz::require(found->code == c);
    }
    return 0;
}
