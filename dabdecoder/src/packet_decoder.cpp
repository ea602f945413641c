// Packet mode (ETSI EN 300 401, 5.3.2) with packet-mode FEC (5.3.5): packets to data groups.

#include "dabdecoder/packet_decoder.h"

#include "dabdecoder/crc.h"
#include "reed_solomon.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kFecRows = 12;
constexpr int kRowData = 188;
constexpr int kRowParity = 16;
constexpr int kApplicationTableBytes = kFecRows * kRowData; // 2256
constexpr int kRsTableBytes = kFecRows * kRowParity;        // 192
constexpr int kFecPacketData = 22;
constexpr int kFecPacketsPerFrame = 9;
constexpr int kMaxFramePackets = kApplicationTableBytes / 24; // 94 packets of 24 bytes at most
constexpr int kLastFecCounter = 8;

enum FirstLast : std::uint8_t { kIntermediate = 0, kLast = 1, kFirst = 2, kFirstAndLast = 3 };
enum FecState : std::uint32_t { kWaitForFrameEnd = 0, kCollectData = 1, kCollectFec = 2 };

struct PacketHeader {
    int length; // 24, 48, 72 or 96 bytes
    std::uint8_t continuity;
    std::uint8_t firstLast;
    std::uint16_t address;
    std::uint8_t command;
    std::uint8_t usefulLength;
    std::uint8_t fecCounter;
};

PacketHeader parseHeader(const std::uint8_t* p)
{
    PacketHeader h;
    h.length = 24 * ((p[0] >> 6) + 1);
    h.continuity = (p[0] >> 4) & 3;
    h.firstLast = (p[0] >> 2) & 3;
    h.address = static_cast<std::uint16_t>((p[0] & 3) << 8 | p[1]);
    h.command = p[2] >> 7;
    h.usefulLength = p[2] & 0x7F;
    h.fecCounter = (p[0] >> 2) & 0xF;
    return h;
}

struct AddressEntry {
    std::uint16_t address;
    std::uint8_t groupMode;
    std::uint8_t* buffer;
    std::uint32_t fill;
    std::uint32_t size;
    DabPmDataGroupCallback callback;
    void* user;
    std::uint8_t assembling;
    std::uint8_t lastContinuity;
};

struct RecordedPacket {
    std::uint16_t offset;
    std::uint16_t length;
};

} // namespace

struct DabPacketDecoder {
    AddressEntry entries[kDabPmMaxAddresses];
    std::uint16_t openCount;
    std::uint8_t fec;
    DabPmStatistics statistics;
    std::uint8_t framePackets;
    std::uint8_t fecPackets;
    std::uint16_t fill;
    std::uint32_t state;
    std::uint8_t rsTable[kRsTableBytes];
    std::uint8_t applicationTable[kApplicationTableBytes];
    RecordedPacket packets[kMaxFramePackets];
};

namespace {

bool nextContinuity(std::uint8_t last, std::uint8_t now)
{
    return now == ((last + 1) & 3);
}

int deliver(DabPacketDecoder& d, AddressEntry& e)
{
    ++d.statistics.dataGroupsDelivered;
    if (e.callback(e.buffer, e.fill, e.user) != 0)
        ++d.statistics.callbackFailures;
    return kDabPmOk;
}

void endGroup(AddressEntry& e)
{
    e.assembling = 0;
    e.fill = 0;
}

/// One packet into the data groups of every entry with its address.
int assemble(DabPacketDecoder& d, const std::uint8_t* packet, int length)
{
    const PacketHeader h = parseHeader(packet);
    if (h.address == kDabPmFecAddress || h.usefulLength > length - 5) {
        ++d.statistics.badPackets;
        return kDabPmOk;
    }
    const auto crc = static_cast<std::uint16_t>(packet[length - 2] << 8 | packet[length - 1]);
    if (!Crc16Check(packet, static_cast<std::size_t>(length - 2), crc)) {
        ++d.statistics.badPackets;
        return kDabPmOk;
    }
    ++d.statistics.goodPackets;
    int status = kDabPmOk;
    const std::uint8_t* data = packet + 3;
    for (int i = 0; i < d.openCount; ++i) {
        AddressEntry& e = d.entries[i];
        if (e.address != h.address)
            continue;
        if (e.callback == nullptr) {
            status = kDabPmNoCallback;
            continue;
        }
        if (e.groupMode == 0)
            e.assembling = 1;
        const bool starts = h.firstLast == kFirst || h.firstLast == kFirstAndLast;
        if ((starts ? 0 : e.fill) + h.usefulLength > e.size)
            continue;
        switch (h.firstLast) {
        case kFirst:
            std::memcpy(e.buffer, data, h.usefulLength);
            e.fill = h.usefulLength;
            e.assembling = 1;
            e.lastContinuity = h.continuity;
            break;
        case kFirstAndLast:
            std::memcpy(e.buffer, data, h.usefulLength);
            e.fill = h.usefulLength;
            status = deliver(d, e);
            endGroup(e);
            break;
        case kIntermediate:
            if (!e.assembling)
                break;
            if (e.groupMode == 1 && !nextContinuity(e.lastContinuity, h.continuity)) {
                status = kDabPmDataGroupDiscarded;
                endGroup(e);
                break;
            }
            std::memcpy(e.buffer + e.fill, data, h.usefulLength);
            e.fill += h.usefulLength;
            e.lastContinuity = h.continuity;
            if (e.groupMode == 0) {
                status = deliver(d, e);
                e.fill = 0;
            }
            break;
        default: // last
            if (!e.assembling)
                break;
            if (e.groupMode == 1 && !nextContinuity(e.lastContinuity, h.continuity)) {
                status = kDabPmDataGroupDiscarded;
                endGroup(e);
                break;
            }
            std::memcpy(e.buffer + e.fill, data, h.usefulLength);
            e.fill += h.usefulLength;
            status = deliver(d, e);
            endGroup(e);
            break;
        }
    }
    return status;
}

void clearFrame(DabPacketDecoder& d)
{
    d.framePackets = 0;
    d.fecPackets = 0;
    d.fill = 0;
    std::memset(d.rsTable, 0, sizeof(d.rsTable));
    std::memset(d.applicationTable, 0, sizeof(d.applicationTable));
    std::memset(d.packets, 0, sizeof(d.packets));
    d.state = kWaitForFrameEnd;
}

/// Delivers the collected packets of a FEC frame, corrected or not, and waits for the next frame end.
int flushFrame(DabPacketDecoder& d)
{
    int status = kDabPmOk;
    for (int i = 0; i < d.framePackets; ++i) {
        const RecordedPacket& p = d.packets[i];
        status = assemble(d, d.applicationTable + p.offset, p.length);
    }
    clearFrame(d);
    return status;
}

void correctFrame(DabPacketDecoder& d)
{
    for (int r = 0; r < kFecRows; ++r) {
        std::array<std::uint8_t, 255> codeword{};
        for (int k = 0; k < kRowData; ++k)
            codeword[static_cast<std::size_t>(203 - k)] = d.applicationTable[r + kFecRows * k];
        for (int k = 0; k < kRowParity; ++k)
            codeword[static_cast<std::size_t>(15 - k)] = d.rsTable[r + kFecRows * k];
        const int corrected = dab::rsDecode(codeword, 204);
        if (corrected < 0) {
            ++d.statistics.uncorrectableRows;
            continue;
        }
        d.statistics.correctedBytes += static_cast<std::uint32_t>(corrected);
        for (int k = 0; k < kRowData; ++k)
            d.applicationTable[r + kFecRows * k] = codeword[static_cast<std::size_t>(203 - k)];
    }
}

int direct(DabPacketDecoder& d, const std::uint8_t* packet, int length)
{
    ++d.statistics.packetsHandledDirectly;
    return assemble(d, packet, length);
}

int processFec(DabPacketDecoder& d, const std::uint8_t* packet, const PacketHeader& h)
{
    const bool fecPacket = h.address == kDabPmFecAddress && h.length == 24;
    switch (d.state) {
    case kWaitForFrameEnd:
        if (fecPacket && h.fecCounter == kLastFecCounter) {
            d.state = kCollectData;
            return kDabPmOk;
        }
        return direct(d, packet, h.length);
    case kCollectData:
        if (fecPacket)
            return flushFrame(d);
        if (d.fill + h.length > kApplicationTableBytes) {
            flushFrame(d);
            return direct(d, packet, h.length);
        }
        d.packets[d.framePackets++] = {d.fill, static_cast<std::uint16_t>(h.length)};
        std::memcpy(d.applicationTable + d.fill, packet, static_cast<std::size_t>(h.length));
        d.fill = static_cast<std::uint16_t>(d.fill + h.length);
        if (d.fill == kApplicationTableBytes) {
            d.fecPackets = 0;
            d.state = kCollectFec;
        }
        return kDabPmOk;
    case kCollectFec:
        if (!fecPacket) {
            flushFrame(d);
            return direct(d, packet, h.length);
        }
        if (d.fecPackets < kFecPacketsPerFrame - 1) {
            std::memcpy(d.rsTable + kFecPacketData * d.fecPackets, packet + 2, kFecPacketData);
            ++d.fecPackets;
            return kDabPmOk;
        } else {
            std::memcpy(d.rsTable + kFecPacketData * d.fecPackets, packet + 2,
                        kRsTableBytes - kFecPacketData * (kFecPacketsPerFrame - 1));
            correctFrame(d);
            const int status = flushFrame(d);
            d.state = kCollectData;
            return status;
        }
    default:
        return kDabPmInternalError;
    }
}

} // namespace

DabPacketDecoder* DABPM_Create()
{
    auto decoder = std::unique_ptr<DabPacketDecoder>(new (std::nothrow) DabPacketDecoder());
    return decoder.release();
}

int DABPM_OpenAddress(std::uint8_t* buffer, std::uint32_t bufferSize, DabPmDataGroupCallback callback, void* user,
                      std::uint16_t packetAddress, std::uint8_t fec, std::uint8_t groupMode, DabPacketDecoder* decoder)
{
    if (decoder == nullptr || decoder->openCount >= kDabPmMaxAddresses || buffer == nullptr)
        return kDabPmMissingResource;
    if (callback == nullptr)
        return kDabPmNoCallback;
    AddressEntry& e = decoder->entries[decoder->openCount++];
    e = AddressEntry{static_cast<std::uint16_t>(packetAddress & 0x3FF),
                     static_cast<std::uint8_t>(groupMode ? 1 : 0),
                     buffer,
                     0,
                     bufferSize,
                     callback,
                     user,
                     0,
                     0};
    decoder->fec = fec ? 1 : 0;
    clearFrame(*decoder);
    return kDabPmOk;
}

int DABPM_CloseAddress(std::uint16_t packetAddress, DabPacketDecoder* decoder)
{
    if (decoder == nullptr || decoder->openCount > kDabPmMaxAddresses)
        return kDabPmMissingResource;
    for (int i = 0; i < decoder->openCount;) {
        if (decoder->entries[i].address != packetAddress) {
            ++i;
            continue;
        }
        const int last = decoder->openCount - 1;
        decoder->entries[i] = decoder->entries[last];
        decoder->entries[last] = AddressEntry{};
        --decoder->openCount;
    }
    return kDabPmOk;
}

int DABPM_Process(const std::uint8_t* data, std::uint32_t* length, DabPacketDecoder* decoder)
{
    if (decoder == nullptr || data == nullptr || length == nullptr || *length == 0 ||
        decoder->openCount > kDabPmMaxAddresses)
        return kDabPmMissingResource;
    DabPacketDecoder& d = *decoder;
    int status = kDabPmOk;
    std::uint32_t at = 0;
    const std::uint32_t total = *length;
    while (at < total) {
        const std::uint32_t left = total - at;
        if (left < 3) {
            *length = left;
            return kDabPmOk;
        }
        const PacketHeader h = parseHeader(data + at);
        if (static_cast<std::uint32_t>(h.length) > left) {
            *length = left;
            return kDabPmOk;
        }
        if (d.fec == 0) {
            status = direct(d, data + at, h.length);
        } else {
            status = processFec(d, data + at, h);
            if (status == kDabPmInternalError) {
                *length = 0;
                return status;
            }
        }
        at += static_cast<std::uint32_t>(h.length);
    }
    *length = 0;
    return status;
}

int DABPM_GetStatistics(const DabPacketDecoder* decoder, DabPmStatistics* statistics)
{
    if (decoder == nullptr || statistics == nullptr)
        return kDabPmMissingResource;
    *statistics = decoder->statistics;
    return kDabPmOk;
}

int DABPM_Free(DabPacketDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPmMissingResource;
    std::unique_ptr<DabPacketDecoder> owned(decoder);
    return kDabPmOk;
}
