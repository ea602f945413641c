#pragma once

#include <cstdint>

namespace test {

/// A TCP port on the loopback interface that nothing listens on at the moment.
std::uint16_t freePort();

} // namespace test
