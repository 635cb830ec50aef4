#pragma once

#include "common/basic_integer.h"

#include <cstdint>
#include <string>

namespace tarvika {

std::string basicleft(const std::string& s, double n);
std::string basicmid(const std::string& s, double start, double count);
// The last n characters of s, n cut to an integer; all of s when n is at least its length.
std::string basicright(const std::string& s, double n);
// The position (from 1) of `part` in s at or after position `start`, 0 when it is not there; an
// empty part is found at `start` itself while that lies within s.
std::int32_t basicinstr(double start, const std::string& s, const std::string& part);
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
