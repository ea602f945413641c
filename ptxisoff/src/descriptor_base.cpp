#include "descriptor_base.h"

#include <algorithm>

#include "descriptors.h"

void CMp4BaseDescriptor::Write(CISOBitBuffer& out)
{
    GetSize();
    writeDescriptorHeader(out, tag_, size_);
    WriteFields(out);
}

std::uint32_t CMp4BaseDescriptor::GetSize()
{
    const std::uint32_t payload = ComputePayloadSize();
    SetPayloadSize(payload);
    return 1 + sizeBytes_ + payload;
}

void CMp4BaseDescriptor::SetPayloadSize(std::uint32_t payload)
{
    size_ = payload;
    sizeBytes_ = std::uint8_t(sizeFieldBytes(payload));
}

std::uint32_t CMp4BaseDescriptor::ReadTagAndSize(CISOBitBuffer& in)
{
    tag_ = std::uint8_t(in.ReadBits(8));
    std::uint32_t value = 0;
    std::uint32_t header = 1;
    for (;;) {
        const std::uint32_t byte = in.ReadBits(8);
        ++header;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            break;
        if (value > 0xFFFFFF || in.Overrun())
            return 0;
    }
    size_ = value + header;
    sizeBytes_ = std::uint8_t(header - 1);
    bytesRead_ = header;
    headerBits_ = 8 * header;
    return header;
}

bool CMp4BaseDescriptor::Read(CISOBitBuffer& in)
{
    const std::uint64_t start = in.GetReadPosition();
    const std::uint32_t header = ReadTagAndSize(in);
    if (!header || in.Overrun())
        return false;
    const std::uint32_t payload = size_ - header;
    // A size beyond the data is refused before anything is read from it.
    if (payload > in.GetBitsAvailable() / 8)
        return false;
    ReadFields(in, payload);
    in.SkipBits(std::int64_t(start + 8 * (std::uint64_t(header) + payload)), true);
    bytesRead_ = header + payload;
    return !in.Overrun();
}

void CMp4BaseDescriptor::ReadFields(CISOBitBuffer&, std::uint32_t) {}

void GenericDecoderSpecificInfo::AppendBits(CISOBitBuffer& in)
{
    while (const std::uint64_t available = in.GetBitsAvailable()) {
        const int n = int(std::min<std::uint64_t>(available, 32));
        bits_.WriteBits(in.ReadBits(n), n);
    }
}

void GenericDecoderSpecificInfo::WriteFields(CISOBitBuffer& out)
{
    const std::uint64_t bits = bits_.GetWritePosition();
    const std::vector<std::uint8_t> bytes = bits_.Bytes();
    for (std::uint64_t i = 0; i < bits / 8; ++i)
        out.WriteBits(bytes[std::size_t(i)], 8);
    if (const int rest = int(bits % 8)) {
        out.WriteBits(std::uint32_t(bytes[std::size_t(bits / 8)] >> (8 - rest)), rest);
        out.WriteBits(0, 8 - rest);
    }
}

void GenericDecoderSpecificInfo::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    bits_ = CISOBitBuffer();
    std::vector<std::uint8_t> bytes(payload);
    in.ReadBytes(bytes.data(), bytes.size());
    bits_.WriteBytes(bytes);
}

void IP_IdentificationDataSet::ReadFields(CISOBitBuffer& in, std::uint32_t size)
{
    payload.resize(size);
    in.ReadBytes(payload.data(), payload.size());
}

void IPI_DescrPointer::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 2)
        ipiEsId = std::uint16_t(in.ReadBits(16));
}

void IPMP_DescriptorPointer::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 1)
        ipmpDescriptorId = std::uint8_t(in.ReadBits(8));
}

void IPMP_Descriptor::WriteFields(CISOBitBuffer& out)
{
    out.WriteBits(ipmpDescriptorId, 8);
    out.WriteBits(ipmpsType, 16);
    out.WriteBytes(data);
}

void IPMP_Descriptor::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload < 3)
        return;
    ipmpDescriptorId = std::uint8_t(in.ReadBits(8));
    ipmpsType = std::uint16_t(in.ReadBits(16));
    data.resize(payload - 3);
    in.ReadBytes(data.data(), data.size());
}

void QoS_Descriptor::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 1)
        predefined = std::uint8_t(in.ReadBits(8));
}

void RegistrationDescriptor::WriteFields(CISOBitBuffer& out)
{
    out.WriteBits(formatIdentifier, 32);
    out.WriteBytes(additionalIdentification);
}

void RegistrationDescriptor::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload < 4)
        return;
    formatIdentifier = in.ReadBits(32);
    additionalIdentification.resize(payload - 4);
    in.ReadBytes(additionalIdentification.data(), additionalIdentification.size());
}

void ES_ID_Inc::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 4)
        trackId = in.ReadBits(32);
}

void ES_ID_Ref::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 2)
        refIndex = std::uint16_t(in.ReadBits(16));
}

void LanguageDescriptor::ReadFields(CISOBitBuffer& in, std::uint32_t payload)
{
    if (payload >= 3)
        languageCode = in.ReadBits(24);
}
