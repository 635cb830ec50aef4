#pragma once

#include <cmath>
#include <cstdint>

namespace tarvika {

// A sample between the stored ones, by a cubic through the four around it (Catmull-Rom).
// `at(i)` gives stored sample i of the channel, or what stands in for it outside the samples.
template <typename At>
float interpolate(double position, const At& at)
{
    const double floor = std::floor(position);
    const auto i = static_cast<std::int64_t>(floor);
    const float t = static_cast<float>(position - floor);
    const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

}  // namespace tarvika
