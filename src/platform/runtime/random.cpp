/*
 * Draws numbers by stepping one shared 24-bit state.
 */
#include "platform/runtime/random.h"

namespace platform {
namespace {
std::uint32_t g_state = kRndInitialState;
}

float Rnd() {
    g_state = RndNext(g_state);
    // A float holds 24 bits exactly, so the quotient stays below 1.
    return static_cast<float>(g_state) / 16777216.0f;
}

std::uint32_t RndState() {
    return g_state;
}
void SetRndState(std::uint32_t state) {
    g_state = state & 0xFFFFFFu;
}

} // namespace platform
