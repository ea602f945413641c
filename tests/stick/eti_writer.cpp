#include "eti_writer.h"

#include "eti_frame.h"
#include "support/eti.h"

namespace test {

std::vector<std::uint8_t> makeEtiFrame(int frameCount, const std::vector<std::uint8_t>& fic,
                                       const std::vector<EtiWriterSubchannel>& subchannels)
{
    std::vector<std::uint8_t> frame(rtkdab::kEtiFrameSize, 0x55);
    const bool odd = frameCount % 2 != 0;
    frame[0] = 0xFF;
    frame[1] = odd ? 0xF8 : 0x07;
    frame[2] = odd ? 0xC5 : 0x3A;
    frame[3] = odd ? 0x49 : 0xB6;
    const int streams = static_cast<int>(subchannels.size());
    int streamWords = 0;
    for (const auto& subchannel : subchannels)
        streamWords += static_cast<int>(subchannel.data.size() / 8);
    const int words = streams + 1 + static_cast<int>(fic.size()) / 4 + 2 * streamWords;
    frame[4] = static_cast<std::uint8_t>(frameCount % 250);
    frame[5] = static_cast<std::uint8_t>((fic.empty() ? 0 : 0x80) | streams);
    frame[6] = static_cast<std::uint8_t>((frameCount % 8) << 5 | 1 << 3 | words >> 8);
    frame[7] = static_cast<std::uint8_t>(words);
    int address = 0;
    for (int i = 0; i < streams; ++i) {
        const int stl = static_cast<int>(subchannels[i].data.size() / 8);
        std::uint8_t* stc = frame.data() + 8 + 4 * i;
        stc[0] = static_cast<std::uint8_t>(subchannels[i].id << 2 | address >> 8);
        stc[1] = static_cast<std::uint8_t>(address);
        stc[2] = static_cast<std::uint8_t>(0x22 << 2 | stl >> 8);
        stc[3] = static_cast<std::uint8_t>(stl);
        address += stl;
    }
    const std::size_t eoh = 8 + 4 * static_cast<std::size_t>(streams);
    frame[eoh] = 0xFF;
    frame[eoh + 1] = 0xFF;
    const std::uint16_t headerCrc = test::eti::crc16(std::span(frame).subspan(4, 6 + 4 * streams));
    frame[eoh + 2] = static_cast<std::uint8_t>(headerCrc >> 8);
    frame[eoh + 3] = static_cast<std::uint8_t>(headerCrc);
    std::size_t at = eoh + 4;
    const std::size_t mstStart = at;
    for (const std::uint8_t byte : fic)
        frame[at++] = byte;
    for (const auto& subchannel : subchannels)
        for (const std::uint8_t byte : subchannel.data)
            frame[at++] = byte;
    const std::uint16_t mstCrc = test::eti::crc16(std::span(frame).subspan(mstStart, at - mstStart));
    frame[at] = static_cast<std::uint8_t>(mstCrc >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(mstCrc);
    frame[at + 2] = 0xFF;
    frame[at + 3] = 0xFF;
    for (int i = 0; i < 4; ++i)
        frame[at + 4 + static_cast<std::size_t>(i)] = 0xFF;
    return frame;
}

std::vector<std::uint8_t> makeTaggedFic(std::uint8_t tag)
{
    std::vector<std::uint8_t> fic;
    for (int fib = 0; fib < 3; ++fib) {
        std::vector<std::uint8_t> bytes(30, 0);
        bytes[0] = tag;
        const std::uint16_t crc = test::eti::crc16(bytes);
        bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
        bytes.push_back(static_cast<std::uint8_t>(crc));
        fic.insert(fic.end(), bytes.begin(), bytes.end());
    }
    return fic;
}

} // namespace test
