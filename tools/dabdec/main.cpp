// dabdec KBITS IN.sub OUT.wav [--surround]: decodes a raw DAB or DAB+ sub-channel through the DAB+ decoder
// into a 16-bit WAV file and prints what it met.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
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
    std::cerr << "usage: dabdec KBITS IN.sub OUT.wav [--surround]\n"
                 "  KBITS: the sub-channel's bit rate in kbit/s, a multiple of 8 from 8 to 384\n";
}

void putLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& pcm, int channels, int rate)
{
    if (channels <= 0)
        channels = 2;
    if (rate <= 0)
        rate = 48000;
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * sizeof(std::int16_t));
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
    std::vector<std::uint8_t> data;
    data.reserve(dataBytes);
    for (std::int16_t sample : pcm)
        putLe(data, static_cast<std::uint16_t>(sample), 2);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--surround") != 0)) {
        usage();
        return kExitUsage;
    }
    char* end = nullptr;
    const long kbits = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || kbits < 8 || kbits > 384 || kbits % 8 != 0) {
        std::cerr << "dabdec: the bit rate \"" << argv[1] << "\" is not a multiple of 8 from 8 to 384 kbit/s\n";
        return kExitUsage;
    }
    const bool surround = argc == 5;
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "dabdec: cannot read " << argv[2] << "\n";
        return kExitFailure;
    }
    const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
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
    DABplusDecoder_SetParam(decoder, 18, surround ? 1 : 0);

    std::vector<std::int16_t> pcm(kPcmBufferBytes / sizeof(std::int16_t));
    std::vector<std::int16_t> output;
    Counts counts;
    std::int32_t frames = static_cast<std::int32_t>(input.size() / static_cast<std::size_t>(frameSize));
    const std::uint8_t* position = input.data();
    // Every call takes a frame or decodes a unit, so the loop ends; the limit guards against a decoder fault.
    const long limit = 16L * frames + 64;
    while (counts.calls < limit) {
        ++counts.calls;
        const std::int32_t before = frames;
        std::int32_t samples = 0;
        DABplusStreamInfo* info = nullptr;
        const std::int32_t status =
            DABplusDecoder_DecodeFrame(decoder, position, &frames, pcm.data(), kPcmBufferBytes, &samples, &info);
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
            output.insert(output.end(), pcm.begin(), pcm.begin() + samples);
            counts.samples += samples;
        }
    }
    DABplusDecoder_Close(&decoder);

    if (!writeWav(argv[3], output, counts.channels, counts.sampleRate)) {
        std::cerr << "dabdec: cannot write " << argv[3] << "\n";
        return kExitFailure;
    }
    std::cout << "dabdec: " << input.size() / static_cast<std::size_t>(frameSize) << " frames, " << counts.units
              << " units decoded, " << counts.samples << " samples, " << counts.channels << " channels, "
              << counts.sampleRate << " Hz, " << counts.concealed << " concealed, " << counts.errors << " errors\n";
    return 0;
}
