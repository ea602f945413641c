#include "track.h"

#include <algorithm>

#include "box_types.h"
#include "drm.h"

namespace {

/// Track types (handler codes) by sample-description type code.
int trackTypeOf(std::int32_t type)
{
    if ((type >= 100 && type <= 102) || (type >= 110 && type <= 115) || (type >= 150 && type <= 156))
        return 3;
    if (type == 200 || type == 201 || (type >= 210 && type <= 212) || type == 220 || type == 221 ||
        (type >= 250 && type <= 256))
        return 4;
    switch (type) {
    case 300:
        return 1;
    case 400:
        return 2;
    case 900:
        return 6;
    case 1100:
        return 9;
    default:
        return 0;
    }
}

struct HandlerCode {
    int trackType;
    std::uint32_t handler;
    int mediaHeader; ///< track type of the media header made for it, 0 for none
};

constexpr HandlerCode kHandlerCodes[] = {
    {1, fourcc("odsm"), 0}, {2, fourcc("sdsm"), 0}, {3, fourcc("soun"), 3},
    {4, fourcc("vide"), 4}, {5, fourcc("ipsm"), 0}, {6, fourcc("hint"), 6},
    {7, fourcc("mpeg"), 7}, {8, fourcc("mp21"), 0}, {9, fourcc("cntl"), 9},
};

int trackTypeOfHandler(std::uint32_t handler)
{
    for (const HandlerCode& row : kHandlerCodes)
        if (row.handler == handler)
            return row.trackType;
    return 0;
}

constexpr std::int32_t kProtectedTypes[] = {101, 111, 113, 115, 201, 211, 212, 221};

/// Type codes of entries by their format, for audio (3) and video (4) tracks.
struct FormatCode {
    std::uint32_t format;
    std::int32_t type;
};

constexpr FormatCode kAudioFormats[] = {
    {fourcc("mp4a"), 100}, {fourcc("m4ae"), 102}, {fourcc("samr"), 110}, {fourcc("sawb"), 112},
    {fourcc("sawp"), 114}, {fourcc("twos"), 150}, {fourcc("sowt"), 151}, {fourcc("fl32"), 152},
    {fourcc("fl64"), 153}, {fourcc("in24"), 154}, {fourcc("in32"), 155}, {fourcc("lpcm"), 156},
};

constexpr FormatCode kVideoFormats[] = {
    {fourcc("mp4v"), 200}, {fourcc("avc1"), 210}, {fourcc("s263"), 220}, {fourcc("2vuy"), 250}, {fourcc("yuv2"), 251},
    {fourcc("v308"), 252}, {fourcc("v408"), 253}, {fourcc("v216"), 254}, {fourcc("v410"), 255}, {fourcc("v210"), 256},
};

constexpr FormatCode kProtectedAudio[] = {{fourcc("samr"), 111}, {fourcc("sawb"), 113}, {fourcc("sawp"), 115}};
constexpr FormatCode kProtectedVideo[] = {{fourcc("264b"), 211}, {fourcc("avc1"), 212}, {fourcc("s263"), 221}};

template <std::size_t N>
std::int32_t lookup(const FormatCode (&table)[N], std::uint32_t format, std::int32_t otherwise)
{
    for (const FormatCode& row : table)
        if (row.format == format)
            return row.type;
    return otherwise;
}

std::uint32_t referenceBoxType(std::int32_t type)
{
    constexpr std::uint32_t kTypes[] = {
        0, fourcc("hint"), fourcc("dpnd"), fourcc("ipir"), fourcc("mpod"), fourcc("sync"), fourcc("cdsc")};
    return type >= 1 && type <= 6 ? kTypes[type] : 0;
}

std::int32_t referenceTypeCode(std::uint32_t box)
{
    for (std::int32_t t = 1; t <= 6; ++t)
        if (referenceBoxType(t) == box)
            return t;
    return 0;
}

} // namespace

ISOTrackImpl::ISOTrackImpl(int mode, SourceStream* source, CISOTrack& trak)
    : mode_(mode), source_(source), trak_(trak), data_(trak.data), mediator_(*this)
{
    mediator_.setStream(source);
    trak.SetMediator(&mediator_);
    mediator_.RegisterNode(trak);
    if (mode_ >= kISOWriteSpooled)
        writer_ = std::make_unique<ISOTrackWriterImpl>(mode_, *this, data_);
    if (data_.userData)
        userDataRead_.assign(data_.userData->entries.size(), false);
}

ISOTrackImpl::~ISOTrackImpl() = default;

std::int32_t ISOTrackImpl::GetSampleDescriptionType()
{
    if (typeCode_)
        return typeCode_;
    const SampleEntry* entry = data_.entries.empty() ? nullptr : &data_.entries.front();
    const std::uint32_t format = entry ? entry->format : 0;
    const std::uint32_t original = entry && entry->sinf ? entry->sinf->originalFormat : 0;
    switch (trackTypeOfHandler(data_.handlerType)) {
    case 1:
        return 300;
    case 2:
        return 400;
    case 6:
        return 900;
    case 7:
        return 500;
    case 9:
        return 1100;
    case 3:
        if (entry && entry->boxType == fourcc("enca"))
            return lookup(kProtectedAudio, original, 101);
        return lookup(kAudioFormats, format, 199);
    case 4:
        if (entry && entry->boxType == fourcc("encv"))
            return lookup(kProtectedVideo, original, 201);
        if (entry && entry->boxType == fourcc("eavc"))
            return 212;
        return lookup(kVideoFormats, format, 299);
    default:
        return 0;
    }
}

std::int32_t ISOTrackImpl::GetTrackReference(std::vector<std::uint32_t>& ids, std::int32_t& type)
{
    if (!data_.referenceType)
        return 0;
    ids = data_.referenceIds;
    type = referenceTypeCode(*data_.referenceType);
    return 1;
}

void ISOTrackImpl::GetDimensions(std::uint32_t& width, std::uint32_t& height)
{
    width = data_.width >> 16;
    height = data_.height >> 16;
}

std::uint32_t ISOTrackImpl::GetFirstSampleDuration()
{
    if (data_.stts.empty() || data_.stts.front().value == 0)
        return 1;
    return data_.stts.front().value;
}

std::uint64_t ISOTrackImpl::GetSampleTime(std::uint32_t sample)
{
    if (data_.stts.empty())
        return 1;
    std::uint64_t time = 0;
    std::uint64_t count = 0;
    for (const TimeRun& run : data_.stts) {
        time += std::uint64_t(run.count) * run.value;
        count += run.count;
        if (count >= sample)
            return time - (count - sample) * run.value;
    }
    return time;
}

std::uint32_t ISOTrackImpl::GetSampleAtTime(std::uint64_t t)
{
    if (data_.stts.empty())
        return 1;
    std::uint64_t time = 0;
    std::uint64_t count = 0;
    for (const TimeRun& run : data_.stts) {
        time += std::uint64_t(run.count) * run.value;
        count += run.count;
        if (time >= t) {
            if (run.value == 0)
                return std::uint32_t(count);
            return std::uint32_t(count - (time - t) / run.value);
        }
    }
    return std::uint32_t(count);
}

std::uint32_t ISOTrackImpl::GetSampleCount()
{
    return readers_.empty() ? 0 : readers_.back()->GetSampleCount();
}

std::uint8_t ISOTrackImpl::GetObjectTypeIndication()
{
    if (data_.entries.empty())
        return 0;
    // A QuickTime "mp4a" keeps its "esds" inside "wave".
    const SampleEntry& e = data_.entries.front();
    const std::optional<CMp4ES_Descriptor>& esds = e.esds ? e.esds : e.waveEsds;
    return esds ? esds->decoderConfig.objectTypeIndication : 0;
}

bool ISOTrackImpl::GetEdit(std::uint32_t index, std::uint64_t& segmentDuration, std::int64_t& mediaTime,
                           std::int16_t& rateInteger, std::int16_t& rateFraction)
{
    if (!data_.hasEditList || index >= data_.edits.size())
        return false;
    const EditEntry& e = data_.edits[index];
    segmentDuration = e.segmentDuration;
    mediaTime = e.mediaTime;
    rateInteger = e.rateInteger;
    rateFraction = e.rateFraction;
    return true;
}

const ISOSampleDescriptionParams* ISOTrackImpl::GetSampleDescription()
{
    if (description_)
        return description_.get();
    if (data_.entries.empty())
        return nullptr;
    SampleEntry& e = data_.entries.front();
    const std::int32_t type = GetSampleDescriptionType();
    const EntryKind* kind = entryKind(type);
    if (!kind || kind->entryClass != e.entryClass)
        return nullptr; // the entry is not of the class its type code names
    auto p = std::make_unique<ISOSampleDescriptionParams>();
    p->type = type;
    // An entry read without its own "esds" (QuickTime keeps it inside "wave") has the defaults. The
    // decoder specific information comes from "wave" when there is one.
    CMp4ES_Descriptor defaults;
    CMp4ES_Descriptor* own = e.esds ? &*e.esds : &defaults;
    MP4ES_DescriptorImpl es(*own);
    CMp4ES_Descriptor* source = e.dsiSource();
    auto takeDescriptor = [&] {
        if (!source)
            return false;
        MP4ES_DescriptorImpl dsiHolder(*source);
        MP4ES_Descriptor* dsi = nullptr;
        if (!dsiHolder.GetDecoderSpecificInfo(dsi))
            return false;
        CISOBitBuffer bits;
        dsi->CopyPayloadBits(bits);
        std::uint32_t average = 0, maximum = 0;
        es.GetBitrates(average, maximum);
        p->streamType = es.GetStreamType();
        p->bufferSizeDB = std::int32_t(es.GetBufferSizeDB());
        p->averageBitrate = std::int32_t(average);
        p->maximumBitrate = std::int32_t(maximum);
        p->objectTypeIndication = GetObjectTypeIndication();
        p->decoderConfig = bits.Bytes();
        return true;
    };
    switch (e.entryClass) {
    case EntryClass::MP4Audio:
        if (!takeDescriptor())
            return nullptr;
        p->sampleRate = std::int32_t(e.sampleRate);
        break;
    case EntryClass::AMR:
    case EntryClass::AMRWP:
        p->sampleRate = std::int32_t(e.sampleRate);
        p->vendor = e.vendor;
        p->decoderVersion = e.decoderVersion;
        p->modeSet = e.modeSet;
        p->modeChangePeriod = e.modeChangePeriod;
        p->framesPerSample = e.framesPerSample;
        break;
    case EntryClass::QTAudio: {
        p->sampleRate = std::int32_t(e.sampleRate);
        p->channelCount = e.channelCount;
        p->flagByte = e.flagByte;
        p->channelLayoutTag = e.GetChannelLayoutTag();
        break;
    }
    case EntryClass::MP4Visual:
    case EntryClass::AVC:
        if (!takeDescriptor())
            return nullptr;
        GetDimensions(reinterpret_cast<std::uint32_t&>(p->width), reinterpret_cast<std::uint32_t&>(p->height));
        break;
    case EntryClass::H263:
        if (e.bitr) {
            p->averageBitrate = std::int32_t((*e.bitr)[0]);
            p->maximumBitrate = std::int32_t((*e.bitr)[1]);
        }
        GetDimensions(reinterpret_cast<std::uint32_t&>(p->width), reinterpret_cast<std::uint32_t&>(p->height));
        p->vendor = e.vendor;
        p->decoderVersion = e.decoderVersion;
        p->h263Level = e.h263Level;
        p->h263Profile = e.h263Profile;
        break;
    case EntryClass::QTVideo:
        GetDimensions(reinterpret_cast<std::uint32_t&>(p->width), reinterpret_cast<std::uint32_t&>(p->height));
        break;
    case EntryClass::Mpeg:
        if (!takeDescriptor())
            return nullptr;
        break;
    case EntryClass::Hint:
        if (const std::optional<HintEntry> hint = GetHintEntry(data_.entries, 0)) {
            p->hintType = hint->type;
            p->data.assign(hint->data.begin(), hint->data.end());
        }
        p->maximumBitrate = std::int32_t(data_.hintMaxBitrate);
        p->averageBitrate = std::int32_t(data_.hintAvgBitrate);
        p->maximumPduSize = data_.hintMaxPdu;
        p->averagePduSize = data_.hintAvgPdu;
        break;
    case EntryClass::Href:
        p->data = e.data;
        break;
    }
    description_ = std::move(p);
    return description_.get();
}

ISOTrackReader* ISOTrackImpl::GetReader()
{
    if (mode_ > kISOReadPaged || !source_)
        return nullptr;
    readers_.push_back(
        std::make_unique<ISOTrackReaderImpl>(data_, *source_, mediator_.trackFragments(), mediator_.trackExtends()));
    return readers_.back().get();
}

std::unique_ptr<ISOBoxNode> ISOTrackImpl::GetBoxTree()
{
    return makeBoxTreeView(&trak_);
}

std::int32_t ISOTrackImpl::GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                                       std::uint32_t type)
{
    if (!data_.userData || !buffer)
        return 0;
    length = 0;
    for (std::size_t i = 0; i < data_.userData->entries.size(); ++i) {
        const UserDataEntry& entry = data_.userData->entries[i];
        if (entry.type != type)
            continue;
        if (userDataRead_[i])
            continue; // read out once already
        if (entry.payload.size() > capacity)
            return 0;
        std::copy(entry.payload.begin(), entry.payload.end(), buffer);
        length = std::uint32_t(entry.payload.size());
        userDataRead_[i] = true;
    }
    return 1;
}

std::int32_t ISOTrackImpl::GetUserDataList(std::vector<ISOUserDataEntry>& list)
{
    if (!data_.userData)
        return 0;
    list.clear();
    for (const UserDataEntry& entry : data_.userData->entries)
        list.push_back({std::uint32_t(entry.payload.size()), entry.type});
    return std::int32_t(list.size());
}

std::int32_t ISOTrackImpl::GetProtectionScheme()
{
    if (omadcf_)
        return omadcf_->GetDRMType();
    if (ismacryp_)
        return ismacryp_->GetDRMType();
    if (!data_.entries.empty() && data_.entries.front().sinf)
        return data_.entries.front().sinf->drmType;
    return 0;
}

DRMInterfaceOMAPDCF* ISOTrackImpl::GetOMADCFInterface()
{
    if (!omadcf_ && mode_ <= kISOReadPaged && !data_.entries.empty() && data_.entries.front().sinf &&
        data_.entries.front().sinf->drmType == kDRMOMAPDCF) {
        omadcf_ = std::make_unique<DRMInterfaceOMAPDCFImpl>();
        omadcf_->attach(&*data_.entries.front().sinf);
    }
    return omadcf_ && omadcf_->GetDRMType() == kDRMOMAPDCF ? omadcf_.get() : nullptr;
}

DRMInterfaceISMACryp* ISOTrackImpl::GetISMACrypInterface()
{
    if (!ismacryp_ && mode_ <= kISOReadPaged && !data_.entries.empty() && data_.entries.front().sinf &&
        data_.entries.front().sinf->drmType == kDRMISMACryp) {
        ismacryp_ = std::make_unique<DRMInterfaceISMACrypImpl>();
        ismacryp_->attach(&*data_.entries.front().sinf);
    }
    return ismacryp_ && ismacryp_->GetDRMType() == kDRMISMACryp ? ismacryp_.get() : nullptr;
}

ISOTrackWriter* ISOTrackImpl::GetWriter()
{
    return mode_ >= kISOWriteSpooled ? writer_.get() : nullptr;
}

void ISOTrackImpl::SetMediaType(std::int32_t type, std::int32_t scheme)
{
    if (protected_)
        return;
    typeCode_ = type;
    if (std::find(std::begin(kProtectedTypes), std::end(kProtectedTypes), type) != std::end(kProtectedTypes)) {
        if (scheme == kDRMISMACryp) {
            ismacryp_ = std::make_unique<DRMInterfaceISMACrypImpl>();
            omadcf_.reset();
            protected_ = true;
            scheme_ = scheme;
        } else if (scheme == kDRMOMAPDCF) {
            omadcf_ = std::make_unique<DRMInterfaceOMAPDCFImpl>();
            ismacryp_.reset();
            protected_ = true;
            scheme_ = scheme;
        }
    }
    const int trackType = trackTypeOf(type);
    if (trackType == 0)
        return; // an unknown type code: the handler and media header stay
    for (const HandlerCode& row : kHandlerCodes)
        if (row.trackType == trackType) {
            data_.handlerType = row.handler;
            if (data_.mediaHeaderType == 0)
                data_.mediaHeaderType = row.mediaHeader;
        }
}

void ISOTrackImpl::AddSampleDescription(const ISOSampleDescriptionParams* params)
{
    if (!params)
        return;
    const EntryKind* kind = entryKind(params->type);
    if (kind) {
        auto copy = std::make_unique<ISOSampleDescriptionParams>(*params);
        if (protected_) {
            if (const EntryKind* plain = entryKind(copy->type); plain && plain->protectedType)
                copy->type = plain->protectedType;
        }
        if (trackTypeOf(copy->type) == 3 && copy->type < 200)
            data_.timeScale = std::uint32_t(copy->sampleRate);
        data_.dataReference.SetEntries(1, std::nullopt, 1); // the media data is in this file
        const std::size_t before = data_.entries.size();
        description_ = std::move(copy);
        const std::int32_t index = mediator_.Notify(trak_, kEventSampleDescription);
        if (description_->type == 900)
            mediator_.Notify(trak_, kEventHintDescription);
        if (data_.entries.size() > before) {
            SampleEntry& entry = data_.entries[std::size_t(index - 1)];
            if (entry.sinf) {
                entry.sinf->drmType = scheme_;
                // The protection interfaces describe the newest protected entry.
                if (ismacryp_)
                    ismacryp_->attach(&*entry.sinf);
                if (omadcf_)
                    omadcf_->attach(&*entry.sinf);
            }
        }
    }
    if (params->type && !protected_)
        SetMediaType(params->type, 0);
}

void ISOTrackImpl::SetDimensions(std::uint32_t width, std::uint32_t height)
{
    data_.width = width << 16;
    data_.height = height << 16;
}

void ISOTrackImpl::AddTrackReference(const std::vector<std::uint32_t>& ids, std::int32_t type)
{
    if (ids.empty())
        return;
    if (!data_.referenceType) {
        std::uint32_t box = referenceBoxType(type);
        if (type == 0 && typeCode_ == 300)
            box = fourcc("mpod");
        data_.referenceType = box;
    }
    if (*data_.referenceType)
        data_.referenceIds.insert(data_.referenceIds.end(), ids.begin(), ids.end());
}

bool ISOTrackImpl::AddEdit(std::uint64_t segmentDuration, std::int64_t mediaTime, std::int16_t rateInteger,
                           std::int16_t rateFraction)
{
    data_.hasEditList = true;
    data_.edits.push_back({segmentDuration, mediaTime, rateInteger, rateFraction});
    return true;
}

bool ISOTrackImpl::AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type)
{
    if (!data_.userData)
        data_.userData.emplace();
    UserDataEntry entry;
    entry.type = type;
    if (data && length)
        entry.payload.assign(data, data + length);
    data_.userData->entries.push_back(std::move(entry));
    userDataRead_.push_back(false);
    return true;
}
