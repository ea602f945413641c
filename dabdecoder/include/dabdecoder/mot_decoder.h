#pragma once

// Multimedia Object Transfer decoder (ETSI EN 301 234) on MSC data groups (ETSI EN 300 401, clause 5.3.3):
// header mode (one object, header and body, at a time) or directory mode (a carousel described by a
// MOT directory, also gzip-compressed). Complete objects and directories go to the callback inside
// DABMOT_WLD_process.

#include <cstdint>

struct DABMOT_WLD_Ctx;

enum DabMotStatus : int {
    kDabMotOk = 0,
    kDabMotMissingResource = 1,
    kDabMotNoTransportId = 2,
    kDabMotWrongMode = 3,
    kDabMotDirectoryIncomplete = 4,
    kDabMotAlreadyListed = 5,
    kDabMotHeaderNotInDirectory = 6,
    kDabMotTypeNotAllowed = 7,
    kDabMotEntityIncomplete = 8,
    kDabMotNoEntityRequested = 9,
    kDabMotLastEntry = 10,
    kDabMotTimeNotValid = 11,
    kDabMotCrcError = 12,
    kDabMotDecompressionFault = 13,
    kDabMotCallbackFailed = 14,
};

enum DabMotMode : std::uint8_t {
    kDabMotHeaderMode = 0,
    kDabMotDirectoryMode = 1,
};

/// MOT parameter ids (EN 301 234, 6.2 and 6.3).
enum DabMotParameter : std::uint8_t {
    kMotSortedHeaderInformation = 0,
    kMotPermitOutdatedVersions = 1,
    kMotTriggerTime = 5,
    kMotExpiration = 9,
    kMotContentName = 12,
    kMotUniqueBodyVersion = 13,
    kMotMimeType = 16,
    kMotCompressionType = 17,
    kMotDirectoryIndex = 34,
    kMotCaInfo = 35,
};

/// A parsed MOT header. Pointers point into the decoder's buffers.
struct DABMOT_WLD_Header {
    std::uint16_t transportId;
    std::uint32_t bodySize;   ///< 28 bits
    std::uint16_t headerSize; ///< 13 bits, the core's 7 bytes included
    std::uint16_t contentType, contentSubType;
    const std::uint8_t* contentName; ///< after the character-set byte
    std::uint32_t contentNameLength;
    std::uint8_t caFlag;
    std::uint8_t compressionType;
    std::uint8_t permitOutdatedVersions;
    std::uint32_t uniqueBodyVersion;
    const std::uint8_t* mimeType;
    std::uint32_t mimeTypeLength;
    const std::uint8_t* headerExtension; ///< headerSize - 7 bytes of parameters
};

/// The MOT directory, in the caller's directory buffer.
struct DABMOT_WLD_Dir {
    std::uint8_t complete;
    std::uint8_t* buffer;
    std::uint32_t bufferSize;
    std::uint32_t directorySize;
    std::uint16_t transportId;
    std::uint16_t numberOfObjects;
    std::uint32_t dataCarouselPeriod;
    std::uint16_t segmentSize;
    std::uint16_t directoryExtensionLength;
    std::uint8_t sortedHeaderInformation;
    std::uint8_t defaultPermitOutdatedVersions;
    const std::uint8_t* firstEntry;
    const std::uint8_t* pucNextHdr; ///< next entry of the entry walk
};

/// An object: (body, bytes assembled, header, user); a directory: (directory, DirectorySize, null, user).
/// Non-zero makes the status 14.
using DabMotCallback = int (*)(const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header,
                               void* user);

DABMOT_WLD_Ctx* DABMOT_WLD_Create();
/// Directory mode: the whole buffer holds the directory; header mode: 500 bytes header, the rest body.
int DABMOT_WLD_Init(std::uint8_t* buffer, std::uint32_t length, DabMotCallback callback, void* user, std::uint8_t mode,
                    DABMOT_WLD_Ctx* decoder);
/// Directory mode: keep data groups of objects not yet requested in a ring buffer (at least 8,216 bytes).
int DABMOT_WLD_InitFifo(std::uint8_t* buffer, std::uint32_t length, DABMOT_WLD_Ctx* decoder);
int DABMOT_WLD_process(const std::uint8_t* dataGroup, std::uint32_t length, DABMOT_WLD_Ctx* decoder);
int DABMOT_WLD_ProcessFifo(DABMOT_WLD_Ctx* decoder);
int DABMOT_WLD_RequestObject(std::uint8_t* buffer, std::uint32_t size, std::uint16_t transportId,
                             DABMOT_WLD_Ctx* decoder);
/// The buffer of the object's slot, releasing the slot; null when not listed.
std::uint8_t* DABMOT_WLD_FindObject(std::uint16_t transportId, DABMOT_WLD_Ctx* decoder);
DABMOT_WLD_Dir* DABMOT_WLD_GetDirectory(DABMOT_WLD_Ctx* decoder);
int DABMOT_WLD_GetDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Ctx* decoder, std::uint16_t index);
int DABMOT_WLD_GetFirstDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Dir* directory);
int DABMOT_WLD_GetNextDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Dir* directory);
/// Data of the first parameter with that id and the length of its data field; null when absent.
const std::uint8_t* DABMOT_WLD_FindDirectoryParam(const DABMOT_WLD_Dir* directory, std::uint8_t parameterId,
                                                  std::uint32_t* length);
const std::uint8_t* DABMOT_WLD_FindHeaderParam(const DABMOT_WLD_Header* header, std::uint8_t parameterId,
                                               std::uint32_t* length);
/// A MOT time value (EN 301 234, 6.2.4.1): short form utc = hours << 6 | minutes (utcLength 4), long form
/// utc = hours << 22 | minutes << 16 | seconds << 10 | milliseconds (6). The bytes must hold 4, and 6 when
/// the UTC flag (byte 2, bit 3) is set, so the caller checks the parameter's length first.
int DABMOT_WLD_DecodeTime(const std::uint8_t* time, std::uint32_t* mjd, std::uint32_t* utc, std::uint8_t* utcLength);
/// ISIZE of a gzip member (RFC 1952).
int DABMOT_WLD_GetUncompressedSize(const std::uint8_t* data, std::uint32_t length, std::uint32_t* size);
/// Inflates a gzip member; *outSize: the buffer size in, the inflated length out.
int DABMOT_WLD_Uncompress(std::uint8_t* out, std::uint32_t* outSize, const std::uint8_t* data, std::uint32_t length);
int DABMOT_WLD_Close(DABMOT_WLD_Ctx* decoder);
