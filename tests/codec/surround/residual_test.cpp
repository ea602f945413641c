#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codec/aac/residual_stream.h"
#include "mps_qmf.h"
#include "residual_decoding.h"

namespace {

using Complex = std::complex<double>;
using Rows = std::vector<std::vector<Complex>>; // [slot][band]

constexpr double kPi = std::numbers::pi;

/// The forward MDCT of ISO/IEC 14496-3 with the sine window, scaled so that its inverse (2/N) and the overlap-add
/// give the input back: lines of the 2N-sample block starting at `start`.
std::vector<double> mdct(const std::vector<double>& x, long start, int n)
{
    const int big = 2 * n;
    const double n0 = (big / 2.0 + 1) / 2;
    std::vector<double> out(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int i = 0; i < big; ++i) {
            const long at = start + i;
            const double v = at >= 0 && at < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(at)] : 0.0;
            sum += std::sin(kPi * (i + 0.5) / big) * v * std::cos(2 * kPi / big * (i + n0) * (k + 0.5));
        }
        out[static_cast<std::size_t>(k)] = 2 * sum;
    }
    return out;
}

AacResidualStream toStream(const std::vector<double>& lines, int sequence)
{
    AacResidualStream s{};
    double peak = 1;
    for (double v : lines)
        peak = std::max(peak, std::abs(v));
    const int e = static_cast<int>(std::ceil(std::log2(peak))) + 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        s.spectrum[i] = static_cast<std::int32_t>(std::lround(std::ldexp(lines[i], 30 - e)));
    std::fill(std::begin(s.windowExponent), std::end(s.windowExponent), static_cast<std::int16_t>(e));
    s.windowSequence = sequence;
    return s;
}

/// The decoder's own complex QMF analysis of x: the outside view of what a residual in the QMF domain must be.
Rows analyse(const std::vector<double>& x, int slots)
{
    MpsQmfAnalysis bank;
    MpsQmf_InitAnalysis(&bank, false);
    Rows rows(static_cast<std::size_t>(slots), std::vector<Complex>(64));
    for (int s = 0; s < slots; ++s) {
        std::int16_t pcm[64];
        for (int i = 0; i < 64; ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(x[static_cast<std::size_t>(64 * s + i)]));
        std::int32_t re[64], im[64];
        MpsQmf_AnalyseSlot(&bank, pcm, 1, re, im);
        for (int b = 0; b < 64; ++b)
            rows[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)] = Complex(re[b], im[b]);
    }
    return rows;
}

struct Match {
    double snr;
    int delay;
    double gain;
};

/// The delay (in slots) at which the converted rows best match the analysis, with the error at that delay over
/// bands 0..bands-1.
Match bestMatch(const Rows& converted, const Rows& reference, int from, int to, int bands)
{
    Match best{-100, 0, 0};
    for (int delay = -40; delay <= 40; ++delay) {
        double signal = 0, noise = 0, own = 0;
        for (int s = from; s < to; ++s) {
            const int r = s + delay;
            if (r < 0 || r >= static_cast<int>(reference.size()))
                continue;
            for (int b = 0; b < bands; ++b) {
                const Complex c = converted[static_cast<std::size_t>(s)][static_cast<std::size_t>(b)];
                const Complex ref = reference[static_cast<std::size_t>(r)][static_cast<std::size_t>(b)];
                signal += std::norm(ref);
                noise += std::norm(c - ref);
                own += std::norm(c);
            }
        }
        const double snr = 10 * std::log10(signal / std::max(noise, 1e-9));
        if (snr > best.snr)
            best = {snr, delay, std::sqrt(own / std::max(signal, 1e-9))};
    }
    return best;
}

/// Noise band-limited below about 5 kHz, the range residuals are sent for.
std::vector<double> lowNoise(std::size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 4000);
    std::vector<double> x(length), y(length);
    for (double& v : x)
        v = noise(random);
    for (std::size_t n = 0; n < length; ++n) {
        double sum = 0;
        for (int t = -24; t <= 24; ++t) {
            const long at = static_cast<long>(n) + t;
            if (at < 0 || at >= static_cast<long>(length))
                continue;
            const double f = 0.2;
            const double h = t == 0 ? f : std::sin(kPi * f * t) / (kPi * t);
            sum += h * (0.54 + 0.46 * std::cos(kPi * t / 24)) * x[static_cast<std::size_t>(at)];
        }
        y[n] = sum;
    }
    return y;
}

/// Residual frames of `slots` slots of one window sequence (0 only long, 2 eight short throughout), converted and
/// overlapped as the decoder does, against the QMF analysis of the time signal they code.
Match convertSignal(int slots, int sequence)
{
    const int frames = 6;
    const int samples = 64 * slots;
    const std::vector<double> x = lowNoise(static_cast<std::size_t>(samples * (frames + 2)), 3);
    std::vector<AacResidualStream> streams;
    // A 32-slot residual frame carries 1024 lines at half the rate: the lower half of the full-rate MDCT (the
    // signal has nothing above it), halved, since a block at half the rate sums half as many samples.
    for (int f = 0; f < frames; ++f) {
        const long start = static_cast<long>(f - 1) * samples;
        std::vector<double> spectrum;
        if (sequence == 0) {
            spectrum = mdct(x, start, samples);
            spectrum.resize(1024);
        } else {
            const int shortBlock = samples / 4; // two eighths of the 2 x samples block
            for (int w = 0; w < 8; ++w) {
                std::vector<double> lines =
                    mdct(x, start + samples / 2 - shortBlock / 4 + w * shortBlock / 2, shortBlock / 2);
                lines.resize(128);
                spectrum.insert(spectrum.end(), lines.begin(), lines.end());
            }
        }
        if (slots == 32)
            for (double& v : spectrum)
                v /= 2;
        streams.push_back(toStream(spectrum, sequence));
    }
    Rows converted(static_cast<std::size_t>(slots * frames), std::vector<Complex>(64));
    for (int f = 1; f < frames; ++f) {
        std::int32_t re[kMpsResidualRows][kMpsMaxQmfBands] = {};
        std::int32_t im[kMpsResidualRows][kMpsMaxQmfBands] = {};
        EXPECT_EQ(MpsResidual_MdctToQmf(64, slots, streams[static_cast<std::size_t>(f - 1)], re, im, 1, 64, false, 0),
                  0);
        EXPECT_EQ(MpsResidual_MdctToQmf(64, slots, streams[static_cast<std::size_t>(f)], re, im, 0, 64, false, 0), 0);
        for (int n = 0; n < slots; ++n)
            for (int b = 0; b < 64; ++b)
                converted[static_cast<std::size_t>(f * slots + n)][static_cast<std::size_t>(b)] =
                    Complex(re[n][b], im[n][b]);
    }
    const Rows reference = analyse(x, slots * (frames + 1));
    return bestMatch(converted, reference, 2 * slots, frames * slots, slots == 16 ? 64 : 32);
}

TEST(ResidualMdctToQmf, ConvertedFramesMatchTheQmfAnalysisOfTheSignalTheyCode)
{
    // The conversion keeps a band's lines and half its neighbours, so it is an approximation: about 23 and 28 dB
    // for long frames of 16 and 32 slots, 6 and 11 dB for short windows, with 2 or 4 lines a band. Its output
    // leads the analysis by L - 4 slots.
    struct Case {
        int slots;
        int sequence;
        double minSnr;
    };
    for (const Case c : {Case{16, 0, 21}, Case{32, 0, 26}, Case{16, 2, 5}, Case{32, 2, 10}}) {
        SCOPED_TRACE(testing::Message() << c.slots << " slots, sequence " << c.sequence);
        const Match m = convertSignal(c.slots, c.sequence);
        EXPECT_GT(m.snr, c.minSnr);
        EXPECT_NEAR(m.gain, 1.0, 0.05);
        EXPECT_EQ(m.delay, 4 - c.slots);
    }
}

} // namespace

#include "mps_writer.h"
#include "surround/mps_decoder.h"

namespace {

TEST(ResidualMdctToQmf, RefusesWhatItCannotConvertAndFillsOnlyTheBandsAsked)
{
    AacResidualStream stream{};
    stream.spectrum[40] = 1 << 28; // in band 2, and in the half of band 3 next to it
    stream.windowExponent[0] = 20;
    struct Case {
        int bands, slots, sequence, fill;
        std::int32_t result;
    };
    for (const Case c :
         {Case{32, 16, 0, 64, kMpsResidualBands}, Case{64, 16, 4, 64, kMpsResidualWindowSequence},
          Case{64, 20, 0, 64, kMpsResidualNoWindows}, Case{64, 15, 0, 64, kMpsResidualTransformLength},
          Case{64, 18, 2, 64, kMpsResidualTransformLength}, Case{64, 16, 0, 0, 0}, Case{64, 16, 0, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.bands << " bands, " << c.slots << " slots, sequence " << c.sequence);
        stream.windowSequence = c.sequence;
        std::int32_t re[kMpsResidualRows][kMpsMaxQmfBands] = {};
        std::int32_t im[kMpsResidualRows][kMpsMaxQmfBands] = {};
        EXPECT_EQ(MpsResidual_MdctToQmf(c.bands, c.slots, stream, re, im, 1, c.fill, false, 0), c.result);
        bool written[kMpsMaxQmfBands] = {};
        for (const auto& row : re)
            for (int b = 0; b < kMpsMaxQmfBands; ++b)
                written[b] = written[b] || row[b] != 0;
        for (int b = 0; b < kMpsMaxQmfBands; ++b)
            EXPECT_EQ(written[b], c.result == 0 && b < c.fill && (b == 2 || b == 3)) << "band " << b;
    }
}

// A residual individual channel stream (ISO/IEC 14496-3 syntax), written by hand: only long windows, band 0 coded
// with spectrum codebook 1 as four zeros (codeword "0") and one pulse on `line` of height `amplitude`; the scale
// factor of band 0 is the global gain (difference 0, codeword "0"). amplitude 0 writes a stream without bands.
void writeIcs(mpstest::BitWriter& w, int globalGain, int line, int amplitude)
{
    w.put(static_cast<std::uint32_t>(globalGain), 8);
    w.put(0, 1);                     // ics_reserved_bit
    w.put(0, 2);                     // only long
    w.put(0, 1);                     // sine window
    w.put(amplitude > 0 ? 1 : 0, 6); // max_sfb
    w.put(0, 1);                     // no prediction
    if (amplitude > 0) {
        w.put(1, 4); // section: codebook 1
        w.put(1, 5); // of one band
        w.put(0, 1); // scale factor difference 0
    }
    w.put(amplitude > 0 ? 1 : 0, 1); // pulse_data_present
    if (amplitude > 0) {
        w.put(0, 2); // one pulse
        w.put(0, 6); // from band 0
        w.put(static_cast<std::uint32_t>(line), 5);
        w.put(static_cast<std::uint32_t>(amplitude), 4);
    }
    w.put(0, 1); // no TNS
    w.put(0, 1); // no gain control
    if (amplitude > 0)
        w.put(0, 1); // the quadruple (0, 0, 0, 0)
}

constexpr int kSlots = 32;
constexpr int kBlock = 64 * kSlots;

/// A configuration with a residual over `bands` parameter bands (28: all of them), one 32-slot residual frame per
/// spatial frame at 24 kHz: 5-1-5 with it on box 0, or 5-2-5 with it on the two-to-three box; with residual false the
/// same configuration without the residual extension.
mpstest::Config residualConfig(bool residual, int tree, int bands = 8)
{
    mpstest::Config c;
    c.treeConfig = tree;
    c.frameLength = kSlots - 1;
    c.matrixMode = 0; // matrix compatibility with prediction would play the downmix copy
    if (residual) {
        mpstest::BitWriter w;
        w.put(6, 4);                         // 24000 Hz
        w.put(0, 2);                         // one residual frame per spatial frame
        const int boxes = tree == 0 ? 5 : 4; // the OTT boxes, then the TTT box
        const int withResidual = tree == 0 ? 0 : 3;
        for (int box = 0; box < boxes; ++box) {
            w.put(box == withResidual ? 1 : 0, 1);
            if (box == withResidual)
                w.put(static_cast<std::uint32_t>(bands), 5); // bsResidualBands
        }
        w.align();
        c.extensions.push_back({0, w.bytes()});
    }
    return c;
}

/// Bytes of the all-default spatial frame body of a configuration, as the decoder reads it.
int defaultFrameBytes(const mpstest::Config& config)
{
    MpsDecoder* d = nullptr;
    EXPECT_EQ(MpsDecoder_Open(&d), kMpsOk);
    MpsDecoder_SetResidualReader(d, AacResidual_ReadChannelStream);
    const std::vector<std::uint8_t> ssc = mpstest::writeSpatialSpecificConfig(config);
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, std::vector<std::uint8_t>(16));
    std::vector<std::int16_t> pcm(6 * kBlock);
    int bits = 8 * static_cast<int>(payload.size());
    int channels = 1;
    int frameSize = kBlock;
    MpsDecoder_DecodeFrame(d, payload.data(), &bits, pcm.data(), 48000, &channels, &frameSize, 1);
    MpsDecoder_Close(&d);
    const int frameBits = 8 * static_cast<int>(payload.size()) - bits - 8 - 8 * (1 + static_cast<int>(ssc.size()));
    return (frameBits + 7) / 8;
}

/// Six channels of blocks of input (mono for 5-1-5, stereo interleaved for 5-2-5) through the residual
/// configuration; residual streams of the given pulse.
std::vector<std::vector<double>> decodeResidual(bool residual, const std::vector<std::int16_t>& input, int realValued,
                                                int amplitude, int tree = 0, int bands = 8)
{
    const mpstest::Config config = residualConfig(residual, tree, bands);
    const int inputs = tree == 0 ? 1 : 2;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(defaultFrameBytes(residualConfig(false, tree))));
    if (residual) {
        mpstest::BitWriter w;
        if (tree == 0)
            w.put(0, 1); // box 0 (an OTT box): no ICC differences
        writeIcs(w, 156, 2, amplitude);
        w.align();
        const std::vector<std::uint8_t> data = w.bytes();
        frame.push_back(static_cast<std::uint8_t>(data.size()));
        frame.insert(frame.end(), data.begin(), data.end());
    }
    const std::vector<std::uint8_t> payload = mpstest::writeConfigPayload(config, frame);
    MpsDecoder* d = nullptr;
    EXPECT_EQ(MpsDecoder_Open(&d), kMpsOk);
    MpsDecoder_SetResidualReader(d, AacResidual_ReadChannelStream);
    EXPECT_EQ(MpsDecoder_SetParam(d, kMpsParamRealValued, realValued), kMpsOk);
    std::vector<std::vector<double>> out(6);
    std::vector<std::int16_t> pcm(6 * kBlock);
    const std::size_t samples = static_cast<std::size_t>(kBlock * inputs);
    for (std::size_t at = 0; at + samples <= input.size(); at += samples) {
        std::copy_n(input.begin() + static_cast<long>(at), samples, pcm.begin());
        int bits = 8 * static_cast<int>(payload.size());
        int channels = inputs;
        int frameSize = kBlock;
        EXPECT_EQ(MpsDecoder_DecodeFrame(d, payload.data(), &bits, pcm.data(), 48000, &channels, &frameSize, 1), 0);
        EXPECT_EQ(frameSize, kBlock);
        for (int i = 0; i < kBlock; ++i)
            for (int c = 0; c < 6; ++c)
                out[static_cast<std::size_t>(c)].push_back(pcm[static_cast<std::size_t>(6 * i + c)]);
    }
    MpsDecoder_Close(&d);
    return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t from)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t n = from; n < a.size(); ++n) {
        ab += a[n] * b[n];
        aa += a[n] * a[n];
        bb += b[n] * b[n];
    }
    return ab / std::sqrt(std::max(aa * bb, 1e-9));
}

double power(const std::vector<double>& a, std::size_t from)
{
    double p = 0;
    for (std::size_t n = from; n < a.size(); ++n)
        p += a[n] * a[n];
    return p / static_cast<double>(a.size() - from);
}

TEST(ResidualDecoding, ASilentResidualUpmixesLikeTheSameTreeWithoutOne)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(-9000, 9000);
    std::vector<std::int16_t> input(6 * kBlock);
    for (auto& x : input)
        x = static_cast<std::int16_t>(value(random));
    // 27 and 28 bands in complex processing: the residual covers all but the last and every parameter band; no
    // decorrelator band is left in the second. (Real-valued processing limits residuals to 12 of 28 bands.)
    for (const auto& [realValued, bands] : {std::pair{0, 8}, std::pair{1, 8}, std::pair{0, 27}, std::pair{0, 28}}) {
        SCOPED_TRACE(testing::Message() << (realValued ? "real-valued, " : "complex, ") << bands << " bands");
        const auto with = decodeResidual(true, input, realValued, 0, 0, bands);
        const auto without = decodeResidual(false, input, realValued, 0);
        const std::size_t from = 2 * kBlock;
        // Not the downmix copy: the mono downmix is spread to the front pair, not kept on the centre alone.
        EXPECT_GT(power(with[0], from), 0.2 * power(without[0], from));
        for (int c = 0; c < 6; ++c) {
            double noise = 0;
            for (std::size_t n = from; n < with[0].size(); ++n)
                noise += (with[static_cast<std::size_t>(c)][n] - without[static_cast<std::size_t>(c)][n]) *
                         (with[static_cast<std::size_t>(c)][n] - without[static_cast<std::size_t>(c)][n]);
            EXPECT_LT(noise / static_cast<double>(with[0].size() - from), 1.0) << "channel " << c;
        }
    }
}

TEST(ResidualDecoding, ATransmittedResidualReachesBothBranchesOfItsBoxWithOppositeSigns)
{
    const std::vector<std::int16_t> silence(6 * kBlock);
    for (const auto& [realValued, bands] : {std::pair{0, 8}, std::pair{1, 8}, std::pair{0, 28}}) {
        SCOPED_TRACE(testing::Message() << (realValued ? "real-valued, " : "complex, ") << bands << " bands");
        const auto out = decodeResidual(true, silence, realValued, 15, 0, bands);
        const std::size_t from = 2 * kBlock;
        // Box 0 of the 5-1-5 tree parts the front (left, right, centre) from the surround pair.
        EXPECT_GT(power(out[0], from), 100.0);
        EXPECT_GT(power(out[4], from), 100.0);
        EXPECT_LT(correlation(out[0], out[4], from), -0.9);
        EXPECT_GT(correlation(out[0], out[1], from), 0.9);
    }
}

TEST(ResidualDecoding, TheTwoToThreeBoxResidualIsAMatrixInputOfTheFrontChannels)
{
    // 5-2-5 with a silent downmix: the two-to-three box's residual alone, on the front channels; the default
    // OTT boxes keep everything off the surround pair.
    const std::vector<std::int16_t> silence(2 * 6 * kBlock);
    for (const int realValued : {0, 1}) {
        SCOPED_TRACE(realValued ? "real-valued" : "complex");
        const auto out = decodeResidual(true, silence, realValued, 15, 2);
        const auto none = decodeResidual(true, silence, realValued, 0, 2);
        const std::size_t from = 2 * kBlock;
        EXPECT_GT(power(out[0], from) + power(out[1], from) + power(out[2], from), 300.0);
        EXPECT_LT(power(out[4], from) + power(out[5], from), 1.0);
        for (int c = 0; c < 6; ++c)
            EXPECT_LT(power(none[static_cast<std::size_t>(c)], from), 1.0) << "channel " << c;
    }
}

TEST(ResidualDecoding, RealValuedProcessingPlaysTheComplexResultsResidualFiveSlotsLater)
{
    // The two modes convert with their own band rotations; real-valued output leaves through its 5-slot ring.
    const std::vector<std::int16_t> silence(8 * kBlock);
    const auto complex = decodeResidual(true, silence, 0, 15);
    const auto real = decodeResidual(true, silence, 1, 15);
    constexpr std::size_t kLater = 5 * 64;
    for (const int ch : {0, 4}) {
        const auto& c = complex[static_cast<std::size_t>(ch)];
        const auto& r = real[static_cast<std::size_t>(ch)];
        double signal = 0, noise = 0;
        for (std::size_t i = 3 * kBlock; i < r.size(); ++i) {
            signal += c[i - kLater] * c[i - kLater];
            noise += (r[i] - c[i - kLater]) * (r[i] - c[i - kLater]);
        }
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 50.0) << "channel " << ch;
    }
}

} // namespace
