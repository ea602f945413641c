// bandcompare OURS.wav REFERENCE.wav [--window SECONDS] [--range DB] [--from KHZ] [--list DB]: compares
// two decodes of one stream in 1 kHz bands, over windows of time and over the whole file, and prints the
// worst cell, the root mean square of all cells and the whole-file difference of each band.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "band_levels.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

struct Wav {
    std::vector<std::int16_t> pcm;
    int channels = 0;
    int rate = 0;
};

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

/// A 16-bit PCM WAV file; false when it is not one.
bool readWav(const std::string& path, Wav* wav)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = le(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > b.size() - body)
            return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav->channels = static_cast<int>(le(b, body + 2, 2));
            wav->rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (bits != 16 || wav->channels <= 0)
                return false;
            for (std::size_t i = 0; i + 1 < size; i += 2)
                wav->pcm.push_back(static_cast<std::int16_t>(le(b, body + i, 2)));
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

void usage()
{
    std::cerr << "usage: bandcompare OURS.wav REFERENCE.wav [--window SECONDS] [--range DB] [--from KHZ] [--list DB]\n"
                 "  --window: length of the windows of time, 0.4 s by default\n"
                 "  --range: cells whose reference lies more than this below the loudest cell of its channel\n"
                 "           are left out, 45 dB by default\n"
                 "  --from: the lowest 1 kHz band compared, 0 by default\n"
                 "  --list: also lists every cell that differs by more than this\n";
}

/// The whole of text as a finite number; false for anything else.
bool parseNumber(const char* text, double* value)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (argc - 3) % 2 != 0) {
        usage();
        return kExitUsage;
    }
    double window = 0.4, range = 45, list = -1;
    int from = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option != "--window" && option != "--range" && option != "--from" && option != "--list") {
            usage();
            return kExitUsage;
        }
        double value = 0;
        if (!parseNumber(argv[i + 1], &value)) {
            std::cerr << "bandcompare: " << option << " takes a number, not \"" << argv[i + 1] << "\"\n";
            return kExitUsage;
        }
        const bool positive = option == "--window" || option == "--range";
        if (positive ? value <= 0 : value < 0) {
            std::cerr << "bandcompare: " << option << (positive ? " must be above 0\n" : " must not be below 0\n");
            return kExitUsage;
        }
        if (option == "--window")
            window = value;
        else if (option == "--range")
            range = value;
        else if (option == "--from")
            from = static_cast<int>(std::min(value, 1000.0)); // far above any band
        else
            list = value;
    }
    Wav ours, reference;
    if (!readWav(argv[1], &ours) || !readWav(argv[2], &reference)) {
        std::cerr << "bandcompare: not a 16-bit PCM WAV file\n";
        return kExitFailure;
    }
    if (ours.channels != reference.channels || ours.rate != reference.rate) {
        std::cerr << "bandcompare: the files differ in channels or rate\n";
        return kExitFailure;
    }
    const auto windowed =
        test::compareWindowedBands(ours.pcm, reference.pcm, ours.channels, ours.rate, window, range, from);
    const auto whole = test::compareBands(ours.pcm, reference.pcm, ours.channels, ours.rate, range, from);
    if (windowed.cells == 0 || whole.cells == 0) {
        std::cerr << "bandcompare: no cell was compared: the files are shorter than a window, silent, or have no "
                     "band from --from up\n";
        return kExitFailure;
    }
    const auto& w = windowed.worst;
    std::printf("windows of %.2f s: %d cells, rms %.2f dB, worst %+.2f dB (channel %d, %d kHz, %.2f s)\n", window,
                windowed.cells, windowed.rmsDb, w.db, w.channel, w.band, w.window * window);
    if (list >= 0) {
        for (const auto& c : windowed.all) {
            if (c.db > list || c.db < -list)
                std::printf("  channel %d, %2d kHz, %.2f s: %+.2f dB\n", c.channel, c.band, c.window * window, c.db);
        }
    }
    std::printf("whole file: worst %+.2f dB (channel %d, %d kHz)\n", whole.worst.db, whole.worst.channel,
                whole.worst.band);
    for (const auto& c : whole.all)
        std::printf("  channel %d, %2d kHz: %+.2f dB\n", c.channel, c.band, c.db);
    return 0;
}
