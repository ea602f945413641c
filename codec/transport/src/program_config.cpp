#include <cstring>

#include "codec/transport/mpeg_transport.h"

// ISO/IEC 14496-3, 4.4.1.1: program_config_element, and the element-to-channel mapping it defines.

namespace {

std::uint8_t bits(KsvBitReader* reader, int n)
{
    return static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, n));
}

void readElements(KsvBitReader* reader, int count, std::uint8_t* isCpe, std::uint8_t* tag, std::uint8_t* channels)
{
    for (int i = 0; i < count; ++i) {
        isCpe[i] = bits(reader, 1);
        tag[i] = bits(reader, 4);
        *channels = static_cast<std::uint8_t>(*channels + (isCpe[i] != 0 ? 2 : 1));
    }
}

/// Finds a single-channel or pair element by kind and tag in one list; adds the channels before it.
bool findElement(const std::uint8_t* isCpe, const std::uint8_t* tags, int count, int pair, int tag, int* offset,
                 int* index)
{
    for (int i = 0; i < count; ++i) {
        if (isCpe[i] == pair && tags[i] == tag) {
            *index += i;
            return true;
        }
        *offset += isCpe[i] != 0 ? 2 : 1;
    }
    *index += count;
    return false;
}

} // namespace

void MpegTransport_PceResetElementCounter(MpegTransportPce* pce)
{
    pce->elementCounter = 0;
}

void MpegTransport_PceClear(MpegTransportPce* pce)
{
    *pce = MpegTransportPce{};
}

bool MpegTransport_PceIsValid(const MpegTransportPce* pce)
{
    return pce->valid != 0;
}

int MpegTransport_PceRead(MpegTransportPce* pce, KsvBitReader* reader, std::int32_t start)
{
    MpegTransport_PceClear(pce);
    pce->elementInstanceTag = bits(reader, 4);
    pce->objectType = bits(reader, 2);
    pce->samplingFrequencyIndex = bits(reader, 4);
    pce->numFront = bits(reader, 4);
    pce->numSide = bits(reader, 4);
    pce->numBack = bits(reader, 4);
    pce->numLfe = bits(reader, 2);
    pce->numAssocData = bits(reader, 3);
    pce->numValidCc = bits(reader, 4);
    pce->monoMixdownPresent = bits(reader, 1);
    if (pce->monoMixdownPresent != 0)
        pce->monoMixdownElement = bits(reader, 4);
    pce->stereoMixdownPresent = bits(reader, 1);
    if (pce->stereoMixdownPresent != 0)
        pce->stereoMixdownElement = bits(reader, 4);
    pce->matrixMixdownIdxPresent = bits(reader, 1);
    if (pce->matrixMixdownIdxPresent != 0) {
        pce->matrixMixdownIdx = bits(reader, 2);
        pce->pseudoSurroundEnable = bits(reader, 1);
    }
    std::uint8_t channels = 0;
    readElements(reader, pce->numFront, pce->frontIsCpe, pce->frontTag, &channels);
    readElements(reader, pce->numSide, pce->sideIsCpe, pce->sideTag, &channels);
    readElements(reader, pce->numBack, pce->backIsCpe, pce->backTag, &channels);
    pce->frontSideBackChannels = channels;
    for (int i = 0; i < pce->numLfe; ++i) {
        pce->lfeTag[i] = bits(reader, 4);
        ++channels;
    }
    pce->channels = channels;
    for (int i = 0; i < pce->numAssocData; ++i)
        pce->assocDataTag[i] = bits(reader, 4);
    for (int i = 0; i < pce->numValidCc; ++i) {
        pce->ccIsIndSw[i] = bits(reader, 1);
        pce->ccTag[i] = bits(reader, 4);
    }
    const std::int32_t consumed = start - KsvTools_BitReaderGetValidBits(reader);
    if (consumed > 0 && consumed % 8 != 0)
        KsvTools_BitReaderSkipBits(reader, static_cast<std::uint32_t>(8 - consumed % 8));
    pce->commentLength = bits(reader, 8);
    for (int i = 0; i < pce->commentLength; ++i)
        pce->comment[i] = bits(reader, 8);
    pce->valid = 1;
    return 0;
}

int MpegTransport_PceElementTypes(const MpegTransportPce* pce, std::uint8_t* types)
{
    int count = 0;
    for (int i = 0; i < pce->numFront; ++i)
        types[count++] = pce->frontIsCpe[i] != 0 ? kElementPair : kElementSingle;
    for (int i = 0; i < pce->numSide; ++i)
        types[count++] = pce->sideIsCpe[i] != 0 ? kElementPair : kElementSingle;
    for (int i = 0; i < pce->numBack; ++i)
        types[count++] = pce->backIsCpe[i] != 0 ? kElementPair : kElementSingle;
    for (int i = 0; i < pce->numLfe; ++i)
        types[count++] = kElementLfe;
    return count;
}

int MpegTransport_PceMapElement(MpegTransportPce* pce, bool firstFrame, int tag, int channel, std::uint8_t* channelMap,
                                int* elementIndex, std::uint8_t* elementTypes, int elementType)
{
    const bool counted = elementType == kElementSingle || elementType == kElementPair || elementType == kElementLfe;
    if (firstFrame) {
        if (!counted)
            return 1;
        if (pce->elementCounter >= 48)
            return 0;
        *elementIndex = pce->elementCounter;
        if (elementTypes[pce->elementCounter] != elementType)
            return 0;
        ++pce->elementCounter;
        return 1;
    }
    if (pce->valid == 0) {
        if (!counted)
            return 1;
        if (pce->elementCounter >= 48)
            return 0;
        elementTypes[pce->elementCounter] = static_cast<std::uint8_t>(elementType);
        *elementIndex = pce->elementCounter++;
        return 1;
    }
    switch (elementType) {
    case kElementSingle:
    case kElementPair: {
        int offset = 0, index = 0;
        if (findElement(pce->frontIsCpe, pce->frontTag, pce->numFront, elementType, tag, &offset, &index) ||
            findElement(pce->sideIsCpe, pce->sideTag, pce->numSide, elementType, tag, &offset, &index) ||
            findElement(pce->backIsCpe, pce->backTag, pce->numBack, elementType, tag, &offset, &index)) {
            if (offset < 64) {
                channelMap[offset] = static_cast<std::uint8_t>(channel);
                if (elementType == kElementPair && offset + 1 < 64)
                    channelMap[offset + 1] = static_cast<std::uint8_t>(channel + 1);
            }
            *elementIndex = index;
            return 1;
        }
        return 0;
    }
    case kElementCoupling:
        for (int i = 0; i < pce->numValidCc; ++i) {
            if (pce->ccTag[i] == tag)
                return 1;
        }
        return 0;
    case kElementData:
        for (int i = 0; i < pce->numAssocData; ++i) {
            if (pce->assocDataTag[i] == tag)
                return 1;
        }
        return 0;
    case kElementLfe:
        for (int i = 0; i < pce->numLfe; ++i) {
            if (pce->lfeTag[i] == tag) {
                const int position = pce->frontSideBackChannels + i;
                if (position < 64)
                    channelMap[position] = static_cast<std::uint8_t>(channel);
                *elementIndex = pce->numFront + pce->numSide + pce->numBack + i;
                return 1;
            }
        }
        return 0;
    default:
        return 0;
    }
}
