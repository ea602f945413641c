#pragma once

// Block-floating numbers of the surround decoder's energy estimates: m x 2^e with a normalised mantissa
// (|m| in [2^30, 2^31), or m = 0), so that energies of any level keep 30 significant bits.

#include <cstdint>

struct MpsFloat {
    std::int32_t m;
    std::int32_t e;
};

inline constexpr MpsFloat kMpsFloatZero{0, 0};

/// x x 2^e, normalised.
MpsFloat MpsFloat_From(std::int64_t x, int e = 0);
/// A Q31 constant.
inline MpsFloat MpsFloat_Q31(std::int32_t x)
{
    return MpsFloat_From(x, -31);
}
MpsFloat MpsFloat_Mul(MpsFloat a, MpsFloat b);
MpsFloat MpsFloat_Add(MpsFloat a, MpsFloat b);
MpsFloat MpsFloat_Sub(MpsFloat a, MpsFloat b);
/// a / b; 0 when b is 0.
MpsFloat MpsFloat_Div(MpsFloat a, MpsFloat b);
/// sqrt(a) for a >= 0 (0 for a <= 0).
MpsFloat MpsFloat_Sqrt(MpsFloat a);
/// a < b.
bool MpsFloat_Less(MpsFloat a, MpsFloat b);
/// a as a fixed-point number with `fractionBits` fractional bits, saturated to 32 bits.
std::int32_t MpsFloat_ToFixed(MpsFloat a, int fractionBits);
