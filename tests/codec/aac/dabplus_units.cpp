#include "dabplus_units.h"

#include <stdexcept>

#include "support/files.h"

namespace test {

DabPlusStream readDabPlusStream(const std::string& name, int kbps)
{
    const Bytes bytes = readFile(dataPath("audio/" + name + ".sub"));
    const std::size_t superframe = 5 * 3 * static_cast<std::size_t>(kbps);
    const std::size_t audio = superframe / 120 * 110;
    DabPlusStream stream;
    for (std::size_t base = 0; base + superframe <= bytes.size(); base += superframe) {
        const std::uint8_t* s = bytes.data() + base;
        const int dacRate = (s[2] >> 6) & 1;
        const int sbr = (s[2] >> 5) & 1;
        const int stereo = (s[2] >> 4) & 1;
        const int count = dacRate != 0 ? (sbr != 0 ? 3 : 6) : (sbr != 0 ? 2 : 4);
        std::vector<std::size_t> starts;
        const int headerBits = 24 + 12 * (count - 1);
        starts.push_back(static_cast<std::size_t>((headerBits + 7) / 8));
        for (int i = 1; i < count; ++i) {
            const int bit = 24 + 12 * (i - 1);
            const int value = ((s[bit / 8] << 8) | s[bit / 8 + 1]) >> (4 - bit % 8) & 0xFFF;
            starts.push_back(static_cast<std::size_t>(value));
        }
        starts.push_back(audio);
        for (int i = 0; i < count; ++i) {
            if (starts[i + 1] < starts[i] + 2)
                throw std::runtime_error("bad access unit table");
            stream.accessUnits.emplace_back(s + starts[i], s + starts[i + 1] - 2);
        }
        if (stream.config.empty()) {
            const int rate = sbr != 0 ? (dacRate != 0 ? 24000 : 16000) : (dacRate != 0 ? 48000 : 32000);
            const int index = rate == 48000 ? 3 : rate == 32000 ? 5 : rate == 24000 ? 6 : 8;
            const int channels = stereo != 0 ? 2 : 1;
            // AudioSpecificConfig: AAC-LC, the core rate, the channels, frameLengthFlag (960).
            const int word = (2 << 11) | (index << 7) | (channels << 3) | (1 << 2);
            stream.config = {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            stream.sampleRate = rate;
            stream.channels = channels;
        }
    }
    return stream;
}

} // namespace test
