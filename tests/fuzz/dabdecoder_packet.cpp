// Packet-mode sub-channel bytes of any content; the packet CRCs are made right where the first byte says.

#include "dabdecoder/crc.h"
#include "dabdecoder/packet_decoder.h"

#include <algorithm>
#include <vector>

namespace {

int sink(const std::uint8_t* data, std::uint32_t size, void*)
{
    volatile std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        sum = static_cast<std::uint8_t>(sum + data[i]);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool fec = data[0] & 1;
    const bool repair = data[0] & 2;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (repair) {
        for (std::size_t at = 0; at + 3 <= bytes.size();) {
            const std::size_t length = 24 * ((bytes[at] >> 6) + 1u);
            if (at + length > bytes.size())
                break;
            const std::uint16_t crc = Crc16Ccitt(bytes.data() + at, length - 2);
            bytes[at + length - 2] = static_cast<std::uint8_t>(crc >> 8);
            bytes[at + length - 1] = static_cast<std::uint8_t>(crc);
            at += length;
        }
    }
    DabPacketDecoder* d = DABPM_Create();
    static std::vector<std::uint8_t> buffers[3] = {std::vector<std::uint8_t>(32708), std::vector<std::uint8_t>(100),
                                                   std::vector<std::uint8_t>(32708)};
    const std::uint16_t addresses[3] = {1, 2, static_cast<std::uint16_t>(data[0] << 2)};
    for (int i = 0; i < 3; ++i)
        DABPM_OpenAddress(buffers[i].data(), static_cast<std::uint32_t>(buffers[i].size()), sink, nullptr, addresses[i],
                          fec, i == 1 ? 0 : 1, d);
    std::vector<std::uint8_t> pending;
    for (std::size_t at = 0; at < bytes.size(); at += 48) {
        pending.insert(pending.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 48)));
        auto length = static_cast<std::uint32_t>(pending.size());
        if (length == 0)
            continue;
        DABPM_Process(pending.data(), &length, d);
        pending.erase(pending.begin(), pending.end() - length);
    }
    DABPM_CloseAddress(2, d);
    DABPM_Free(d);
    return 0;
}
