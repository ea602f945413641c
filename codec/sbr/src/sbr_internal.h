#pragma once

// Records of the SBR decoder. Subband samples are 32-bit integers in block floating point: a value of a
// region (low or high band, overlap or new rows) is its reference value times 2^(exponent + 7), the
// exponents kept in an SbrQmfScale record, and the reference value of the QMF analysis (ksv/qmf.h) is
// the standard's subband sample times 2^9. Energies and gains are SbrLevel pairs in the standard's units.

#include <cstdint>

#include "codec/sbr/sbr_decoder.h"
#include "ksv/bit_buffer.h"
#include "ksv/qmf.h"
#include "sbr_level.h"

/// The AAC decoder's dynamic-range-control gains of three frames (previous, current, next), applied in
/// the QMF domain: Q31 mantissas with one exponent per frame.
struct SbrQmfGain {
    std::int32_t gain[3][16]{};
    std::int32_t exponent[3]{};
    int numBands = 0;
    std::uint16_t bandTop[16]{}; ///< in units of 4 spectral lines
    int scheme = 0;
    int prevScheme = 0;
    bool enabled = false;
    int windowSequence = 0;
    int prevWindowSequence = 0;
};

namespace codec::sbr {

inline constexpr int kMaxDrcBands = 16;
inline constexpr int kMaxEnvelopes = 5;
inline constexpr int kMaxNoiseEnvelopes = 2;
inline constexpr int kMaxHighBands = 48;
inline constexpr int kMaxNoiseBands = 5;
inline constexpr int kMaxPatches = 6;
inline constexpr int kMaxLimiterBands = 13;
inline constexpr int kMaxScaleFactors = 240;
inline constexpr int kQmfBands = 64;
/// Bands of the core signal: the analysis bank's.
inline constexpr int kCoreBands = 32;
inline constexpr int kMaxSlotRows = 38; ///< overlap + new QMF slots of a 32-slot frame
inline constexpr int kOverlapSlots = 6; ///< QMF slots that an SBR frame reaches into the next one
/// The tool library's shared memory sections 0 and 1: 8192 bytes each, tags 0x2000 and 0x2001.
inline constexpr std::uint32_t kSbrSectionBytes = 8192;
inline constexpr std::int32_t kSbrSection0Tag = 0x2000;
inline constexpr std::int32_t kSbrSection1Tag = 0x2001;
inline constexpr int kTimeStep = 2;     ///< QMF slots per SBR time slot
inline constexpr int kHistorySlots = 2; ///< low-band slots before row 0 that the predictor needs
inline constexpr int kLowDelayObjectType = 39;

enum FrameClass : int { kFixFix = 0, kFixVar = 1, kVarFix = 2, kVarVar = 3 };

enum HeaderStatus : int {
    kHeaderDefaultsSet = 0,
    kHeaderWaiting = 1,
    kHeaderChanged = 2,
    kHeaderRunning = 3,
};

/// The SBR header and the frequency band tables derived from it (ISO/IEC 14496-3, 4.6.18.3.2).
struct SbrHeaderData {
    int status = kHeaderDefaultsSet;
    bool frameError = false;
    bool prevFrameError = false;
    int numberTimeSlots = 15;
    int timeStep = kTimeStep; ///< QMF slots per SBR time slot: 1 for low delay
    int sbrSampleRate = 0;
    int headerChannels = 0;
    int ampResolution = 1, startFreq = 5, stopFreq = 0, xoverBand = 0, freqScale = 2, alterScale = 1;
    int noiseBands = 2, limiterBands = 2, limiterGains = 2, interpolFreq = 1, smoothingMode = 1;
    // Frequency band data.
    int numSfb[2]{};
    int numNoiseBands = 0;
    int numInvfBands = 0; ///< equal to numNoiseBands
    int numMaster = 0;
    int lowSubband = 32;  ///< kx
    int highSubband = 32; ///< usb
    int numLimiterBands = 0;
    std::uint8_t limiterBandTable[kMaxLimiterBands + 1]{}; ///< borders relative to kx
    std::uint8_t tableLo[25]{};
    std::uint8_t tableHi[kMaxHighBands + 1]{};
    std::uint8_t noiseBandTable[kMaxNoiseBands + 1]{};
    std::uint8_t masterTable[64]{};
    bool tablesValid = false;
    int overlapSlots = kOverlapSlots; ///< 0 for low delay
    bool lowDelay = false;            ///< object type 39
    bool extraBits = false;           ///< object types 20, 143 and 146: extra reserved bits in the frame data
};

struct SbrFrameInfo {
    int frameClass = kFixFix;
    int nEnvelopes = 1;
    int borders[kMaxEnvelopes + 1]{};
    int freqRes[kMaxEnvelopes]{};
    int tranEnv = -1;
    int nNoiseEnvelopes = 1;
    int bordersNoise[kMaxNoiseEnvelopes + 1]{};
};

/// The raw integers of one channel's frame data (ISO/IEC 14496-3, 4.4.2.8).
struct SbrFrameData {
    int nScaleFactors = 0;
    SbrFrameInfo frameInfo;
    std::uint8_t domainVec[kMaxEnvelopes]{};
    std::uint8_t domainVecNoise[kMaxNoiseEnvelopes]{};
    int invfMode[kMaxNoiseBands]{};
    int coupling = 0; ///< 0 none, 1 level channel of a coupled pair, 2 balance channel
    int ampResolutionFrame = 1;
    std::uint8_t addHarmonic[kMaxHighBands]{};
    /// Raw values from the bit stream; packed levels after envelope decoding (envelope_decoding.h).
    std::int16_t iEnvelope[kMaxScaleFactors]{};
    std::int16_t noiseLevel[kMaxNoiseBands * kMaxNoiseEnvelopes]{};
};

/// What a channel keeps of the previous frame for delta decoding and concealment.
struct SbrPrevFrameData {
    std::int16_t sfbNrgPrev[kMaxHighBands]{};
    std::int16_t prevNoiseLevel[kMaxNoiseBands]{};
    int ampResPrev = 0;
    int stopPos = 16;
    int couplingPrev = 0;
    int invfModePrev[kMaxNoiseBands]{};
};

/// Source bands sourceStart..sourceStop-1 copied to targetStart.. (target = source + shift, shift even).
struct SbrPatch {
    int sourceStart = 0;
    int numBands = 0;
    int targetStart = 0;
    int sourceStop = 0;
    int firstTarget = 0;
    int shift = 0;
};

/// The transposer's patches, shared by the channels of an element (ISO/IEC 14496-3, 4.6.18.6.3).
struct SbrLppSettings {
    int slotsPerFrame = 32; ///< new QMF slots per frame
    int numPatches = 0;
    int lpcStartBand = 0;                           ///< lowest source band of all patches
    int lpcStopBand = 0;                            ///< highest source band plus one
    std::uint8_t invfBandBorders[kMaxNoiseBands]{}; ///< upper borders of the inverse-filtering bands
    int numInvfBands = 0;
    /// Target chirp factors 0, 0.6, 0.75, 0.9 and 0.98, Q31 with 24 significant bits.
    std::int32_t chirpTable[5] = {0, 0x4CCCCD00, 0x60000000, 0x73333300, 0x7D70A400};
    int overlapSlots = kOverlapSlots;
    SbrPatch patches[kMaxPatches + 1];
};

/// The envelope adjuster's state of one channel (ISO/IEC 14496-3, 4.6.18.7).
struct SbrEnvCalc {
    SbrLevel filtGain[kMaxHighBands]{};  ///< amplitude gains of the previous envelope (complex mode)
    SbrLevel filtNoise[kMaxHighBands]{}; ///< noise amplitudes of the previous envelope
    bool firstFrame = true;              ///< the filter buffers are loaded from the next gains
    int noiseIndex = 0;
    int phaseIndex = 0;
    /// 0 when the previous frame's transient envelope was its last: this frame's envelope 0 adds no noise.
    int tranEnvCarry = -1;
    std::uint8_t sinePrev[kMaxHighBands]{};
    /// Q15: the level of the core frame under this frame's high band; below the full level its energies
    /// are scaled by the square.
    std::int32_t coreLevel = kSbrFullCoreLevel;
};

/// The transposer's state of one channel: chirp factors and the low band of the two slots before row 0.
struct SbrLppState {
    const SbrLppSettings* settings = nullptr;
    std::int32_t bwPrev[kMaxNoiseBands]{}; ///< Q31
    std::int32_t historyRe[kHistorySlots][32]{};
    std::int32_t historyIm[kHistorySlots][32]{};
};

/// One channel: previous-frame data, filter banks, transposer and adjuster states, and the slot matrix.
struct SbrChannel {
    SbrChannel() = default;
    SbrChannel(const SbrChannel&) = delete;
    SbrChannel& operator=(const SbrChannel&) = delete;
    ~SbrChannel();

    SbrPrevFrameData prev;
    KsvQmfBank analysisBank;
    KsvQmfBank synthesisBank;
    SbrEnvCalc envCalc;
    SbrLppState lppState;
    SbrQmfScale qmfScale;
    std::int16_t analysisStates[320]{};
    std::int32_t synthesisStates[576]{};
    /// Rows 0..5 of the slot matrix, the last slots of the previous frame: per slot 64 real values, then
    /// 64 imaginary ones.
    std::int32_t overlapRows[kOverlapSlots][2 * kQmfBands]{};
    /// The decoder's shared memory sections 0 and 1, which hold rows 6.. (this frame's analysis) in the
    /// same layout, 16 slots in each; every channel of the decoder uses them in turn.
    void* sectionBuffer0 = nullptr;
    void* sectionBuffer1 = nullptr;
    bool ownsSections = false; ///< taken by the channel itself, set up outside a decoder
    std::int32_t* qmfRe[kMaxSlotRows]{};
    std::int32_t* qmfIm[kMaxSlotRows]{};
    bool lowPowerActive = false; ///< this frame runs real-valued (imaginary rows unused)
    /// QMF-domain output to the surround decoder instead of a synthesis: its rows, in 32-bit words.
    bool mpsOutput = false;
    std::int32_t* mpsRe[kMaxSlotRows]{};
    std::int32_t* mpsIm[kMaxSlotRows]{};
    std::int32_t degreeOfAliasing[kQmfBands]{}; ///< real-valued mode, Q31: from the transposer to the adjuster
    ::SbrQmfGain qmfGain;
};

struct PsDecoder;

/// The payload of one frame as the element decoder reads it: the holder's reader over its bytes.
struct SbrPayloadSlot {
    KsvBitReader* reader = nullptr;
    int payloadBits = 0;
    int payloadBitsCopy = 0;
    std::uint32_t elementId = 0xFFFFFFFFu;
    int crcPresent = 0;
    std::uint8_t* payload = nullptr;
};

/// The payload kept for the next frame in delayed-payload mode; the CRC flag travels with it.
struct SbrDelayedPayload {
    KsvBitReader* reader = nullptr;        ///< the handle's delayedPayloadReader
    KsvBitReader* currentReader = nullptr; ///< the reader of the frame that stored the payload
    int currentBits = 0;
    int storedBits = 0;
    std::uint32_t elementId = 0xFFFFFFFFu;
    int crcPresent = 0;
    bool valid = false;
    std::uint8_t payload[kSbrPayloadBytes]{};
};

struct SbrElement {
    SbrChannel* channel[2]{};
    SbrHeaderData header;
    SbrLppSettings lppSettings;
    SbrDelayedPayload delayed;
    int elementType = 0;
    int channelCount = 1;
};

} // namespace codec::sbr

struct SbrBitstreamHolder {
    KsvBitReader reader{}; ///< over payload, with the stored payload's bits
    std::int32_t payloadBits = 0;
    std::int32_t payloadBitsCopy = 0;
    std::uint32_t elementId = 0xFFFFFFFFu;
    std::uint8_t crcPresent = 0;
    std::uint8_t payload[kSbrPayloadBytes]{};
    std::int32_t payloadCount = 0;
};

struct SbrDecoder {
    codec::sbr::SbrElement* element = nullptr;
    void* section0Buffer = nullptr; ///< shared memory sections 0 and 1, held while the handle lives
    void* section1Buffer = nullptr;
    codec::sbr::PsDecoder* psDecoder = nullptr;
    KsvBitReader delayedPayloadReader{};
    bool delayPayload = false;
    int audioObjectType = 0;
    int elementCount = 0;
    int elementChannels = 0;
    std::uint32_t coreSampleRate = 0;
    std::uint32_t outputSampleRate = 0;
    int coreFrameLength = 0;
    int rateMode = 1;
    int lowPower = 0;
    bool initialised = false;
    std::int32_t coreLevel = kSbrFullCoreLevel; ///< Q15: the level of the core frame being processed
};

namespace codec::sbr {

// Decoder interface (sbr_decoder.cpp).
/// Whether the object type can carry SBR: 2, 5, 20, 29, 39, 143 or 146.
bool SbrDecoder_IsSupportedAot(int audioObjectType);
/// Rates, frame length and processing mode of the handle, the element's default header, its channels'
/// signal paths and the parametric-stereo decoder. Result 0, 12 or 16.
int SbrDecoder_InitRates(std::uint32_t outputSampleRate, std::uint32_t coreSampleRate, int lowPower, SbrDecoder* handle,
                         int coreFrameLength, int audioObjectType);
/// One element and frame: the payload of slot (or, in delayed-payload mode, the one stored before it) is
/// read and the element's channels are processed in pcm at the output positions given by mapping. Result 0,
/// or 15 when the frame data of a frame that brought a new header cannot be parsed (or the element's
/// default tables' result).
int SbrDecoder_DecodeElement(SbrDecoder* handle, SbrPayloadSlot slot, std::int16_t* pcm, int interleaved,
                             const std::uint8_t* mapping, int* channels, int payloadValid, PsDecoder* ps,
                             int* psActive);
/// rows[i] = base + i x stride (in 32-bit words) for i = 0..count-1.
void SbrDecoder_SetRowPointers(std::int32_t** rows, std::int32_t* base, int count, int stride);
/// Exchanges the frame's payload with the one stored in the element: slot then reads the stored payload
/// through the element's delayed reader and *usable becomes its valid flag; the frame's reader, bit counts,
/// element id, CRC flag and usable flag are kept for the next frame (its bytes are copied after the frame).
void SbrDecoder_SwapDelayedPayload(SbrElement* element, SbrPayloadSlot* slot, int* usable);

// Bitstream (sbr_bitstream.cpp).
/// Defaults of the header for an SBR rate of factor x coreSampleRate; status 0.
void SbrHeader_SetDefaults(SbrHeaderData* header, int factor, int coreSampleRate, int coreFrameLength,
                           int audioObjectType);
/// Result 1 when the frequency tables must be derived again.
int SbrHeader_Parse(SbrHeaderData* header, KsvBitReader* reader, int elementId);
/// Result 1 when the 10-bit CRC over the payload bits after it matches; the reader is left after the CRC.
int SbrCrc_Check(KsvBitReader* reader, int payloadBits);
/// The 10-bit CRC of the next bits of the reader (which moves past them).
std::uint32_t SbrCrc_Compute(KsvBitReader* reader, int bits);
/// Feeds the low count bits of value, most significant first, into the CRC register crc.
std::uint32_t SbrCrc_Update(std::uint32_t crc, std::uint32_t value, int count);
/// Quotient and remainder of value / divisor (positive), by shifts and subtractions.
int SbrCrc_Divide(int value, int divisor, int* remainder);
/// Result 1 on success, 0 on a syntax error.
int SbrFrame_ParseSingle(SbrHeaderData* header, SbrFrameData* frame, KsvBitReader* reader, PsDecoder* ps);
int SbrFrame_ParsePair(SbrHeaderData* header, SbrFrameData* frame0, SbrFrameData* frame1, KsvBitReader* reader);
/// sbr_grid; 0 on a syntax error (8 FIXFIX envelopes, a pointer beyond the envelopes, more than 5 envelopes).
int SbrFrame_ParseGrid(SbrFrameInfo* info, KsvBitReader* reader, int numberTimeSlots);
int SbrFrame_CheckGrid(const SbrFrameInfo* info, int numberTimeSlots);
void SbrFrame_ParseDtdf(SbrFrameData* frame, KsvBitReader* reader);
/// sbr_envelope; 0 when the frame has more than 240 values.
int SbrFrame_ParseEnvelope(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader);
void SbrFrame_ParseNoise(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader);
void SbrFrame_ParseAddHarmonic(SbrFrameData* frame, const SbrHeaderData* header, KsvBitReader* reader);
/// sbr_extension, parametric-stereo data into ps; 0 when an extension reads past its size.
int SbrFrame_ParseExtendedData(SbrHeaderData* header, KsvBitReader* reader, PsDecoder* ps);
int SbrHuffman_Decode(const std::int8_t (*tree)[2], KsvBitReader* reader);

// Frequency band tables (frequency_tables.cpp).
int SbrFreq_Reset(SbrHeaderData* header);
/// The master table of the header's start, stop and scale parameters. Result 0 or 16.
int SbrFreq_MasterTable(std::uint8_t* masterTable, int* numMaster, int sbrSampleRate, const SbrHeaderData* header);
/// k0 for bs_start_freq at the SBR rate; 0 for a rate without start channels.
int SbrFreq_StartChannel(int sbrSampleRate, int startFreq);
/// log2(b / a) in Q12, for 1 <= a, b <= 192.
int SbrFreq_Log2Ratio(int a, int b);
/// 2 x round(bands x log2(b / a) / 2), bands per octave in Q11, divided by 1.3 when warp is set.
int SbrFreq_NumBands(int a, int bandsPerOctave, int b, int warp);
/// r (Q15) with b r^n = a.
std::int32_t SbrFreq_GeometricRatio(int b, int a, int n);
/// Widths of n bands between a and b on a geometric scale, in the order of the points from the top.
void SbrFreq_BandWidths(int a, int b, int* widths, int n);
/// Ascending shell sort.
void SbrFreq_SortBytes(int* values, int n);
/// table[0] = start, then the running sums of the n widths.
void SbrFreq_Cumulate(std::uint8_t* table, int n, int start, const int* widths);
/// Moves min(largest - widths[0], (widths[n-1] - widths[0]) / 2) from the last width to the first and
/// sorts again, when the first width is below largest (the largest width of the first region).
void SbrFreq_AdjustWidths(int largest, int n, int* widths);
/// The low-resolution table from the high-resolution one: every second border.
void SbrFreq_LowResTable(int numHigh, int* numLow, const std::uint8_t* tableHi, std::uint8_t* tableLo);
void SbrFreq_NoiseTable(std::uint8_t* noiseTable, int numNoise, const std::uint8_t* tableLo, int numLow);

// Envelope and noise-floor decoding (envelope_decoding.cpp).
void SbrEnv_DecodeElement(SbrHeaderData* header, SbrFrameData* frame0, SbrPrevFrameData* prev0, SbrFrameData* frame1,
                          SbrPrevFrameData* prev1);

// HF generation (hf_generation.cpp).
/// Covariances of one band, phi(i, j) = sum x[n - i] conj(x[n - j]); det = phi11 phi22 - |phi12|^2.
struct SbrCovariance {
    std::int64_t p01r = 0, p01i = 0, p02r = 0, p02i = 0, p12r = 0, p12i = 0, p11 = 0, p22 = 0;
};
/// Stores the settings in the channel's state and sets overlapSlots and slotsPerFrame; channel index 0
/// builds the patches. 16 unless numberTimeSlots is 15 or 16, or from the patch construction.
int SbrLpp_Init(SbrLppState* state, SbrLppSettings* settings, int kx, const std::uint8_t* masterTable, int numMaster,
                int usb, int numberTimeSlots, int slotsPerFrame, const std::uint8_t* noiseBorders, int numNoiseBands,
                int sbrSampleRate, int channelIndex, int overlapSlots);
/// Patches, LPC band range, inverse-filtering borders (noiseBorders: noise band table entries 1..) and
/// chirp table; 0 or 16.
int SbrLpp_Reset(SbrLppSettings* settings, int kx, const std::uint8_t* masterTable, int numMaster,
                 const std::uint8_t* noiseBorders, int numNoiseBands, int usb, int sbrSampleRate);
/// SbrLpp_Reset from the header's tables.
int SbrLpp_Reset(SbrLppSettings* settings, const SbrHeaderData* header);
/// The new chirp factors (Q31) from the inverse-filtering modes of this and the previous frame.
void SbrLpp_ChirpFactors(int numInvfBands, std::int32_t* out, const int* invfMode, const SbrLppState* state,
                         const int* invfModePrev);
/// x[-2..length-1] of one band (x points at x[-2]); the covariances come scaled down by 2^result.
int SbrLpp_CovarianceReal(SbrCovariance* out, const std::int32_t* x, int length);
int SbrLpp_CovarianceComplex(SbrCovariance* out, const std::int32_t* xRe, const std::int32_t* xIm, int length);
/// Fills the high band of rows timeStep x firstBorder .. slotsPerFrame + timeStep x lastBorderMinusSlots - 1;
/// the scale record's hbScale becomes that of the new band.
void SbrLpp_Generate(SbrLppState* state, ::SbrQmfScale* scale, std::int32_t* const* re, std::int32_t* degreeOfAliasing,
                     std::int32_t* const* im, bool lowPower, int timeStep, int firstBorder, int lastBorderMinusSlots,
                     int numInvfBands, const int* invfMode, const int* invfModePrev);

// Envelope adjustment (envelope_adjustment.cpp).
/// Clears the state; for channel index 0 also derives the header's frequency tables (0 or 16).
int SbrEnv_Init(SbrEnvCalc* state, SbrHeaderData* header, int channelIndex);
/// After a header change: the next frame loads the filter buffers afresh.
void SbrEnv_Restart(SbrEnvCalc* state);
void SbrEnv_Close(SbrEnvCalc* state);
/// Limiter band borders relative to kx = loResTable[0] from the low-resolution borders and the patches'
/// starts; 16 for more than 12 bands or none.
int SbrEnv_LimiterBands(std::uint8_t* limiterTable, int* count, const std::uint8_t* loResTable, int numLoRes,
                        const SbrPatch* patches, int numPatches, int limiterBands);
/// SbrEnv_LimiterBands for the header's own table.
int SbrEnvCalc_ResetLimiterBands(SbrHeaderData* header, const SbrLppSettings* settings);
/// One channel and frame; the high band's exponents hbScale and ovHbScale follow.
void SbrEnv_Adjust(::SbrQmfScale* scale, SbrEnvCalc* state, const SbrHeaderData* header, const SbrFrameData* frame,
                   std::int32_t* const* re, std::int32_t* const* im, bool lowPower,
                   const std::int32_t* degreeOfAliasing);

// QMF-domain dynamic range control (qmf_gain.cpp).
void SbrQmfGain_Init(::SbrQmfGain* gain);
void SbrQmfGain_NextFrame(::SbrQmfGain* gain);
/// Applies the gains to one slot, brought to the common exponent d of the three gain sets (returned);
/// the caller's samples are then 2^-d times their value.
int SbrQmfGain_ApplySlot(const ::SbrQmfGain* gain, std::int32_t* re, std::int32_t* im, int slot, int slots);
/// All slots of rows; adds the common exponent to *exponent once. Disabled: nothing changes.
void SbrQmfGain_Apply(const ::SbrQmfGain* gain, std::int32_t* const* re, std::int32_t* const* im, int slots,
                      int* exponent);

// Block floating point of the slot matrix (sbr_channel.cpp).
/// Redundant sign bits common to bands [firstBand, endBand) of rows [firstSlot, endSlot); 31 for zeros.
int SbrQmf_Headroom(std::int32_t* const* re, std::int32_t* const* im, int firstBand, int endBand, int firstSlot,
                    int endSlot);
/// Shifts the region left (positive) or right (negative), limited to 31.
void SbrQmf_ShiftRegion(std::int32_t* const* re, std::int32_t* const* im, int firstBand, int endBand, int firstSlot,
                        int endSlot, int shift);

// Signal path (sbr_channel.cpp).
/// rateMode 1: output at twice the core rate (64 synthesis bands); 2: at the core rate (32 bands). Channel
/// index 0 also derives the header's tables and builds the element's patches. 0, or 16 from those.
int SbrChannel_Init(SbrChannel* channel, SbrHeaderData* header, SbrLppSettings* lppSettings, int rateMode,
                    bool lowPower, int channelIndex);
/// SbrChannel_Init before any header (kx = usb = 32), leaving tables and patches to the element.
int SbrChannel_Init(SbrChannel* channel, int rateMode = 1);
/// Lets go of what the channel points to; its own storage goes with it.
void SbrChannel_Free(SbrChannel* channel);
/// Gives back the shared sections when the channel took them itself.
void SbrChannel_ReleaseSections(SbrChannel* channel);
/// Row pointers over the channel's slot storage for complex and for real-valued processing.
void SbrChannel_MapRowsComplex(SbrChannel* channel);
void SbrChannel_MapRowsReal(SbrChannel* channel);
void SbrChannel_ResetPrevFrame(SbrPrevFrameData* prev, int numberTimeSlots);
/// Bands that change between the low and the high band at a new crossover: in the kept rows of the last
/// frame's envelopes they take their new group's exponent, in the later kept rows and the transposer
/// history they are cleared.
void SbrChannel_ResetForHeader(SbrChannel* channel, int oldKx, int newKx, int usb);
/// After a header that changed the tables: the rows re-laid, the adjuster restarted, the bands that change
/// sides regrouped or cleared, and the transposer and limiter bands built for the new tables (0 or 16).
int SbrChannel_ResetForHeader(SbrChannel* channel, SbrHeaderData* header, SbrLppSettings* settings, bool lowPower);
/// Analysis of slots core slots into the new rows, with the low band brought to full headroom.
void SbrChannel_Analyse(SbrChannel* channel, const std::int16_t* pcm, int stride, int slots, int kx);
void SbrChannel_Process(SbrChannel* channel, const SbrLppSettings* settings, SbrHeaderData* header,
                        const SbrFrameData* frame, bool applySbr, int slots);
/// QMF synthesis of rows 0..slots-1 (or the hand-over to the surround decoder), with the dynamic range
/// control of gain (the channel's own, or the mono channel's for the right channel of parametric stereo).
void SbrChannel_Synthesise(SbrChannel* channel, const ::SbrQmfGain* gain, std::int16_t* pcm, int stride, int slots,
                           int kx, int usb);
/// Steps the dynamic range control and keeps the last slots for the next frame.
void SbrChannel_EndFrame(SbrChannel* channel, int slots);
/// One channel and frame: analysis of the core PCM (pcmIn), HF generation and envelope adjustment when
/// applySbr, then parametric stereo into both channels when psActive (secondChannel and pcmOut2 take the
/// right channel), or the synthesis into pcmOut, or the hand-over to the surround decoder.
void SbrChannel_ProcessFrame(SbrChannel* channel, const std::int16_t* pcmIn, std::int16_t* pcmOut,
                             SbrChannel* secondChannel, std::int16_t* pcmOut2, int strideIn, int strideOut,
                             SbrHeaderData* header, const SbrFrameData* frameData, const SbrLppSettings* settings,
                             bool applySbr, PsDecoder* psDecoder, bool psActive, bool lowPower);
/// Real-valued or complex processing from this frame on: both banks change mode, the states carry on.
void SbrChannel_SetLowPower(SbrChannel* channel, bool lowPower);
/// QMF-domain output: rows 0..slots+5 into the surround decoder's rows, at the analysis exponent shifted
/// by the synthesis bank's output scale; bands from usb up are written as zero.
void SbrChannel_CopyFrameToMps(const SbrChannel* channel, int slots, int kx, int usb);
void SbrChannel_CopySlotToMps(const SbrChannel* channel, int row, int lowShift, int highShift, int kx, int usb);
/// Rows slots .. slots + 5 of source into destination's surround rows, the low band at lowExponent and the
/// high band at highExponent (exponents as in SbrQmfScale).
void SbrChannel_CopyLookaheadToMps(const SbrChannel* source, const SbrChannel* destination, int slots, int lowExponent,
                                   int highExponent, int kx, int usb);
/// The synthesis filter state of one channel continues in another (which keeps its own state memory).
void SbrChannel_CopySynthesis(const SbrChannel* from, SbrChannel* to);

} // namespace codec::sbr
