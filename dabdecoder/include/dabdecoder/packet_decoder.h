#pragma once

// Packet-mode decoder (ETSI EN 300 401, clause 5.3.2 packet mode and 5.3.5 packet-mode FEC): checks
// packet CRCs, corrects RS(204,188) FEC frames, follows continuity and hands each complete data group
// of up to 15 packet addresses to the caller's callback, inside DABPM_Process.

#include <cstdint>

struct DabPacketDecoder;

enum DabPmStatus : int {
    kDabPmOk = 0,
    kDabPmInternalError = 1,
    kDabPmMissingResource = 2,
    kDabPmNoCallback = 3,
    kDabPmDataGroupDiscarded = 4,
};

constexpr int kDabPmMaxAddresses = 15;
constexpr std::uint16_t kDabPmFecAddress = 1022;

/// Called with a complete data group (the address's buffer, reused after the return). A non-zero
/// return only counts as a callback failure.
using DabPmDataGroupCallback = int (*)(const std::uint8_t* data, std::uint32_t size, void* user);

struct DabPmStatistics {
    std::uint32_t goodPackets;
    std::uint32_t packetsHandledDirectly;
    std::uint32_t badPackets;
    std::uint32_t correctedBytes;
    std::uint32_t uncorrectableRows;
    std::uint32_t dataGroupsDelivered;
    std::uint32_t callbackFailures;
};

/// A new decoder without addresses; null when memory is short.
DabPacketDecoder* DABPM_Create();
/// groupMode 1: whole data groups; 0: the data so far at every intermediate packet. The FEC flag is the
/// instance's: the last call decides it.
int DABPM_OpenAddress(std::uint8_t* buffer, std::uint32_t bufferSize, DabPmDataGroupCallback callback, void* user,
                      std::uint16_t packetAddress, std::uint8_t fec, std::uint8_t groupMode, DabPacketDecoder* decoder);
int DABPM_CloseAddress(std::uint16_t packetAddress, DabPacketDecoder* decoder);
/// Processes whole packets from the start of data. On return *length holds the number of bytes left
/// over at the end (an incomplete packet), which the caller puts in front of the next call.
int DABPM_Process(const std::uint8_t* data, std::uint32_t* length, DabPacketDecoder* decoder);
int DABPM_GetStatistics(const DabPacketDecoder* decoder, DabPmStatistics* statistics);
int DABPM_Free(DabPacketDecoder* decoder);
