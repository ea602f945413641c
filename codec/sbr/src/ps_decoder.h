#pragma once

// Parametric stereo of a mono SBR element (ISO/IEC 14496-3, 8.6.4): the ps_data parser, the parameter
// decoding and the processing of the QMF slot matrix into a left and a right channel.

#include <cstdint>

#include "ksv/bit_buffer.h"
#include "sbr_internal.h"

namespace codec::sbr {

struct PsDecoder;

/// Creates or resets the record for a core frame of 960 or 1024 samples; -1 otherwise or without memory.
int PsDecoder_Init(PsDecoder** slot, int coreFrameLength);
void PsDecoder_Free(PsDecoder** slot);

/// ps_data; the number of bits consumed.
int Ps_Parse(PsDecoder* ps, KsvBitReader* reader, int bitsAvailable);

/// Whether the frame brought parametric-stereo data that wait to be decoded.
bool PsDecoder_HasNewData(const PsDecoder* ps);
bool PsDecoder_WasActive(const PsDecoder* ps);
/// After a frame error: the held parameters apply again and the header is forgotten.
void PsDecoder_ClearAfterError(PsDecoder* ps);
/// Turns the parsed indices into absolute ones per envelope, in 20 bands, with the envelope borders.
void Ps_DecodeParameters(PsDecoder* ps, int slots);
/// Marks the state to restart at the next frame with parametric stereo.
void PsDecoder_MarkRestart(PsDecoder* ps);

/// Runs parametric stereo over rows 0..slots-1 of the mono channel: the left result replaces them, the
/// right result goes to the right channel's rows (which must not alias the left ones).
void PsDecoder_ApplyFrame(PsDecoder* ps, SbrChannel* left, SbrChannel* right, int slots, int usb);

} // namespace codec::sbr
