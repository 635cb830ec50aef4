#include "common/basic_integer.h"

#include <cmath>

namespace tarvika {

std::int32_t toBasicInteger(double value)
{
    if (!std::isfinite(value)) return 0;
    const double low = std::fmod(std::trunc(value), 4294967296.0);
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(low));
    return static_cast<std::int32_t>(bits);
}

}  // namespace tarvika
