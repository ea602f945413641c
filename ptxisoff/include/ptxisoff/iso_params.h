#pragma once

#include <cstdint>
#include <vector>

/// A four-character code as a big-endian number: ISOFourCC("mp4a").
constexpr std::uint32_t ISOFourCC(const char (&code)[5])
{
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

/// Sample-description type codes: the kind of sample entry a track carries.
enum ISOSampleType : std::int32_t {
    kISOTypeMP4Audio = 100,         ///< "mp4a"; 101 protected ("enca"); 102 "m4ae"
    kISOTypeAMR = 110,              ///< "samr"; 111 protected; 112 "sawb", 113 protected; 114 "sawp", 115 protected
    kISOTypeQTSound = 150,          ///< 150 to 156: "twos", "sowt", "fl32", "fl64", "in24", "in32", "lpcm"
    kISOTypeMP4Visual = 200,        ///< "mp4v"; 201 protected ("encv")
    kISOTypeAVC = 210,              ///< "avc1"; 211 protected "264b"; 212 protected "avc1"
    kISOTypeH263 = 220,             ///< "s263"; 221 protected
    kISOTypeQTImage = 250,          ///< 250 to 256: "2vuy", "yuv2", "v308", "v408", "v216", "v410", "v210"
    kISOTypeObjectDescriptor = 300, ///< "mp4s" in an "odsm" track
    kISOTypeSceneDescription = 400, ///< "mp4s" in an "sdsm" track
    kISOTypeMpeg = 500,             ///< a track of handler "mpeg" (reading only)
    kISOTypeHint = 900,             ///< hint entry of the record's four-character type
    kISOTypeControl = 1100,         ///< "href" in a "cntl" track
};

/// Describes one sample entry of a track. One record serves every kind; each kind uses the fields
/// named for it and leaves the others alone. Copies own their byte arrays.
struct ISOSampleDescriptionParams {
    std::int32_t type = kISOTypeMP4Audio;
    std::int32_t streamType = 0;             ///< first codec value: streamType of the decoder configuration (0: keep)
    std::int32_t bufferSizeDB = 0;           ///< second codec value: bufferSizeDB of the decoder configuration
    std::vector<std::uint8_t> decoderConfig; ///< decoder specific information (AudioSpecificConfig, avcC ...)

    // MPEG-4 audio (100-102), visual (200-212), H.263 (220, 221), hint (900); bits per second.
    std::int32_t averageBitrate = 0;
    std::int32_t maximumBitrate = 0;
    /// MPEG-4 audio: 0x40 MPEG-4 audio, 0x6B MPEG-1 audio, 0x69 MPEG-2 audio (ISO/IEC 14496-1).
    std::uint8_t objectTypeIndication = 0x40;

    /// MPEG-4 audio and QuickTime sound: the media time scale; AMR: the media sample rate.
    std::int32_t sampleRate = 0;

    // AMR (110-115) and H.263 (220, 221).
    std::uint32_t vendor = 0;
    std::uint8_t decoderVersion = 0;
    std::uint16_t modeSet = 0;
    std::uint8_t modeChangePeriod = 0;
    std::uint8_t framesPerSample = 0;
    std::uint8_t h263Level = 0;
    std::uint8_t h263Profile = 0;

    // QuickTime sound (150-156).
    std::uint16_t channelCount = 2;
    std::uint8_t flagByte = 0;
    std::uint32_t channelLayoutTag = 0x00650002; ///< stereo

    // Visual kinds (200-256).
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Hint (900): PDU sizes, entry type and data bytes; stream of track type 9 (1100): the URL bytes.
    std::uint16_t maximumPduSize = 0;
    std::uint16_t averagePduSize = 0;
    std::uint32_t hintType = 0;
    std::vector<std::uint8_t> data;
};
