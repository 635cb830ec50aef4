#pragma once

#include <cstdint>
#include <string>

namespace tarvika {

// Cut toward zero and keep the low 32 bits, as every integer argument of the run-time is taken.
std::int32_t toBasicInteger(double value);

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
