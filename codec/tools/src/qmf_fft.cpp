#include "qmf_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace ksv::qmf {
namespace {

struct Twiddles {
    float cosine[32];
    float sine[32];
    Twiddles()
    {
        for (int i = 0; i < 32; ++i) {
            cosine[i] = static_cast<float>(std::cos(2.0 * std::numbers::pi * i / 64.0));
            sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 64.0));
        }
    }
};

const Twiddles kTwiddles;

} // namespace

void fftFloat(float* data, int length)
{
    for (int i = 1, j = 0; i < length; ++i) {
        int bit = length >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            std::swap(data[2 * i], data[2 * j]);
            std::swap(data[2 * i + 1], data[2 * j + 1]);
        }
    }
    for (int size = 2; size <= length; size <<= 1) {
        const int half = size >> 1;
        const int step = 64 / size;
        for (int start = 0; start < length; start += size) {
            for (int k = 0; k < half; ++k) {
                const float wr = kTwiddles.cosine[k * step];
                const float wi = -kTwiddles.sine[k * step];
                float* a = data + 2 * (start + k);
                float* b = data + 2 * (start + k + half);
                const float tr = b[0] * wr - b[1] * wi;
                const float ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

} // namespace ksv::qmf
