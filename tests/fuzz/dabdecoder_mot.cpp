// MSC data groups of any content (each led by a 2-byte length, CRCs made right) in header or directory
// mode; directory entries are requested and gzip bodies inflated as the services do.

#include "dabdecoder/crc.h"
#include "dabdecoder/mot_decoder.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct State {
    DABMOT_WLD_Ctx* mot;
    std::map<std::uint16_t, std::vector<std::uint8_t>> objects;
};

constexpr std::uint32_t kMaxRequest = 1 << 16;

int callback(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header, void* user)
{
    auto& s = *static_cast<State*>(user);
    if (header != nullptr) {
        std::uint32_t plain = 0;
        if (DABMOT_WLD_GetUncompressedSize(data, size, &plain) == 0 && plain <= kMaxRequest) {
            std::vector<std::uint8_t> out(plain);
            DABMOT_WLD_Uncompress(out.data(), &plain, data, size);
        }
        std::uint32_t length = 0;
        DABMOT_WLD_FindHeaderParam(header, 5, &length);
        return 0;
    }
    DABMOT_WLD_Dir* dir = DABMOT_WLD_GetDirectory(s.mot);
    if (dir == nullptr)
        return 0;
    std::uint32_t length = 0;
    DABMOT_WLD_FindDirectoryParam(dir, 34, &length);
    DABMOT_WLD_Header entry;
    for (int status = DABMOT_WLD_GetFirstDirectoryEntry(&entry, dir); status == 0 || status == 1;
         status = DABMOT_WLD_GetNextDirectoryEntry(&entry, dir)) {
        if (status != 0 || entry.bodySize > kMaxRequest)
            continue;
        auto& buffer = s.objects[entry.transportId];
        buffer.assign(entry.bodySize, 0);
        DABMOT_WLD_RequestObject(buffer.data(), entry.bodySize, entry.transportId, s.mot);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    State state;
    state.mot = DABMOT_WLD_Create();
    static std::vector<std::uint8_t> buffer(70000), fifo(9000);
    const std::uint8_t mode = data[0] & 1;
    DABMOT_WLD_Init(buffer.data(), static_cast<std::uint32_t>(buffer.size()), callback, &state, mode, state.mot);
    if (data[0] & 2)
        DABMOT_WLD_InitFifo(fifo.data(), static_cast<std::uint32_t>(fifo.size()), state.mot);
    for (std::size_t at = 1; at + 2 <= size;) {
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::size_t>(data[at] << 8 | data[at + 1]), size - at - 2);
        at += 2;
        std::vector<std::uint8_t> group(data + at, data + at + length);
        at += length;
        if (group.size() > 2 && (group[0] & 0x40)) {
            const std::uint16_t crc = Crc16Ccitt(group.data(), group.size() - 2);
            group[group.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
            group.back() = static_cast<std::uint8_t>(crc);
        }
        DABMOT_WLD_process(group.data(), static_cast<std::uint32_t>(group.size()), state.mot);
    }
    DABMOT_WLD_ProcessFifo(state.mot);
    DABMOT_WLD_Header entry;
    DABMOT_WLD_GetDirectoryEntry(&entry, state.mot, 0);
    DABMOT_WLD_Close(state.mot);
    return 0;
}
