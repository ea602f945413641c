#include "inverse_quantiser.h"

#include <cmath>
#include <vector>

namespace codec::aac {

const std::int32_t kPow2QuarterQ30[4] = {1073741824, 1276901417, 1518500250, 1805811301};

const Pow43* AacDecoder_Pow43Table()
{
    // ISO/IEC 14496-3, 4.6.1.3: x_invquant = sign(x) |x|^(4/3); computed once.
    static const std::vector<Pow43> table = [] {
        std::vector<Pow43> t(kMaxQuantisedValue + 1, Pow43{0, 0});
        for (int x = 1; x <= kMaxQuantisedValue; ++x) {
            const double v = std::pow(static_cast<double>(x), 4.0 / 3.0);
            int exponent = static_cast<int>(std::floor(std::log2(v)));
            double mantissa = std::ldexp(v, 30 - exponent);
            if (mantissa >= 2147483647.5) {
                ++exponent;
                mantissa = std::ldexp(v, 30 - exponent);
            }
            t[x] = Pow43{static_cast<std::uint32_t>(std::lround(mantissa)), static_cast<std::int8_t>(exponent)};
        }
        return t;
    }();
    return table.data();
}

} // namespace codec::aac
