#include "descriptors.h"

#include <algorithm>

#include "ptxisoff/iso_exception.h"

int sizeFieldBytes(std::uint32_t payload)
{
    if (payload < (1u << 7))
        return 1;
    if (payload < (1u << 14))
        return 2;
    if (payload < (1u << 21))
        return 3;
    return 4;
}

void writeDescriptorHeader(CISOBitBuffer& out, std::uint8_t tag, std::uint32_t payload)
{
    out.WriteBits(tag, 8);
    const int n = sizeFieldBytes(payload);
    for (int i = n - 1; i >= 0; --i)
        out.WriteBits((i ? 0x80u : 0u) | ((payload >> (7 * i)) & 0x7F), 8);
}

bool readDescriptorHeader(CISOBitBuffer& in, std::uint8_t& tag, std::uint32_t& payload)
{
    tag = std::uint8_t(in.ReadBits(8));
    payload = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = in.ReadBits(8);
        payload = payload << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return !in.Overrun() && payload <= in.GetBitsAvailable() / 8;
    }
    return false;
}

void SLConfigDescriptor::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 1)
        predefined = std::uint8_t(in.ReadBits(8));
}

void SLConfigDescriptor::Set(std::uint8_t value, const Parameters& custom)
{
    if (value > 2)
        ISO_THROW(kISOUnsupported);
    predefined = value;
    parameters = value == 0 ? custom : kPredefinedParameters;
}

namespace {

/// The sizes of a list of descriptors (each sizes a copy of itself, so the list stays as it is).
template <class Descriptor>
std::uint32_t sizeOfAll(const std::vector<Descriptor>& list)
{
    std::uint32_t size = 0;
    for (Descriptor descriptor : list)
        size += descriptor.GetSize();
    return size;
}

template <class Descriptor>
void writeAll(CISOBitBuffer& out, const std::vector<Descriptor>& list)
{
    for (Descriptor descriptor : list)
        descriptor.Write(out);
}

/// Reads the descriptor at the read position into the next free slot; one whose slots are all
/// taken is left for the caller to skip.
template <class Descriptor>
void readIntoSlot(CISOBitBuffer& in, std::vector<Descriptor>& slots, std::size_t count)
{
    if (slots.size() >= count)
        return;
    Descriptor descriptor;
    if (descriptor.Read(in))
        slots.push_back(std::move(descriptor));
}

std::uint32_t decoderConfigPayload(const DecoderConfigDescriptor& d)
{
    std::uint32_t size = 13;
    if (d.decoderSpecificInfo) {
        const auto n = std::uint32_t(d.decoderSpecificInfo->size());
        size += 1 + std::uint32_t(sizeFieldBytes(n)) + n;
    }
    return size;
}

bool readDecoderConfig(CISOBitBuffer& in, DecoderConfigDescriptor& d)
{
    std::uint8_t tag = 0;
    std::uint32_t payload = 0;
    if (!readDescriptorHeader(in, tag, payload) || tag != kTagDecoderConfig || payload < 13)
        return false;
    const std::uint64_t end = in.GetReadPosition() + std::uint64_t(payload) * 8;
    d.objectTypeIndication = std::uint8_t(in.ReadBits(8));
    d.streamType = std::uint8_t(in.ReadBits(6));
    d.upStream = in.ReadBits(1);
    in.ReadBits(1);
    d.bufferSizeDB = in.ReadBits(24);
    d.maxBitrate = in.ReadBits(32);
    d.avgBitrate = in.ReadBits(32);
    if (in.GetReadPosition() + 16 <= end) {
        std::uint8_t dsiTag = 0;
        std::uint32_t dsiSize = 0;
        if (readDescriptorHeader(in, dsiTag, dsiSize) && in.GetReadPosition() + std::uint64_t(dsiSize) * 8 <= end) {
            std::vector<std::uint8_t> info(dsiSize);
            in.ReadBytes(info.data(), info.size());
            d.decoderSpecificInfo = std::move(info);
        }
    }
    in.SkipBits(std::int64_t(end), true);
    return true;
}

} // namespace

bool DecoderConfigDescriptor::Read(CISOBitBuffer& in)
{
    return readDecoderConfig(in, *this);
}

std::uint32_t DecoderConfigDescriptor::ComputePayloadSize()
{
    return decoderConfigPayload(*this);
}

void DecoderConfigDescriptor::WriteFields(CISOBitBuffer& out)
{
    out.WriteBits(objectTypeIndication, 8);
    out.WriteBits(streamType, 6);
    out.WriteBits(upStream, 1);
    out.WriteBits(1, 1);
    out.WriteBits(bufferSizeDB, 24);
    out.WriteBits(maxBitrate, 32);
    out.WriteBits(avgBitrate, 32);
    if (decoderSpecificInfo) {
        writeDescriptorHeader(out, kTagDecoderSpecificInfo, std::uint32_t(decoderSpecificInfo->size()));
        out.WriteBytes(*decoderSpecificInfo);
    }
}

CMp4ES_Descriptor::CMp4ES_Descriptor(const ESDescriptorParams* params) : CMp4ES_Descriptor()
{
    const ESDescriptorParams p = params ? *params : ESDescriptorParams{};
    esId = p.esId;
    streamDependence = p.streamDependenceFlag != 0;
    urlFlag = p.urlFlag != 0;
    ocrStream = p.ocrStreamFlag != 0;
    streamPriority = std::uint8_t(p.streamPriority & 0x1F);
    dependsOnEsId = p.dependsOnEsId;
    url.resize(urlFlag ? p.urlLength : 0);
    decoderConfig.objectTypeIndication = p.objectTypeIndication;
    decoderConfig.streamType = std::uint8_t(p.streamType & 0x3F);
    decoderConfig.bufferSizeDB = p.bufferSizeDB & 0xFFFFFF;
    decoderConfig.maxBitrate = p.maxBitrate;
    decoderConfig.avgBitrate = p.avgBitrate;
}

std::uint32_t CMp4ES_Descriptor::payloadSize() const
{
    std::uint32_t size = 3;
    if (streamDependence)
        size += 2;
    if (urlFlag)
        size += 1 + std::uint32_t(url.size());
    if (ocrStream)
        size += 2;
    const std::uint32_t config = decoderConfigPayload(decoderConfig);
    size += 1 + std::uint32_t(sizeFieldBytes(config)) + config;
    size += 3; // SL configuration: tag, size, predefined
    return size + sizeOfAll(ipiPointers) + sizeOfAll(identificationDataSets) + sizeOfAll(ipmpPointers) +
           sizeOfAll(languages) + sizeOfAll(qosDescriptors) + sizeOfAll(registrations) + sizeOfAll(extensions);
}

std::uint32_t CMp4ES_Descriptor::totalSize() const
{
    const std::uint32_t payload = payloadSize();
    return 1 + std::uint32_t(sizeFieldBytes(payload)) + payload;
}

void CMp4ES_Descriptor::write(CISOBitBuffer& out) const
{
    writeDescriptorHeader(out, kTagESDescriptor, payloadSize());
    out.WriteBits(esId, 16);
    out.WriteBits(streamDependence, 1);
    out.WriteBits(urlFlag, 1);
    out.WriteBits(ocrStream, 1);
    out.WriteBits(streamPriority, 5);
    if (streamDependence)
        out.WriteBits(dependsOnEsId, 16);
    if (urlFlag) {
        out.WriteBits(std::uint32_t(url.size()), 8);
        out.WriteBytes(url);
    }
    if (ocrStream)
        out.WriteBits(ocrEsId, 16);
    // The configurations size themselves as they write; the descriptor's own state stays as it is.
    DecoderConfigDescriptor config = decoderConfig;
    config.Write(out);
    SLConfigDescriptor sl = slConfig;
    sl.Write(out);
    writeAll(out, ipiPointers);
    writeAll(out, identificationDataSets);
    writeAll(out, ipmpPointers);
    writeAll(out, languages);
    writeAll(out, qosDescriptors);
    writeAll(out, registrations);
    writeAll(out, extensions);
}

bool CMp4ES_Descriptor::readOptionalDescriptor(CISOBitBuffer& in, std::uint8_t tag)
{
    switch (tag) {
    case 0x07:
    case 0x08:
        readIntoSlot(in, identificationDataSets, kListSlots);
        return true;
    case 0x09:
        readIntoSlot(in, ipiPointers, kPairSlots);
        return true;
    case 0x0A:
        readIntoSlot(in, ipmpPointers, kListSlots);
        return true;
    case 0x0C:
        readIntoSlot(in, qosDescriptors, kPairSlots);
        return true;
    case 0x0D:
        readIntoSlot(in, registrations, kPairSlots);
        return true;
    case 0x43:
        readIntoSlot(in, languages, kListSlots);
        return true;
    default:
        return false;
    }
}

bool CMp4ES_Descriptor::read(CISOBitBuffer& in)
{
    std::uint8_t tag = 0;
    std::uint32_t payload = 0;
    if (!readDescriptorHeader(in, tag, payload) || tag != kTagESDescriptor)
        return false;
    const std::uint64_t end = in.GetReadPosition() + std::uint64_t(payload) * 8;
    esId = std::uint16_t(in.ReadBits(16));
    streamDependence = in.ReadBits(1);
    urlFlag = in.ReadBits(1);
    ocrStream = in.ReadBits(1);
    streamPriority = std::uint8_t(in.ReadBits(5));
    if (streamDependence)
        dependsOnEsId = std::uint16_t(in.ReadBits(16));
    if (urlFlag) {
        url.resize(in.ReadBits(8));
        in.ReadBytes(url.data(), url.size());
    }
    if (ocrStream)
        ocrEsId = std::uint16_t(in.ReadBits(16));
    if (in.GetReadPosition() > end || !readDecoderConfig(in, decoderConfig) || in.GetReadPosition() > end)
        return false;
    if (in.GetReadPosition() + 24 <= end) {
        std::uint8_t slTag = 0;
        std::uint32_t slSize = 0;
        const std::uint64_t slStart = in.GetReadPosition();
        if (readDescriptorHeader(in, slTag, slSize) && slTag == kTagSLConfig && slSize >= 1) {
            slConfig.predefined = std::uint8_t(in.ReadBits(8));
            in.SkipBits(std::int64_t(slStart + 8 * (1 + std::uint64_t(sizeFieldBytes(slSize)) + slSize)), true);
        }
    }
    // The optional descriptors go into their slots; any other tag ends the descriptor.
    ipiPointers.clear();
    identificationDataSets.clear();
    ipmpPointers.clear();
    languages.clear();
    qosDescriptors.clear();
    registrations.clear();
    extensions.clear();
    while (in.GetReadPosition() + 16 <= end) {
        const std::uint64_t start = in.GetReadPosition();
        std::uint8_t optionalTag = 0;
        std::uint32_t size = 0;
        if (!readDescriptorHeader(in, optionalTag, size))
            break;
        const std::uint64_t next = in.GetReadPosition() + std::uint64_t(size) * 8;
        if (next > end)
            break;
        in.SkipBits(std::int64_t(start), true);
        if (!readOptionalDescriptor(in, optionalTag))
            break;
        in.SkipBits(std::int64_t(next), true);
    }
    in.SkipBits(std::int64_t(end), true);
    return !in.Overrun();
}

void CMp4ES_Descriptor::SetDecoderSpecificInfo(std::span<const std::uint8_t> bytes)
{
    if (!decoderConfig.decoderSpecificInfo)
        decoderConfig.decoderSpecificInfo.emplace();
    std::vector<std::uint8_t>& info = *decoderConfig.decoderSpecificInfo;
    info.insert(info.end(), bytes.begin(), bytes.end());
}

std::uint32_t CMp4ObjectDescriptor::payloadSize() const
{
    if (urlFlag)
        return 2 + 1 + std::uint32_t(url.size());
    std::uint32_t size = tag == kTagMP4InitialObjectDescriptor ? 7 : 2;
    size += sizeOfAll(esIdIncs);
    for (const Child& child : children) {
        if (const auto* ref = std::get_if<ES_ID_Ref>(&child))
            size += ES_ID_Ref(*ref).GetSize();
        else
            size += std::get<CMp4ES_Descriptor>(child).totalSize();
    }
    return size;
}

std::uint32_t CMp4ObjectDescriptor::totalSize() const
{
    const std::uint32_t payload = payloadSize();
    return 1 + std::uint32_t(sizeFieldBytes(payload)) + payload;
}

bool CMp4ObjectDescriptor::AddESIDRef(std::uint16_t index)
{
    if (children.size() >= kMaxChildren)
        return false;
    children.emplace_back(ES_ID_Ref(index));
    return true;
}

std::vector<std::uint16_t> CMp4ObjectDescriptor::GetESIDs() const
{
    std::vector<std::uint16_t> ids;
    if (tag == kTagMP4InitialObjectDescriptor || tag == kTagInitialObjectDescriptor)
        return ids;
    for (const Child& child : children)
        ids.push_back(std::holds_alternative<ES_ID_Ref>(child) ? std::get<ES_ID_Ref>(child).refIndex
                                                               : std::get<CMp4ES_Descriptor>(child).esId);
    return ids;
}

const CMp4ES_Descriptor* CMp4ObjectDescriptor::SetESDescriptor(std::size_t index, const CMp4ES_Descriptor& es)
{
    if (tag != kTagMP4ObjectDescriptor || index >= children.size())
        return nullptr;
    children[index] = es;
    return &std::get<CMp4ES_Descriptor>(children[index]);
}

void CMp4ObjectDescriptor::write(CISOBitBuffer& out) const
{
    writeDescriptorHeader(out, tag, payloadSize());
    out.WriteBits(objectDescriptorId, 10);
    out.WriteBits(urlFlag, 1);
    if (tag == kTagMP4InitialObjectDescriptor) {
        out.WriteBits(includeInlineProfileLevel, 1);
        out.WriteBits(0xF, 4);
    } else {
        out.WriteBits(0x1F, 5);
    }
    if (urlFlag) {
        out.WriteBits(std::uint32_t(url.size()), 8);
        out.WriteBytes(url);
        return;
    }
    if (tag == kTagMP4InitialObjectDescriptor)
        for (std::uint8_t level : profileLevels)
            out.WriteBits(level, 8);
    writeAll(out, esIdIncs);
    for (const Child& child : children) {
        if (const auto* ref = std::get_if<ES_ID_Ref>(&child)) {
            ES_ID_Ref(*ref).Write(out);
        } else {
            std::get<CMp4ES_Descriptor>(child).write(out);
        }
    }
}

bool CMp4ObjectDescriptor::read(CISOBitBuffer& in)
{
    std::uint32_t payload = 0;
    if (!readDescriptorHeader(in, tag, payload))
        return false;
    const std::uint64_t end = in.GetReadPosition() + std::uint64_t(payload) * 8;
    objectDescriptorId = std::uint16_t(in.ReadBits(10));
    urlFlag = in.ReadBits(1);
    const bool initial = tag == kTagMP4InitialObjectDescriptor || tag == kTagInitialObjectDescriptor;
    if (initial) {
        includeInlineProfileLevel = in.ReadBits(1);
        in.ReadBits(4);
    } else {
        in.ReadBits(5);
    }
    if (urlFlag) {
        url.resize(in.ReadBits(8));
        in.ReadBytes(url.data(), url.size());
    } else {
        if (initial)
            for (std::uint8_t& level : profileLevels)
                level = std::uint8_t(in.ReadBits(8));
        while (in.GetReadPosition() + 16 <= end && esIdIncs.size() + children.size() < kMaxChildren) {
            const std::uint64_t childStart = in.GetReadPosition();
            std::uint8_t childTag = 0;
            std::uint32_t childSize = 0;
            if (!readDescriptorHeader(in, childTag, childSize))
                break;
            const std::uint64_t childEnd = in.GetReadPosition() + std::uint64_t(childSize) * 8;
            if (childEnd > end)
                break;
            in.SkipBits(std::int64_t(childStart), true);
            if (childTag == kTagESIDInc && childSize >= 4) {
                ES_ID_Inc inc;
                if (inc.Read(in))
                    esIdIncs.push_back(inc);
            } else if (childTag == kTagESIDRef && childSize >= 2) {
                ES_ID_Ref ref;
                if (ref.Read(in))
                    children.emplace_back(ref);
            } else if (childTag == kTagESDescriptor) {
                CMp4ES_Descriptor es;
                if (!es.read(in))
                    break;
                children.emplace_back(std::move(es));
            }
            in.SkipBits(std::int64_t(childEnd), true);
        }
    }
    in.SkipBits(std::int64_t(end), true);
    return !in.Overrun();
}
