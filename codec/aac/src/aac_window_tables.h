#pragma once

#include <cstdint>

namespace codec::aac {

/// Rising window halves in Q15 (the falling half is the mirror image).
extern const std::int16_t kKbdWindow960[960];
extern const std::int16_t kSineWindow960[960];
extern const std::int16_t kKbdWindow120[120];
extern const std::int16_t kSineWindow120[120];

} // namespace codec::aac
