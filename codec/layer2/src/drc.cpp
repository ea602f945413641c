// Dynamic range control signalled in the F-PAD of a DAB Layer II frame (ETSI EN 300 401, 7.4.2).

#include <algorithm>

#include "ksv/fix_ops.h"
#include "ksv/fixed_point.h"
#include "layer2_core.h"

namespace {

constexpr std::int32_t kUnityQ31 = 0x7FFFFFFF;
constexpr std::int32_t kTen = 0x50000000;       // 10 with 27 fractional bits
constexpr std::int32_t kDrcStep = 0x0199999A;   // 0.25 / 20 in Q31: one DRC step is 0.25 dB
constexpr std::int32_t kScaleStep = 0x01020408; // 1/127 in Q31
constexpr int kMaxShift = 3;

} // namespace

void Layer2Drc_Init(Layer2Drc* drc)
{
    drc->scaleMantissa = kUnityQ31;
    drc->scaleExponent = 0;
    drc->enabled = 0;
    drc->delayedValue = 0;
    drc->currentValue = 0;
}

std::uint32_t Layer2Drc_SetScale(Layer2Drc* drc, std::uint32_t value)
{
    if (value > 127)
        return kLayer2InvalidParameter;
    drc->enabled = value > 0 ? 1 : 0;
    if (value == 127 || value == 0) {
        drc->scaleMantissa = kUnityQ31;
        drc->scaleExponent = 0;
        return kLayer2Ok;
    }
    const std::int32_t scale = static_cast<std::int32_t>(value) * kScaleStep;
    const int norm = KsvFix_Norm(scale);
    drc->scaleMantissa = KsvFix_Shl(scale, norm);
    drc->scaleExponent = static_cast<std::int16_t>(norm - 1);
    return kLayer2Ok;
}

void Layer2Drc_Apply(Layer2Drc* drc, std::int16_t* pcm, int sampleCount, const std::uint8_t* fpad)
{
    const std::uint8_t byteL = fpad[0];
    const std::uint8_t byteL1 = fpad[1];
    if ((byteL1 >> 6) == 0 && (byteL1 & 0x0F) == 0x01) {
        drc->delayedValue = drc->currentValue;
        drc->currentValue = static_cast<std::uint8_t>(byteL >> 2);
    }
    if (!drc->enabled || drc->delayedValue == 0)
        return;
    int s = 0;
    std::int32_t m = KsvTools_FixPowNorm(kTen, 27, drc->delayedValue * kDrcStep, 31, &s);
    int k = 31 - s; // gain = m / 2^31 x 2^k
    if (drc->scaleMantissa != kUnityQ31) {
        m = KsvFix_MulQ31(m, drc->scaleMantissa);
        k -= drc->scaleExponent + 1; // the exponent is the normalisation shift - 1
        const int norm = KsvFix_Norm(m);
        m = KsvFix_Shl(m, norm);
        k -= norm;
    }
    k = std::clamp(k, 0, kMaxShift);
    const std::int32_t limit = 32767 >> k;
    for (int i = 0; i < sampleCount; ++i) {
        const std::int32_t scaled = std::clamp(KsvFix_MulQ31(m, pcm[i]), ~limit, limit);
        pcm[i] = static_cast<std::int16_t>(KsvFix_Shl(scaled, k));
    }
}
