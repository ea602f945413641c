#include "reference_support.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "aac_decoder_internal.h"
#include "dabplus/dabplus_decoder.h"
#include "decoder_state.h"
#include "ksv/system.h"
#include "sbr_internal.h"
#include "support/band_levels.h"
#include "support/files.h"

namespace test {
namespace {

using Complex = std::complex<double>;

/// Signal and error energy below the cutoff of one block of one channel.
void blockEnergies(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, int channels,
                   int channel, std::size_t start, int block, int sampleRate, double cutoffHz, double* signal,
                   double* error)
{
    std::vector<Complex> a(block), b(block);
    for (int n = 0; n < block; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / block);
        a[n] = w * ours[(start + n) * channels + channel];
        b[n] = w * reference[(start + n) * channels + channel];
    }
    fft(a);
    fft(b);
    const int top = cutoffHz > 0 ? static_cast<int>(cutoffHz * block / sampleRate) : block / 2;
    for (int k = 0; k <= top; ++k) {
        *signal += std::norm(b[k]);
        *error += std::norm(a[k] - b[k]);
    }
}

/// The crossover of the decoder's SBR element in Hz, from the frequency tables of its last header; 0
/// without them.
int sbrCrossoverHz(const DABplusDecoder* decoder, int sampleRate)
{
    const AacDecoder* aac = decoder->aac;
    if (aac == nullptr || aac->sbrDecoder == nullptr || aac->sbrDecoder->element == nullptr)
        return 0;
    const codec::sbr::SbrHeaderData& header = aac->sbrDecoder->element->header;
    return header.tablesValid ? header.lowSubband * sampleRate / (2 * codec::sbr::kQmfBands) : 0;
}

} // namespace

DecodedStream decodeSubChannel(const std::string& name, int kbps, int lowPower)
{
    return decodeSubChannelBytes(readFile(dataPath("audio/" + name + ".sub")), kbps, lowPower);
}

DecodedStream decodeSubChannelBytes(const std::vector<std::uint8_t>& input, int kbps, int lowPower, bool planar)
{
    DecodedStream out;
    KsvTools_ResetSections();
    const int n = kbps / 8;
    const std::int32_t size = DABplusDecoder_GetFrameSize(n);
    DABplusDecoder* decoder = nullptr;
    if (DABplusDecoder_Open(&decoder, n) != 0)
        return out;
    DABplusDecoder_SetParam(decoder, kDABplusParamSurround, 0);
    if (lowPower >= 0)
        DABplusDecoder_SetParam(decoder, kDABplusParamLowPower, lowPower);
    if (planar)
        DABplusDecoder_SetParam(decoder, kDABplusParamInterleaved, 0);
    std::int32_t frames = static_cast<std::int32_t>(input.size() / static_cast<std::size_t>(size));
    const std::uint8_t* p = input.data();
    std::vector<std::int16_t> pcm(25600);
    DABplusStreamInfo* info = nullptr;
    bool first = true;
    for (int guard = 0; guard < 100000; ++guard) {
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        const std::int32_t status = DABplusDecoder_DecodeFrame(decoder, p, &frames, pcm.data(),
                                                               static_cast<std::int32_t>(pcm.size()), &samples, &info);
        if (info == nullptr)
            continue;
        p += static_cast<std::ptrdiff_t>(before - frames) * size;
        if (status == 1)
            break;
        if (status != 0) {
            ++out.errors;
            continue;
        }
        if (samples == 0)
            continue;
        out.channels = info->channels;
        out.sampleRate = info->sampleRate;
        const int crossover = sbrCrossoverHz(decoder, info->sampleRate);
        if (crossover > 0 && (out.sbrCrossoverHz == 0 || crossover < out.sbrCrossoverHz))
            out.sbrCrossoverHz = crossover;
        if (!first && planar && info->channels > 1) {
            const int length = samples / info->channels;
            for (int i = 0; i < length; ++i) {
                for (int c = 0; c < info->channels; ++c)
                    out.pcm.push_back(pcm[static_cast<std::size_t>(c * length + i)]);
            }
        } else if (!first) {
            out.pcm.insert(out.pcm.end(), pcm.begin(), pcm.begin() + samples);
        }
        first = false;
    }
    DABplusDecoder_Close(&decoder);
    return out;
}

double snrDb(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference, int channels,
             int sampleRate, int skip, double cutoffHz)
{
    constexpr int kBlock = 4096;
    const std::size_t frames = std::min(ours.size(), reference.size()) / static_cast<std::size_t>(channels);
    double signal = 0, error = 0;
    for (int c = 0; c < channels; ++c) {
        for (std::size_t start = static_cast<std::size_t>(skip); start + kBlock <= frames; start += kBlock / 2)
            blockEnergies(ours, reference, channels, c, start, kBlock, sampleRate, cutoffHz, &signal, &error);
    }
    return 10 * std::log10(signal / std::max(error, 1e-9));
}

std::vector<double> bandEnergies(const std::vector<std::int16_t>& pcm, int channels, int channel, int skip,
                                 int sampleRate)
{
    constexpr int kBlock = 2048;
    const int bands = sampleRate / 2000;
    std::vector<double> energy(bands, 0.0);
    std::vector<Complex> x(kBlock);
    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    for (std::size_t start = static_cast<std::size_t>(skip); start + kBlock <= frames; start += kBlock) {
        for (int n = 0; n < kBlock; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / kBlock);
            x[n] = w * pcm[(start + n) * channels + channel];
        }
        fft(x);
        for (int k = 1; k < kBlock / 2; ++k) {
            const int band = static_cast<int>(static_cast<long>(k) * sampleRate / kBlock / 1000);
            if (band < bands)
                energy[band] += std::norm(x[k]);
        }
    }
    return energy;
}

std::vector<std::pair<double, double>> blockBandEnergies(const std::vector<std::int16_t>& pcm, int channels,
                                                         int channel, int sampleRate, int block, double lowHz,
                                                         double highHz)
{
    std::vector<std::pair<double, double>> out;
    std::vector<Complex> x(static_cast<std::size_t>(block));
    const std::size_t frames = pcm.size() / static_cast<std::size_t>(channels);
    const int lowTop = static_cast<int>(lowHz * block / sampleRate);
    const int highStart = static_cast<int>(std::ceil(highHz * block / sampleRate));
    for (std::size_t start = 0; start + static_cast<std::size_t>(block) <= frames; start += block) {
        for (int n = 0; n < block; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / block);
            x[n] = w * pcm[(start + n) * channels + channel];
        }
        fft(x);
        double low = 0, high = 0;
        for (int k = 1; k < block / 2; ++k) {
            if (k < lowTop)
                low += std::norm(x[k]);
            else if (k >= highStart)
                high += std::norm(x[k]);
        }
        out.emplace_back(low, high);
    }
    return out;
}

} // namespace test
