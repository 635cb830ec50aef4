#pragma once

#include <cstdint>

namespace tarvika {

// Cut toward zero and keep the low 32 bits, as every integer argument of the run-time and the
// sounds is taken. Infinities and NaN give 0.
std::int32_t toBasicInteger(double value);

}  // namespace tarvika
