#pragma once

#include "host/host.h"
#include "runtime/ram_image.h"

#include <string>

namespace tarvika {

// Ending the whole program at once from a key or a button, with the memory image saved first.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    // Writes the memory image to ram.dat, releases the sound objects and ends the process without
    // returning. When ram.dat cannot be written the error is shown and the program goes on.
    virtual void saveAndEnd() = 0;
};

}  // namespace tarvika
