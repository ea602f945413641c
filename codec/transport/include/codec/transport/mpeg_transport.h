#pragma once

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "ksv/system.h"

/// Transport formats.
enum MpegTransportFormat : std::uint32_t {
    kMpegTransportRaw = 0,  ///< raw access units with an ISO/IEC 14496-3 AudioSpecificConfig
    kMpegTransportDrm = 12, ///< DRM-style audio information, CRC-8 over each access unit
};

/// Status codes of the transport.
enum MpegTransportStatus : int {
    kMpegTransportOk = 0,
    kMpegTransportUnsupported = 0x201,
    kMpegTransportNullHandle = 0x202,
    kMpegTransportConfigError = 0x401,
    kMpegTransportUnsupportedObject = 0x402,
    kMpegTransportCrcError = 0x403,
};

/// Element types of the element-to-channel mapping.
enum MpegTransportElement : std::uint8_t {
    kElementSingle = 0,
    kElementPair = 1,
    kElementCoupling = 2,
    kElementLfe = 3,
    kElementData = 4,
};

/// ISO/IEC 14496-3 program_config_element.
struct MpegTransportPce {
    std::uint8_t elementInstanceTag = 0;
    std::uint8_t objectType = 0;
    std::uint8_t samplingFrequencyIndex = 15;
    std::uint8_t numFront = 0, numSide = 0, numBack = 0, numLfe = 0, numAssocData = 0, numValidCc = 0;
    std::uint8_t monoMixdownPresent = 0, monoMixdownElement = 0;
    std::uint8_t stereoMixdownPresent = 0, stereoMixdownElement = 0;
    std::uint8_t matrixMixdownIdxPresent = 0, matrixMixdownIdx = 0, pseudoSurroundEnable = 0;
    std::uint8_t frontIsCpe[16]{}, frontTag[16]{};
    std::uint8_t sideIsCpe[16]{}, sideTag[16]{};
    std::uint8_t backIsCpe[16]{}, backTag[16]{};
    std::uint8_t lfeTag[4]{};
    std::uint8_t assocDataTag[8]{};
    std::uint8_t ccIsIndSw[16]{}, ccTag[16]{};
    std::uint8_t commentLength = 0;
    std::uint8_t comment[256]{};
    std::uint8_t valid = 0;
    std::uint8_t channels = 0; ///< LFE included
    std::uint8_t frontSideBackChannels = 0;
    std::uint8_t elementCounter = 0;
};

/// The parsed stream configuration.
struct MpegTransportConfig {
    // Object-specific part: the GASpecificConfig fields (object types 2, 17, 20, 22, 23).
    std::uint32_t frameLengthFlag = 0;
    std::uint32_t dependsOnCoreCoder = 0;
    std::uint32_t coreCoderDelay = 0;
    std::uint32_t extensionFlag = 0;
    std::uint32_t extensionFlag3 = 0;
    std::uint32_t layerNr = 0;
    std::uint32_t numOfSubFrame = 0;
    std::uint32_t layerLength = 0;
    // Object types 37 and 38.
    std::uint32_t pcmWordLength = 0, aacCorePresent = 0, lleMainStream = 0, slsFrameLength = 0;
    // Object type 39.
    std::uint8_t ldSbrPresentFlag = 0, ldSbrSamplingRate = 0, ldSbrCrcFlag = 0;
    std::uint32_t ldSbrHeaders[4]{};
    std::uint8_t ldSbrHeaderBits[4]{};
    std::uint8_t ldSbrHeaderCount = 0;

    MpegTransportPce pce;
    std::int32_t audioObjectType = -1;
    std::int32_t samplingFrequency = 0;          ///< Hz
    std::uint32_t frameLength = 0;               ///< samples per frame
    std::uint32_t extensionObjectType = 0;       ///< 5 (SBR) or 0
    std::int32_t extensionSamplingFrequency = 0; ///< Hz
    std::uint8_t channelConfiguration = 0;
    std::uint8_t epConfig = 255; ///< 255 when not read
    std::uint8_t sectionDataResilience = 0, scalefactorDataResilience = 0, spectralDataResilience = 0;
    std::uint8_t sbrPresent = 0;
    std::uint8_t psPresent = 0;
    std::uint8_t samplingFrequencyIndex = 15;           ///< 15 when not known
    std::uint8_t extensionSamplingFrequencyIndex = 255; ///< 255 when not in the table
};

struct MpegTransport;

using MpegTransportConfigCallback = int (*)(void* user, const MpegTransportConfig* config);
using MpegTransportExtensionCallback = int (*)(void* user, KsvBitReader* reader);

/// Creates a transport for format 0 or 12; null for any other format.
MpegTransport* MpegTransport_Open(std::uint32_t format);
void MpegTransport_Close(MpegTransport** transport);
int MpegTransport_RegisterCallback(MpegTransport* transport, MpegTransportConfigCallback callback, void* user);
int MpegTransport_RegisterExtensionCallback(MpegTransport* transport, MpegTransportExtensionCallback callback,
                                            void* user);
/// Parses a configuration and hands it to the registered callback.
int MpegTransport_ParseConfig(MpegTransport* transport, const std::uint8_t* bytes, std::uint32_t length);
KsvBitReader* MpegTransport_GetBitReader(MpegTransport* transport);
std::uint32_t MpegTransport_GetFormat(const MpegTransport* transport);
int MpegTransport_ReadAccessUnit(MpegTransport* transport, std::int32_t* bits);
int MpegTransport_EndAccessUnit(MpegTransport* transport);
int MpegTransport_SetParam(MpegTransport* transport, int id, int value);
int MpegTransport_CrcStartRegion(MpegTransport* transport, int maximumBits);
void MpegTransport_CrcEndRegion(MpegTransport* transport, int slot);
int MpegTransport_CrcCheck(MpegTransport* transport);

/// Puts the transport's record into the first free one of the 29 records.
int MpegTransport_GetLibInfo(KsvLibInfo* records);

/// The sampling frequency of an index of ISO/IEC 14496-3; -1 for 13 to 15 and beyond.
std::int32_t MpegTransport_SamplingFrequency(int index);

void MpegTransport_PceResetElementCounter(MpegTransportPce* pce);
void MpegTransport_PceClear(MpegTransportPce* pce);
bool MpegTransport_PceIsValid(const MpegTransportPce* pce);
/// Reads a program_config_element; start is the reader's valid bits at the start of the configuration
/// (byte alignment is counted from there).
int MpegTransport_PceRead(MpegTransportPce* pce, KsvBitReader* reader, std::int32_t start);
int MpegTransport_PceElementTypes(const MpegTransportPce* pce, std::uint8_t* types);
/// 1 when an element of the given type and tag fits the configuration, filling the channel map.
int MpegTransport_PceMapElement(MpegTransportPce* pce, bool firstFrame, int tag, int channel, std::uint8_t* channelMap,
                                int* elementIndex, std::uint8_t* elementTypes, int elementType);
