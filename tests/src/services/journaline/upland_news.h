#pragma once

// The Journaline services of the demo recording 11D: their data groups as the receiver's packet-mode
// decoder hands them over, and their objects as 11D.json lists them.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace jservice {

using Bytes = std::vector<std::uint8_t>;

struct Broadcast {
    std::vector<Bytes> groups;
    nlohmann::json objects; ///< the "objects" array of the component
};

/// The data groups of the service with that label ("Upland News", "Upland Wire"), in the order received.
const Broadcast& journalineBroadcast(const std::string& label);

/// A text as the pages show it: HTML-escaped, every character outside ASCII as a decimal reference, a line
/// break as "<br />".
std::string pageText(const std::string& utf8);

} // namespace jservice
