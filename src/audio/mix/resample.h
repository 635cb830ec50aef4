#pragma once

#include <cmath>
#include <cstdint>

namespace tarvika {

// The value at `t` (0..1) between p1 and p2 of a cubic through four samples in a row (Catmull-Rom).
inline float cubic(float t, float p0, float p1, float p2, float p3)
{
    return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

// A sample between the stored ones, by the cubic through the four around it. `at(i)` gives stored
// sample i of the channel, or what stands in for it outside the samples.
template <typename At>
float interpolate(double position, const At& at)
{
    const double floor = std::floor(position);
    const auto i = static_cast<std::int64_t>(floor);
    return cubic(static_cast<float>(position - floor), at(i - 1), at(i), at(i + 1), at(i + 2));
}

}  // namespace tarvika
