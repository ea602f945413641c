#include "dequantisation.h"

#include <algorithm>
#include <cmath>

namespace {

// ISO/IEC 23003-1, CLD dequantisation (dB) by table index.
constexpr int kCldDb[kMpsCldIndices] = {-150, -45, -40, -35, -30, -25, -22, -19, -16, -13, -10, -8, -6, -4, -2, 0,
                                        2,    4,   6,   8,   10,  13,  16,  19,  22,  25,  30,  35, 40, 45, 150};
// ISO/IEC 23003-1, ICC dequantisation.
constexpr double kIcc[kMpsIccIndices] = {1.0, 0.937, 0.84118, 0.60092, 0.36764, 0.0, -0.589, -0.99};
constexpr std::int16_t kIccQ15[kMpsIccIndices] = {32767, 30704, 27564, 19691, 12047, 0, -19300, -32440};
constexpr std::int16_t kIccCompanionQ15[kMpsIccIndices] = {0, 1652, 2558, 3780, 4398, 4730, 3822, 667};
// 1 / ICC for the TTT prediction mode, Q13 (4.0 for ICC 0).
constexpr std::int16_t kIccCompensationQ13[kMpsIccIndices] = {8192, 8743, 9739, 13632, 22283, 32767, -13908, -8275};

struct ResidualEntry {
    std::int8_t cld, icc;
    std::int16_t value;
};
// Table R: where H11 + H21 of table P falls below 5/6, H11 = 5/12 + 0.6 (k - 1) / (k + 1), k = 10^(CLD/10).
constexpr ResidualEntry kResidualEntries[] = {
    {8, 7, -5044},  {9, 7, -4131},  {10, 6, -2433}, {10, 7, -2433}, {11, 6, -628},  {11, 7, -628},  {12, 6, 1887},
    {12, 7, 1887},  {13, 6, 5189},  {13, 7, 5189},  {14, 6, 9205},  {14, 7, 9205},  {15, 6, 13653}, {15, 7, 13653},
    {16, 6, 18102}, {16, 7, 18102}, {17, 6, 22117}, {17, 7, 22117}, {18, 6, 25420}, {18, 7, 25420}, {19, 6, 27935},
    {19, 7, 27935}, {20, 6, 29739}, {20, 7, 29739}, {21, 7, 31437}, {22, 7, 32351},
};

std::int16_t q15(double x)
{
    return static_cast<std::int16_t>(std::clamp(std::lround(32768.0 * x), -32768L, 32767L));
}

/// The tables that follow from the standard's formulas, computed once.
struct Tables {
    std::int16_t c1[kMpsCldIndices];
    std::int16_t p[kMpsCldIndices][kMpsIccIndices];
    std::int16_t q[kMpsCldIndices][kMpsIccIndices];
    std::int16_t r[kMpsCldIndices][kMpsIccIndices];
    std::int16_t energy[kMpsCldIndices][kMpsCldIndices][4]; // Q12
    std::int16_t adgMantissa[kMpsCldIndices];               // Q15
    std::int8_t adgExponent[kMpsCldIndices];

    Tables()
    {
        for (int i = 0; i < kMpsCldIndices; ++i) {
            const double k = std::pow(10.0, kCldDb[i] / 10.0);
            const double g1 = std::sqrt(k / (1.0 + k));
            const double g2 = std::sqrt(1.0 / (1.0 + k));
            c1[i] = q15(g1);
            for (int j = 0; j < kMpsIccIndices; ++j) {
                const double alpha = std::acos(kIcc[j]) / 2.0;
                const double beta = std::atan(std::tan(alpha) * (g2 - g1) / (g2 + g1));
                p[i][j] = q15(g1 * std::cos(alpha + beta));
                q[i][j] = q15(g1 * std::sin(alpha + beta));
                r[i][j] = p[i][j];
            }
            const double gain = std::pow(10.0, kCldDb[i] / 20.0);
            const int e = static_cast<int>(std::floor(std::log2(gain))) + 1;
            adgExponent[i] = static_cast<std::int8_t>(e);
            adgMantissa[i] = static_cast<std::int16_t>(std::min(32767L, std::lround(gain * std::pow(2.0, 15 - e))));
            for (int j = 0; j < kMpsCldIndices; ++j) {
                const double k1 = k;
                const double k2 = std::pow(10.0, kCldDb[j] / 10.0);
                const double wl = k1 * k2 / (k1 * k2 + k2 + 1.0);
                const double wr = k1 / (k1 + k2 + 1.0);
                const double values[4] = {3 * std::sqrt(wl), 3 * std::sqrt(wr), 1.5 * std::sqrt(1 - wl),
                                          1.5 * std::sqrt(1 - wr)};
                for (int v = 0; v < 4; ++v)
                    energy[i][j][v] = static_cast<std::int16_t>(std::lround(4096.0 * values[v]));
            }
        }
        for (const ResidualEntry& e : kResidualEntries)
            r[e.cld][e.icc] = e.value;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

int cldOf(int index)
{
    return std::clamp(index, 0, kMpsCldIndices - 1);
}

int iccOf(int index)
{
    return std::clamp(index, 0, kMpsIccIndices - 1);
}

} // namespace

void MpsDequant_CldGains(int cldIndex, std::int32_t* c1, std::int32_t* c2)
{
    const int i = cldOf(cldIndex);
    *c1 = static_cast<std::int32_t>(tables().c1[i]) * 65536;
    *c2 = static_cast<std::int32_t>(tables().c1[kMpsCldIndices - 1 - i]) * 65536;
}

std::int32_t MpsDequant_Cpc(int cpcIndex)
{
    // round(4096 (-2.0 + 0.1 index)), Q12, used as Q28.
    const int i = std::clamp(cpcIndex, 0, kMpsCpcIndices - 1);
    const auto q12 = static_cast<std::int32_t>(std::lround(4096.0 * (-2.0 + 0.1 * i)));
    return q12 * 65536;
}

void MpsDequant_IccPair(int iccIndex, std::int32_t* icc, std::int32_t* companion)
{
    const int j = iccOf(iccIndex);
    *icc = static_cast<std::int32_t>(kIccQ15[j]) * 65536;
    *companion = static_cast<std::int32_t>(kIccCompanionQ15[j]) * 65536;
}

std::int16_t MpsDequant_TableP(int cldIndex, int iccIndex)
{
    return tables().p[cldOf(cldIndex)][iccOf(iccIndex)];
}

std::int16_t MpsDequant_TableQ(int cldIndex, int iccIndex)
{
    return tables().q[cldOf(cldIndex)][iccOf(iccIndex)];
}

std::int16_t MpsDequant_TableR(int cldIndex, int iccIndex)
{
    return tables().r[cldOf(cldIndex)][iccOf(iccIndex)];
}

std::int16_t MpsDequant_IccCompensation(int iccIndex)
{
    return kIccCompensationQ13[iccOf(iccIndex)];
}

void MpsDequant_TttEnergy(int cld1Index, int cld2Index, std::int32_t out[4])
{
    const std::int16_t* e = tables().energy[cldOf(cld1Index)][cldOf(cld2Index)];
    for (int v = 0; v < 4; ++v)
        out[v] = static_cast<std::int32_t>(e[v]) * 65536;
}

int MpsDequant_AdgGain(int cldIndex, std::int32_t* mantissa)
{
    const int i = cldOf(cldIndex);
    *mantissa = static_cast<std::int32_t>(tables().adgMantissa[i]) * 65536;
    return tables().adgExponent[i];
}
