// FIBs of any content, their CRCs made right so that every FIG reaches its parser, then every view.

#include "dabdecoder/crc.h"
#include "dabdecoder/fic_decoder.h"

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t memorySize = 0;
    void* reserved[3];
    DAB_FicDecoderGetMemorySize(&memorySize, &reserved[0], &reserved[1], &reserved[2]);
    static const auto memory = std::make_unique<std::uint8_t[]>(memorySize);
    auto* d = reinterpret_cast<FicDecoder*>(memory.get());
    DAB_FicDecoderInit(d);

    std::vector<std::uint8_t> fibs;
    for (std::size_t at = 0; at < size; at += 30) {
        std::uint8_t fib[32] = {};
        std::memcpy(fib, data + at, std::min<std::size_t>(30, size - at));
        const std::uint16_t crc = Crc16Ccitt(fib, 30);
        fib[30] = static_cast<std::uint8_t>(crc >> 8);
        fib[31] = static_cast<std::uint8_t>(crc);
        fibs.insert(fibs.end(), fib, fib + 32);
    }
    // Push each group of 3 FIBs many times, so that database entries continue and records age.
    for (int round = 0; round < 3; ++round)
        for (std::size_t at = 0; at < fibs.size(); at += 96)
            DAB_FicDecoderPushFibs(d, fibs.data() + at,
                                   static_cast<std::uint8_t>(std::min<std::size_t>(3, (fibs.size() - at) / 32)));

    FicServiceInfo service;
    FicComponentInfo component;
    for (std::uint8_t cn = 0; cn < 2; ++cn) {
        const int services = DAB_FicDecoderGetNumServices(d, cn);
        for (int i = 0; i < services; ++i) {
            if (DAB_FicDecoderGetService(d, cn, i, &service) != 0)
                continue;
            const int components = DAB_FicDecoderGetNumComponents(d, service.sid, cn);
            for (int c = 0; c <= components; ++c)
                DAB_FicDecoderGetComponent(d, service.sid, cn, c, &component);
            FicAnnouncementSupport support;
            DAB_FicDecoderGetAnnouncementSupport(d, service.sid, &support);
            for (int kind = 0; kind < 3; ++kind)
                DAB_FicDecoderGetNumAnnouncements(d, service.sid, kind);
            FicAnnouncement a;
            Fig0_26 oe;
            FicFmAnnouncement fm;
            DAB_FicDecoderGetAnnouncement(d, service.sid, 0, &a);
            DAB_FicDecoderGetOeAnnouncement(d, service.sid, 0, &oe);
            DAB_FicDecoderGetFmAnnouncement(d, service.sid, 0, &fm);
            FicServiceLink link;
            for (int l = 0; l < DAB_FicDecoderGetNumServiceLinks(d, service.sid) && l < 64; ++l)
                DAB_FicDecoderGetServiceLink(d, service.sid, l, &link);
        }
    }
    for (int r = 0; r < DAB_FicDecoderGetNumRegions(d); ++r) {
        FicRegionInfo region;
        if (DAB_FicDecoderGetRegion(d, r, &region) != 0)
            continue;
        const auto id = static_cast<std::uint16_t>(region.regionIdUpper << 6 | region.regionIdLower);
        for (std::uint8_t gaTy = 0; gaTy < 2; ++gaTy) {
            FicRegionEntry entry;
            const int entries = DAB_FicDecoderGetNumRegionEntries(d, id, gaTy);
            for (int e = 0; e <= entries && e < 64; ++e)
                DAB_FicDecoderGetRegionEntry(d, id, gaTy, e, &entry);
        }
    }
    DAB_FicDecoderGetChangeCounter(d);
    DAB_FicDecoderGetComponentChangeCounter(d);
    FicEnsembleInfo ensemble;
    DAB_FicDecoderGetEnsembleInfo(d, &ensemble);
    return 0;
}
