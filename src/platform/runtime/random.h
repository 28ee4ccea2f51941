#pragma once
// The process's one random generator. The program never seeds it, so every run draws the same
// sequence: x <- (x * 16598013 + 12820163) mod 2^24 from x = 327680; a draw returns x / 2^24.

#include <cstdint>

namespace platform {

// The next draw, in [0, 1).
float Rnd();

// For tests: the generator's state, and a way to put it back.
std::uint32_t RndState();
void SetRndState(std::uint32_t state);

// The generator's step as a pure function, so tests can compute expected sequences.
constexpr std::uint32_t RndNext(std::uint32_t x) {
    return (x * 16598013u + 12820163u) & 0xFFFFFFu;
}
constexpr std::uint32_t kRndInitialState = 327680u;

} // namespace platform
