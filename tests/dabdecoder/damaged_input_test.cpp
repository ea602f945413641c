// Real broadcast data, mutated with their CRCs made right again, through every decoder: nothing may
// crash, read out of bounds (under the sanitizers) or hang.

#include "dabdecoder/crc.h"
#include "dabdecoder/fic_decoder.h"
#include "dabdecoder/mot_decoder.h"
#include "dabdecoder/packet_decoder.h"
#include "dabdecoder/pad_decoder.h"
#include "support/eti.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

void mutate(Bytes& b, std::mt19937& random)
{
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !b.empty(); ++i) {
        const std::size_t at = random() % b.size();
        switch (random() % 4) {
        case 0:
            b[at] ^= static_cast<std::uint8_t>(1 << (random() % 8));
            break;
        case 1:
            b[at] = static_cast<std::uint8_t>(random());
            break;
        case 2:
            b.resize(at);
            break;
        default:
            b[at] = 0xFF;
            break;
        }
    }
}

void repairCrc(Bytes& b, std::size_t begin, std::size_t length)
{
    if (length < 3 || begin + length > b.size())
        return;
    const std::uint16_t crc = Crc16Ccitt(b.data() + begin, length - 2);
    b[begin + length - 2] = static_cast<std::uint8_t>(crc >> 8);
    b[begin + length - 1] = static_cast<std::uint8_t>(crc);
}

int noop(const std::uint8_t*, std::uint32_t, void*)
{
    return 0;
}

struct Mot {
    DABMOT_WLD_Ctx* mot;
    std::vector<Bytes> requested;
};

int motCallback(const std::uint8_t*, std::uint32_t, const DABMOT_WLD_Header* header, void* user)
{
    auto& m = *static_cast<Mot*>(user);
    if (header != nullptr)
        return 0;
    DABMOT_WLD_Dir* dir = DABMOT_WLD_GetDirectory(m.mot);
    DABMOT_WLD_Header entry;
    for (std::uint16_t i = 0; dir && i < dir->numberOfObjects; ++i) {
        if (DABMOT_WLD_GetDirectoryEntry(&entry, m.mot, i) != 0)
            continue;
        m.requested.emplace_back(entry.bodySize);
        DABMOT_WLD_RequestObject(m.requested.back().data(), entry.bodySize, entry.transportId, m.mot);
    }
    return 0;
}

int feedMot(const std::uint8_t* data, std::uint32_t size, void* user)
{
    Bytes group(data, data + size);
    static std::mt19937 random(5);
    mutate(group, random);
    if (group.size() > 2 && (group[0] & 0x40))
        repairCrc(group, 0, group.size());
    DABMOT_WLD_process(group.data(), static_cast<std::uint32_t>(group.size()), static_cast<Mot*>(user)->mot);
    return 0;
}

TEST(DamagedInput, MutatedFibsPacketsAndDataGroups)
{
    const test::eti::Recording recording(test::binPath("ensembles/11D.eti"));
    std::mt19937 random(1);
    std::uint32_t size = 0;
    void* reserved[3];
    DAB_FicDecoderGetMemorySize(&size, &reserved[0], &reserved[1], &reserved[2]);
    auto memory = std::make_unique<std::uint8_t[]>(size);
    auto* fic = reinterpret_cast<FicDecoder*>(memory.get());
    DAB_FicDecoderInit(fic);

    DabPacketDecoder* packets = DABPM_Create();
    Bytes directory(65536), groups(32708), fifo(9000);
    Mot site{DABMOT_WLD_Create(), {}};
    DABMOT_WLD_Init(directory.data(), static_cast<std::uint32_t>(directory.size()), motCallback, &site,
                    kDabMotDirectoryMode, site.mot);
    DABMOT_WLD_InitFifo(fifo.data(), static_cast<std::uint32_t>(fifo.size()), site.mot);
    DABPM_OpenAddress(groups.data(), static_cast<std::uint32_t>(groups.size()), feedMot, &site, 2, 0, 1, packets);

    for (int pass = 0; pass < 3; ++pass) {
        for (std::size_t i = 0; i < recording.size(); ++i) {
            const auto frame = recording.frame(i);
            Bytes fibs(frame->fic.begin(), frame->fic.end());
            mutate(fibs, random);
            fibs.resize(96, 0);
            for (std::size_t f = 0; f < 3; ++f)
                repairCrc(fibs, 32 * f, 32);
            ASSERT_EQ(DAB_FicDecoderPushFibs(fic, fibs.data(), 3), 0);
            FicServiceInfo service;
            FicComponentInfo component;
            for (int s = 0; s < DAB_FicDecoderGetNumServices(fic, 0); ++s)
                if (DAB_FicDecoderGetService(fic, 0, s, &service) == 0)
                    for (int c = 0; c < service.numComponents; ++c)
                        DAB_FicDecoderGetComponent(fic, service.sid, 0, c, &component);

            Bytes sub(frame->subChannel(31).begin(), frame->subChannel(31).end());
            if (random() % 4 == 0) {
                mutate(sub, random);
                for (std::size_t at = 0; at + 3 <= sub.size();) {
                    const std::size_t length = 24 * ((sub[at] >> 6) + 1u);
                    repairCrc(sub, at, length);
                    at += length;
                }
            }
            auto length = static_cast<std::uint32_t>(sub.size());
            if (length > 0)
                DABPM_Process(sub.data(), &length, packets);
        }
    }
    DABMOT_WLD_ProcessFifo(site.mot);
    DABPM_Free(packets);
    DABMOT_WLD_Close(site.mot);
}

TEST(DamagedInput, MutatedPadFields)
{
    std::mt19937 random(3);
    DabPadDecoder* pad = DABPAD_Create();
    Bytes label(245760), mot(245760);
    DABPAD_RegisterApplication(label.data(), static_cast<std::uint32_t>(label.size()), DABPAD_DynamicLabelCallback, pad,
                               2, 1, pad);
    DABPAD_RegisterApplication(mot.data(), static_cast<std::uint32_t>(mot.size()), noop, nullptr, 12, 1, pad);
    const test::eti::Recording recording(test::binPath("ensembles/5C.eti"));
    // Layer II frames of Quayside Gold: the PAD at the end of each 480-byte frame.
    const Bytes stream = recording.subChannelBytes(4);
    for (std::size_t at = 0; at + 480 <= stream.size(); at += 480) {
        Bytes field(stream.begin() + static_cast<std::ptrdiff_t>(at + 300),
                    stream.begin() + static_cast<std::ptrdiff_t>(at + 474));
        field.push_back(stream[at + 478]);
        field.push_back(stream[at + 479]);
        mutate(field, random);
        DABPAD_Process(field.data(), static_cast<std::uint32_t>(field.size()), pad);
        DabPadLabelInfo info;
        ASSERT_EQ(DABPAD_GetDynamicLabel(&info, pad), 0);
        ASSERT_LE(info.labelLength, 128);
        ASSERT_LE(info.dlPlusLength, 128u);
    }
    DABPAD_Free(pad);
}

} // namespace
