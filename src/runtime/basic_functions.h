#pragma once

#include "common/basic_integer.h"

#include <cstdint>
#include <string>

namespace tarvika {

std::string basicleft(const std::string& s, double n);
std::string basicmid(const std::string& s, double start, double count);
// Decimal text with "." as point, or a "%" hexadecimal number; malformed "%" numbers throw BasicError.
double basicval(const std::string& s);
std::uint8_t basicasc(const std::string& s);
std::string basicchr(double x);

// The run-time's linear congruential generator.
class RandomGenerator {
public:
    double draw();
    void seed(std::uint32_t state) { state_ = state; }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

}  // namespace tarvika
