#pragma once

// A test-side writer of Layer II frames (ISO/IEC 11172-3 bitstream order, with the DAB scale-factor CRC of
// EN 300 401 at the end of each frame, carrying the CRC of the frame after it), and a double-precision
// model of the decoder's output from the formulas of the standard.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace l2test {

struct FrameSpec {
    int id = 1; ///< 1 MPEG-1, 0 lower sampling frequencies
    int frequencyIndex = 1;
    int bitRateIndex = 10;
    int mode = 0;
    int modeExtension = 0;
    int allocation[2][32] = {}; ///< the transmitted allocation field values
    int scfsi[2][32] = {};
    int scaleFactor[2][32][3] = {}; ///< indices by part; only the transmitted ones are written
    int value[2][32][36] = {};      ///< ungrouped sample values, 0 .. steps - 1
    std::vector<std::uint8_t> xpad; ///< bytes in front of the ScF-CRC and F-PAD
    std::uint8_t fpad[2] = {0, 0};  ///< bytes L-1 and L
};

int sampleRate(const FrameSpec& spec);
int channels(const FrameSpec& spec);
int frameBytes(const FrameSpec& spec);
int sblimit(const FrameSpec& spec);
int bound(const FrameSpec& spec);
/// Field width of the allocation of a subband, and the steps of a value (0 when it carries nothing).
int nbal(const FrameSpec& spec, int sb);
int steps(const FrameSpec& spec, int sb, int allocation);

/// Bits of header, CRC, allocation, SCFSI, scale factors and samples.
std::size_t dataBits(const FrameSpec& spec);
/// The four ScF-CRC bytes of a frame, group 0 first.
void scfCrc(const FrameSpec& spec, std::uint8_t crc[4]);
/// The frame's bytes; nextCrc is the scale-factor CRC of the next frame (DAB).
std::vector<std::uint8_t> writeFrame(const FrameSpec& spec, const std::uint8_t nextCrc[4], bool dab = true);
/// The frames one after the other, each carrying the next one's scale-factor CRC.
std::vector<std::uint8_t> writeStream(const std::vector<FrameSpec>& frames, bool dab = true);

/// The standard's reconstruction (subband samples, polyphase synthesis) as doubles x 32768, interleaved.
class ModelDecoder {
public:
    std::vector<double> decode(const FrameSpec& spec);

private:
    double v_[2][1024] = {};
};

/// MPEG Surround side information as it travels in the ancillary field: sync word 0x8E4 with the CRC-16 bit,
/// payload type, length (`declared`), the CRC-16 (polynomial 0x8005, start 0xFFFF) over type, length and payload,
/// the payload.
std::vector<std::uint8_t> surroundField(const std::vector<std::uint8_t>& payload, std::uint32_t type, int declared);

/// 48 kHz stereo at 192 kbit/s (24 x 8 kbit/s) with noise in the lowest eight subbands of both channels; the first
/// `withSurround` frames carry a complete surround payload (ISO/IEC 23003-1 type 7: configuration and frame in one
/// piece) in their ancillary field: a 48 kHz, 18-slot, 28-band 5-2-5 configuration with matrix mode and the fixed
/// gains off, and a spatial frame that reads box 1 (left / left surround) as 0 dB. The others carry zeros there.
std::vector<std::uint8_t> surroundNoiseStream(int frames, int withSurround);

} // namespace l2test
