#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "journaline/ruz_decoder.h"
#include "support/journaline_writer.h"

/// One decoder instance on heap blocks, with a settable clock and a record of notifications.
class Decoder {
public:
    explicit Decoder(std::uint32_t memory = 9000, std::uint32_t timeMode = RUZ_TIME_NONE, std::uint8_t crc = 1,
                     std::uint32_t mask = 0x7E, std::uint32_t blockSize = 0)
        : instanceBlock_(RUZ_GetInstanceMemorySize() / sizeof(std::max_align_t) + 1), memory_(memory),
          record_(RUZ_GetObjectMemorySize() / sizeof(std::max_align_t) + 1)
    {
        params.objectMemory = memory_.data();
        params.objectMemorySize = memory;
        params.requestedBlockSize = blockSize;
        params.userData = this;
        params.crcCheck = crc;
        params.timeMode = timeMode;
        params.notificationMask = mask;
        params.notify = &Decoder::onNotify;
        params.getTime = timeMode == RUZ_TIME_NONE ? nullptr : &Decoder::onTime;
        initResult = RUZ_Init(&params, instance());
    }

    RUZInstance* instance() { return reinterpret_cast<RUZInstance*>(instanceBlock_.data()); }
    RUZObjectBuffer* record() { return reinterpret_cast<RUZObjectBuffer*>(record_.data()); }

    int feed(const jtest::Bytes& group)
    {
        return RUZ_ProcessDataGroup(instance(), group.data(), static_cast<std::uint16_t>(group.size()));
    }

    RUZStatistics statistics()
    {
        RUZStatistics s;
        RUZ_GetStatistics(instance(), &s);
        return s;
    }

    std::string title()
    {
        const std::uint8_t* text;
        std::uint16_t length;
        RUZ_GetObjectTitle(record(), &text, &length);
        return {reinterpret_cast<const char*>(text), length};
    }

    std::string body()
    {
        const std::uint8_t* text;
        std::uint16_t length;
        RUZ_GetObjectBody(record(), &text, &length);
        return {reinterpret_cast<const char*>(text), length};
    }

    std::uint16_t current()
    {
        std::uint16_t id = 0;
        RUZ_GetCurrentObjectId(instance(), &id);
        return id;
    }

    struct Note {
        std::uint16_t id;
        std::uint8_t flags;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
    std::uint32_t clock = 1000;
    RUZInitParams params;
    int initResult = -1;

private:
    static int onNotify(RUZInstance* in, std::uint16_t id, std::uint8_t flags)
    {
        static_cast<Decoder*>(RUZ_GetUserData(in))->notes.push_back({id, flags});
        return 0;
    }
    static std::uint32_t onTime(RUZInstance* in) { return static_cast<Decoder*>(RUZ_GetUserData(in))->clock; }

    std::vector<std::max_align_t> instanceBlock_;
    std::vector<std::uint8_t> memory_;
    std::vector<std::max_align_t> record_;
};
