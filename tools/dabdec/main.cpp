// dabdec KBITS IN.sub OUT.wav [--surround] [--complex]: decodes a raw DAB or DAB+ sub-channel through the
// DAB+ decoder into a 16-bit WAV file and prints what it met.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dabplus/dabplus_decoder.h"
#include "ksv/system.h"

namespace {

constexpr int kPcmBufferBytes = 51200;
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

struct Counts {
    long calls = 0;
    long units = 0;
    long samples = 0;
    long concealed = 0;
    long errors = 0;
    int channels = 0;
    int sampleRate = 0;
};

void usage()
{
    std::cerr << "usage: dabdec KBITS IN.sub OUT.wav [--surround] [--complex]\n"
                 "  KBITS: the sub-channel's bit rate in kbit/s, a multiple of 8 from 8 to 384\n"
                 "  --surround: MPEG Surround upmix when the stream carries it\n"
                 "  --complex: complex-valued SBR (and surround) processing instead of the decoder's choice,\n"
                 "             which is real-valued SBR for a stereo core\n";
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool writeWav(const std::string& path, const std::int16_t* pcm, std::size_t count, int channels, int rate)
{
    if (channels <= 0)
        channels = 2;
    if (rate <= 0)
        rate = 48000;
    const auto dataBytes = static_cast<std::uint32_t>(count * sizeof(std::int16_t));
    std::vector<std::uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    putLe(header, 36 + dataBytes, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe(header, 16, 4);
    putLe(header, 1, 2); // PCM
    putLe(header, static_cast<std::uint32_t>(channels), 2);
    putLe(header, static_cast<std::uint32_t>(rate), 4);
    putLe(header, static_cast<std::uint32_t>(rate * channels * 2), 4);
    putLe(header, static_cast<std::uint32_t>(channels * 2), 2);
    putLe(header, 16, 2);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    putLe(header, dataBytes, 4);
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    if constexpr (std::endian::native == std::endian::little) {
        out.write(reinterpret_cast<const char*>(pcm), static_cast<std::streamsize>(dataBytes));
    } else {
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < count; ++i)
            putLe(data, static_cast<std::uint16_t>(pcm[i]), 2);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        usage();
        return kExitUsage;
    }
    bool surround = false;
    bool complex = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--surround") == 0 && !surround) {
            surround = true;
        } else if (std::strcmp(argv[i], "--complex") == 0 && !complex) {
            complex = true;
        } else {
            usage();
            return kExitUsage;
        }
    }
    char* end = nullptr;
    const long kbits = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || kbits < 8 || kbits > 384 || kbits % 8 != 0) {
        std::cerr << "dabdec: the bit rate \"" << argv[1] << "\" is not a multiple of 8 from 8 to 384 kbit/s\n";
        return kExitUsage;
    }
    std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
    if (!in) {
        std::cerr << "dabdec: cannot read " << argv[2] << "\n";
        return kExitFailure;
    }
    const std::streamoff length = in.tellg();
    const std::size_t inputSize = length > 0 ? static_cast<std::size_t>(length) : 0;
    const auto input = std::make_unique_for_overwrite<std::uint8_t[]>(inputSize + 1);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(input.get()), static_cast<std::streamsize>(inputSize));
    if (!in || length < 0) {
        std::cerr << "dabdec: cannot read " << argv[2] << "\n";
        return kExitFailure;
    }

    const auto n = static_cast<std::int32_t>(kbits / 8);
    KsvTools_ResetSections();
    const std::int32_t frameSize = DABplusDecoder_GetFrameSize(n);
    DABplusDecoder* decoder = nullptr;
    const std::int32_t opened = DABplusDecoder_Open(&decoder, n);
    if (opened != kDABplusOk) {
        std::cerr << "dabdec: the decoder does not open (status 0x" << std::hex << opened << ")\n";
        return kExitFailure;
    }
    DABplusDecoder_SetParam(decoder, kDABplusParamSurround, surround ? 1 : 0);
    if (complex)
        DABplusDecoder_SetParam(decoder, kDABplusParamLowPower, 0);

    // The PCM is decoded straight into the output; a call writes at most kPcmBufferBytes.
    constexpr std::size_t kCallSamples = kPcmBufferBytes / sizeof(std::int16_t);
    Counts counts;
    std::int32_t frames = static_cast<std::int32_t>(inputSize / static_cast<std::size_t>(frameSize));
    std::size_t capacity = (static_cast<std::size_t>(frames) + 8) * 2 * 6 * 1920 + kCallSamples;
    auto output = std::make_unique_for_overwrite<std::int16_t[]>(capacity);
    std::size_t written = 0;
    const std::uint8_t* position = input.get();
    // Every call takes a frame or decodes a unit, so the loop ends; the limit guards against a decoder fault.
    const long limit = 16L * frames + 64;
    while (counts.calls < limit) {
        ++counts.calls;
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        if (written + kCallSamples > capacity) {
            auto larger = std::make_unique_for_overwrite<std::int16_t[]>(2 * capacity);
            std::copy(output.get(), output.get() + written, larger.get());
            output = std::move(larger);
            capacity *= 2;
        }
        const std::int32_t status = DABplusDecoder_DecodeFrame(decoder, position, &frames, output.get() + written,
                                                               kPcmBufferBytes, &samples, &info);
        position += static_cast<std::ptrdiff_t>(before - frames) * frameSize;
        if (status == kDABplusNeedMoreInput)
            break;
        if (info != nullptr)
            counts.concealed += info->concealed;
        if (status != kDABplusOk) {
            ++counts.errors;
            continue;
        }
        if (samples > 0 && info != nullptr) {
            ++counts.units;
            if (counts.channels == 0) {
                counts.channels = info->channels;
                counts.sampleRate = info->sampleRate;
            }
            written += static_cast<std::size_t>(samples);
            counts.samples += samples;
        }
    }
    DABplusDecoder_Close(&decoder);

    if (!writeWav(argv[3], output.get(), written, counts.channels, counts.sampleRate)) {
        std::cerr << "dabdec: cannot write " << argv[3] << "\n";
        return kExitFailure;
    }
    std::cout << "dabdec: " << inputSize / static_cast<std::size_t>(frameSize) << " frames, " << counts.units
              << " units decoded, " << counts.samples << " samples, " << counts.channels << " channels, "
              << counts.sampleRate << " Hz, " << counts.concealed << " concealed, " << counts.errors << " errors\n";
    return 0;
}
