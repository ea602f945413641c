#include "descriptor_interfaces.h"

MP4ES_DescriptorImpl::MP4ES_DescriptorImpl(std::unique_ptr<CMp4ES_Descriptor> descriptor)
    : owned_(std::move(descriptor)), es_(owned_.get())
{
}

MP4ES_DescriptorImpl::MP4ES_DescriptorImpl(CMp4ES_Descriptor& descriptor) : es_(&descriptor) {}

void MP4ES_DescriptorImpl::Write(CISOBitBuffer& out)
{
    if (es_) {
        es_->write(out);
    } else {
        writeDescriptorHeader(out, kTagDecoderSpecificInfo, std::uint32_t(info_->size()));
        out.WriteBytes(*info_);
    }
}

std::uint32_t MP4ES_DescriptorImpl::GetSize()
{
    if (es_)
        return es_->totalSize();
    const auto n = std::uint32_t(info_->size());
    return 1 + std::uint32_t(sizeFieldBytes(n)) + n;
}

std::uint32_t MP4ES_DescriptorImpl::Read(CISOBitBuffer& in)
{
    const std::uint64_t start = in.GetReadPosition();
    if (es_) {
        CMp4ES_Descriptor read;
        if (!read.read(in))
            return 0;
        *es_ = std::move(read);
    } else {
        std::uint8_t tag = 0;
        std::uint32_t payload = 0;
        if (!readDescriptorHeader(in, tag, payload))
            return 0;
        info_->assign(payload, 0);
        in.ReadBytes(info_->data(), payload);
    }
    return std::uint32_t((in.GetReadPosition() - start) / 8);
}

std::uint32_t MP4ES_DescriptorImpl::CopyPayloadBits(CISOBitBuffer& out)
{
    if (!info_)
        return 0;
    out.WriteBytes(*info_);
    return std::uint32_t(info_->size()) * 8;
}

std::int32_t MP4ES_DescriptorImpl::GetStreamType()
{
    return es_ ? es_->decoderConfig.streamType : 0;
}

void MP4ES_DescriptorImpl::SetStreamType(std::int32_t type)
{
    if (es_ && type != 0)
        es_->decoderConfig.streamType = std::uint8_t(type & 0x3F);
}

std::uint8_t MP4ES_DescriptorImpl::GetObjectTypeIndication()
{
    return es_ ? es_->decoderConfig.objectTypeIndication : 0;
}

void MP4ES_DescriptorImpl::SetSLConfig(std::uint8_t predefined, const SLConfigDescriptor::Parameters& custom)
{
    if (es_)
        es_->slConfig.Set(predefined, custom);
}

void MP4ES_DescriptorImpl::SetDecoderSpecificInfo(const std::uint8_t* data, std::uint32_t length)
{
    if (es_ && data)
        es_->SetDecoderSpecificInfo({data, length});
}

void MP4ES_DescriptorImpl::SetBufferSizeDB(std::uint32_t size)
{
    if (es_)
        es_->decoderConfig.bufferSizeDB = size & 0xFFFFFF;
}

std::int32_t MP4ES_DescriptorImpl::GetDecoderSpecificInfo(MP4ES_Descriptor*& info)
{
    info = nullptr;
    if (!es_ || !es_->decoderConfig.decoderSpecificInfo)
        return 0;
    child_ = std::make_unique<MP4ES_DescriptorImpl>(*es_->decoderConfig.decoderSpecificInfo);
    info = child_.get();
    return 1;
}

std::int32_t MP4ES_DescriptorImpl::GetBitrates(std::uint32_t& average, std::uint32_t& maximum)
{
    if (!es_)
        return 0;
    average = es_->decoderConfig.avgBitrate;
    maximum = es_->decoderConfig.maxBitrate;
    return 1;
}

std::uint32_t MP4ES_DescriptorImpl::GetBufferSizeDB()
{
    return es_ ? es_->decoderConfig.bufferSizeDB : 0;
}

MP4ObjectDescriptorImpl::MP4ObjectDescriptorImpl(std::unique_ptr<CMp4ObjectDescriptor> descriptor)
    : owned_(std::move(descriptor)), od_(owned_.get())
{
}

std::uint32_t MP4DescriptorBaseImpl::Read(CISOBitBuffer& in)
{
    // A descriptor that does not read whole leaves the held one as it was.
    const std::uint64_t start = in.GetReadPosition();
    CMp4ObjectDescriptor read;
    if (!read.read(in))
        return 0;
    *od_ = std::move(read);
    return std::uint32_t((in.GetReadPosition() - start) / 8);
}

std::uint32_t MP4ObjectDescriptorImpl::Read(CISOBitBuffer& in)
{
    const std::uint64_t start = in.GetReadPosition();
    CMp4ObjectDescriptor read;
    if (!read.read(in))
        return 0;
    *od_ = std::move(read);
    return std::uint32_t((in.GetReadPosition() - start) / 8);
}

const CMp4ES_Descriptor* MP4ObjectDescriptorImpl::SetESDescriptor(std::size_t index, const MP4ES_Descriptor& es)
{
    const CMp4ES_Descriptor* source = es.GetDescriptor();
    return source ? od_->SetESDescriptor(index, *source) : nullptr;
}

std::unique_ptr<MP4ES_DescriptorImpl> MP4ObjectDescriptorManager::CreateESDescriptor(std::uint8_t objectTypeIndication,
                                                                                     std::uint8_t streamType,
                                                                                     std::uint32_t bufferSizeDB,
                                                                                     std::uint32_t maxBitrate,
                                                                                     std::uint32_t avgBitrate)
{
    ESDescriptorParams params;
    params.objectTypeIndication = objectTypeIndication;
    params.streamType = streamType;
    params.bufferSizeDB = bufferSizeDB;
    params.maxBitrate = maxBitrate;
    params.avgBitrate = avgBitrate;
    auto es = std::make_unique<CMp4ES_Descriptor>(&params);
    return std::make_unique<MP4ES_DescriptorImpl>(std::move(es));
}

std::unique_ptr<MP4ObjectDescriptorImpl> MP4ObjectDescriptorManager::CreateObjectDescriptor(std::uint16_t esId)
{
    auto od = std::make_unique<CMp4ObjectDescriptor>();
    od->tag = kTagMP4ObjectDescriptor;
    od->AddESIDRef(esId);
    return std::make_unique<MP4ObjectDescriptorImpl>(std::move(od));
}
