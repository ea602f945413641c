#include "movie.h"

#include <algorithm>
#include <ctime>

#include "box_types.h"
#include "fragment_dump.h"
#include "od_commands.h"

namespace {

constexpr std::uint32_t kMovieTimeScale = 600;
constexpr std::uint32_t kSpoolBlock = 32768;
constexpr std::uint64_t k32BitMax = 0xFFFFFFFFu;

/// Header size of an "mdat" holding data bytes: 8, or 16 with a 64-bit size.
std::uint64_t mediaHeaderSize(std::uint64_t data)
{
    return data + 8 > k32BitMax ? 16 : 8;
}

void writeMediaHeaderBytes(BoxWriter& out, std::uint64_t data)
{
    if (mediaHeaderSize(data) == 16) {
        out.u32(1);
        out.u32(fourcc("mdat"));
        out.u64(data + 16);
    } else {
        out.u32(std::uint32_t(data + 8));
        out.u32(fourcc("mdat"));
    }
}

} // namespace

std::uint32_t isoTimeNow()
{
    // Seconds from 1904-01-01 to 1970-01-01.
    constexpr std::uint64_t kEpochOffset = 2082844800;
    return std::uint32_t(std::uint64_t(std::time(nullptr)) + kEpochOffset);
}

ISOMovieImpl::ISOMovieImpl(ISOGenericStream& stream, int mode) : stream_(stream), mode_(mode), mediator_(*this) {}

ISOMovieImpl::~ISOMovieImpl() = default;

bool ISOMovieImpl::open(const std::vector<std::uint32_t>* brands)
{
    if (!writing()) {
        source_ = std::make_unique<SourceStream>(stream_);
        if (!parseFile(*source_, mediator_, mode_ == kISOReadPaged ? 1 : 2, file_))
            return false;
        if (CISOUserDataBox* udta = movie().userData())
            userDataRead_.assign(udta->entries.size(), false);
        return true;
    }
    CISOFile& ftyp = file_.fileType;
    if (brands)
        ftyp.compatibleBrands.insert(ftyp.compatibleBrands.end(), brands->begin(), brands->end());
    CISOMovie& moov = file_.movies.emplace_back(&mediator_);
    moov.announce();
    CISOMovieHeader& mvhd = moov.header();
    mvhd.creationTime = mvhd.modificationTime = isoTimeNow();
    mvhd.timeScale = kMovieTimeScale;
    if (mode_ == kISOWriteFragmented)
        moov.addMovieExtends();
    if (mode_ == kISOWriteDirect) {
        BoxWriter out;
        ftyp.Write(out);
        file_.placeholders.emplace_back().Write(out);
        out.u32(0);
        out.u32(fourcc("mdat"));
        emit(out.data());
        media_ = std::make_unique<MediaData>(stream_, writePosition_);
    } else {
        media_ = std::make_unique<MediaData>();
    }
    return true;
}

void ISOMovieImpl::dumpFragments(std::ostream& out)
{
    if (const CISOMovieExtends* mvex = movie().movieExtends())
        for (const CISOTrackExtends& trex : mvex->trackExtends())
            dumpTrackExtends(out, trex);
    for (const CISOMovieFragment& moof : file_.fragments)
        dumpMovieFragment(out, moof);
}

void ISOMovieImpl::movieBoxMet()
{
    // The tracks of an earlier movie box stay until release, but no longer count.
    for (auto& track : tracks_)
        retiredTracks_.push_back(std::move(track));
    tracks_.clear();
}

ISOTrackImpl& ISOMovieImpl::trackMet(CISOTrack& trak)
{
    tracks_.push_back(std::make_unique<ISOTrackImpl>(mode_, source_.get(), trak));
    return *tracks_.back();
}

void ISOMovieImpl::emit(const std::vector<std::uint8_t>& bytes)
{
    if (!writeToStream(stream_, bytes))
        ISO_THROW(kISOWriteMismatch);
    writePosition_ += bytes.size();
}

ISOTrack* ISOMovieImpl::GetTrack(std::uint32_t index)
{
    return index < tracks_.size() ? tracks_[index].get() : nullptr;
}

ISOTrackImpl* ISOMovieImpl::trackById(std::uint32_t id)
{
    for (const auto& track : tracks_)
        if (track->GetTrackID() == id)
            return track.get();
    return nullptr;
}

bool ISOMovieImpl::GetProfileLevels(std::uint8_t& od, std::uint8_t& scene, std::uint8_t& audio, std::uint8_t& visual,
                                    std::uint8_t& graphics)
{
    const CISOObjectDescriptorAtom* iods = movie().objectDescriptor();
    if (!iods || !iods->descriptor)
        return false;
    const auto& levels = iods->descriptor->profileLevels;
    od = levels[0];
    scene = levels[1];
    audio = levels[2];
    visual = levels[3];
    graphics = levels[4];
    return true;
}

std::int32_t ISOMovieImpl::trackIdOfType(std::int32_t type)
{
    const CISOObjectDescriptorAtom* iods = movie().objectDescriptor();
    if (!iods)
        return -1;
    try {
        for (std::uint32_t id : iods->GetTrackIDs())
            if (ISOTrackImpl* track = trackById(id); track && track->GetSampleDescriptionType() == type)
                return std::int32_t(id);
    } catch (const CISOException&) {
    }
    return -1;
}

std::int32_t ISOMovieImpl::GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                                       std::uint32_t type)
{
    CISOUserDataBox* udta = movie().userData();
    if (!udta || !buffer)
        return 0;
    length = 0;
    for (std::size_t i = 0; i < udta->entries.size(); ++i) {
        const UserDataEntry& entry = udta->entries[i];
        if (entry.type != type || (i < userDataRead_.size() && userDataRead_[i]))
            continue;
        if (entry.payload.size() > capacity)
            return 0;
        std::copy(entry.payload.begin(), entry.payload.end(), buffer);
        length = std::uint32_t(entry.payload.size());
        if (i < userDataRead_.size())
            userDataRead_[i] = true;
    }
    return 1;
}

std::int32_t ISOMovieImpl::GetUserDataList(std::vector<ISOUserDataEntry>& list)
{
    CISOUserDataBox* udta = movie().userData();
    if (!udta)
        return 0;
    list.clear();
    for (const UserDataEntry& entry : udta->entries)
        list.push_back({std::uint32_t(entry.payload.size() + 8), entry.type});
    return std::int32_t(list.size());
}

const std::uint8_t* ISOMovieImpl::GetCopyright(std::uint32_t& length)
{
    length = 0;
    CISOUserDataBox* udta = movie().userData();
    const CISOCopyRightBox* cprt = udta ? udta->copyright() : nullptr;
    if (!cprt || copyrightRead_ || cprt->notice.empty())
        return nullptr;
    copyrightRead_ = true;
    copyrightOut_ = cprt->notice;
    length = std::uint32_t(copyrightOut_.size());
    return copyrightOut_.data();
}

void ISOMovieImpl::GetXML(const char*& text, std::uint32_t& length)
{
    const CISOxmlBox* xml = mediator_.xml();
    if (!xml || !xml->text)
        return;
    text = xml->text->data();
    length = std::uint32_t(xml->text->size() - 1);
}

std::unique_ptr<ISOBoxNode> ISOMovieImpl::GetBoxTree()
{
    return makeBoxTreeView(writing() ? nullptr : &file_.root);
}

bool ISOMovieImpl::GetTrackSequence(std::vector<std::uint32_t>& indices, std::int32_t type)
{
    struct Placed {
        std::uint32_t index;
        std::uint64_t start;
    };
    std::vector<Placed> order;
    for (std::uint32_t i = 0; i < tracks_.size(); ++i) {
        ISOTrackImpl& track = *tracks_[i];
        if (track.GetSampleDescriptionType() != type)
            continue;
        const TrackData& d = track.data();
        if (d.edits.size() == 2) {
            const std::uint64_t start = d.edits[0].segmentDuration;
            const auto at = std::find_if(order.begin(), order.end(), [&](const Placed& p) { return p.start > start; });
            order.insert(at, {i, start});
        } else {
            order.push_back({i, 0});
        }
    }
    indices.clear();
    for (const Placed& p : order)
        indices.push_back(p.index);
    return true;
}

ISOTrack* ISOMovieImpl::AddTrack(std::uint32_t id)
{
    try {
        if (!writing() || finished_ || tablesCompleted_)
            return nullptr;
        if (id == 0) {
            id = 1;
            for (const auto& track : tracks_)
                id = std::max(id, track->GetTrackID() + 1);
        }
        if (trackById(id))
            ISO_THROW(kISODuplicateTrack);
        CISOTrack& trak = movie().addTrack();
        TrackData& data = trak.data;
        data.trackId = id;
        data.creationTime = data.modificationTime = isoTimeNow();
        data.mediaCreationTime = data.mediaModificationTime = data.creationTime;
        data.handlerType = fourcc("soun");
        auto track = std::make_unique<ISOTrackImpl>(mode_, nullptr, trak);
        track->writer()->setMediaData(media_.get());
        if (CISOMovieExtends* mvex = movie().movieExtends())
            mvex->addTrackExtends(id);
        mediator_.addTrack(*track);
        tracks_.push_back(std::move(track));
        return tracks_.back().get();
    } catch (const CISOException&) {
        return nullptr;
    }
}

std::int32_t ISOMovieImpl::Finish()
{
    try {
        finish();
        return 0;
    } catch (const CISOException&) {
        return -1;
    }
}

void ISOMovieImpl::finish()
{
    if (!writing() || finished_)
        ISO_THROW(kISOUnsupported);
    // The tables are completed once; a Finish that could not write (a full disk) writes the same boxes
    // again at the same place when it is called again.
    if (!tablesCompleted_)
        completeTables();
    if (mode_ == kISOWriteDirect)
        writeDirectEnd();
    else
        writeSpooledFile();
    finished_ = true;
    if (mode_ == kISOWriteFragmented)
        for (const auto& track : tracks_)
            track->writer()->setHeaderWritten();
}

void ISOMovieImpl::completeTables()
{
    CISOMovie& moov = movie();
    if (hasPendingCopyright_) {
        CISOUserDataBox& udta = moov.userData() ? *moov.userData() : moov.addUserData();
        CISOCopyRightBox& cprt = udta.copyright() ? *udta.copyright() : udta.addCopyright();
        cprt.notice = pendingCopyright_;
    }
    CISOMovieHeader& mvhd = moov.header();
    mvhd.timeScale = kMovieTimeScale;
    for (const auto& track : tracks_)
        track->writer()->finish();
    for (const std::vector<std::uint32_t>& sequence : sequences_) {
        std::uint64_t start = 0;
        for (std::size_t k = 0; k < sequence.size(); ++k) {
            ISOTrackImpl& track = *tracks_[sequence[k]];
            const TrackData& d = track.data();
            const std::uint64_t duration =
                d.timeScale ? scaleDuration(d.mediaDuration, kMovieTimeScale, d.timeScale) : 0;
            if (k > 0)
                track.AddEdit(start, -1, 1, 0);
            track.AddEdit(duration, 0, 1, 0);
            start += duration;
        }
    }
    for (const auto& track : tracks_)
        track->writer()->complete(0, kMovieTimeScale);
    if (mode_ == kISOWriteFragmented) {
        fragmentDurations_.assign(tracks_.size(), 0);
        setFragmentedDurations(fragmentDurations_);
    } else {
        mvhd.duration = 0;
        for (const auto& track : tracks_)
            mvhd.duration = std::max(mvhd.duration, track->data().trackDuration);
    }
    if (mode_ != kISOWriteDirect) {
        // The data follows "ftyp", "moov", "free" and the "mdat" header.
        const std::uint64_t dataSize = media_->spool()->size();
        const bool withData = mode_ != kISOWriteFragmented || dataSize > 0;
        headerSize_ = headerSize();
        const std::uint64_t base = headerSize_ + (withData ? mediaHeaderSize(dataSize) : 0);
        for (const auto& track : tracks_)
            for (std::uint64_t& offset : track->data().chunkOffsets.values)
                offset += base;
    }
    finishStart_ = mode_ == kISOWriteDirect ? media_->position() : writePosition_;
    tablesCompleted_ = true;
}

std::uint64_t ISOMovieImpl::headerSize()
{
    CISOFreeSpaceBox* free = file_.freeSpace.empty() ? nullptr : &file_.freeSpace.back();
    return file_.fileType.Size() + movie().Size() + (free ? free->Size() : 0);
}

void ISOMovieImpl::seekForRetry()
{
    if (finishTried_) {
        writePosition_ = finishStart_;
        stream_.Seek(finishStart_);
    }
    finishTried_ = true;
}

void ISOMovieImpl::writeDirectEnd()
{
    CISOMovie& moov = movie();
    CISOFreeSpaceBox* free = file_.freeSpace.empty() ? nullptr : &file_.freeSpace.back();
    BoxWriter header;
    moov.Write(header);
    if (free)
        free->Write(header);
    const std::uint64_t dataEnd = finishStart_;
    seekForRetry();
    writePosition_ = dataEnd;
    emit(header.data());
    const std::uint64_t end = writePosition_;
    // The "mdat" header follows "ftyp", whose size grows with its brands, and "wide"; from
    // 4 GiB on, "wide" becomes part of a 16-byte header.
    const std::uint64_t fileTypeSize = file_.fileType.Size();
    std::uint64_t at = fileTypeSize + file_.placeholders.back().Size();
    BoxWriter patch;
    if (dataEnd < (std::uint64_t(1) << 32)) {
        patch.u32(std::uint32_t(dataEnd - at));
    } else {
        at = fileTypeSize;
        patch.u32(1);
        patch.u32(fourcc("mdat"));
        patch.u64(dataEnd - at);
    }
    if (!stream_.Seek(at) || !writeToStream(stream_, patch.data()))
        ISO_THROW(kISOWriteMismatch);
    stream_.Seek(end);
}

void ISOMovieImpl::writeSpooledFile()
{
    CISOMovie& moov = movie();
    CISOFreeSpaceBox* free = file_.freeSpace.empty() ? nullptr : &file_.freeSpace.back();
    SpoolFile& spool = *media_->spool();
    const std::uint64_t dataSize = spool.size();
    const bool withData = mode_ != kISOWriteFragmented || dataSize > 0;
    seekForRetry();
    spool.rewind();
    BoxWriter final;
    file_.fileType.Write(final);
    moov.Write(final);
    if (free)
        free->Write(final);
    if (final.size() != headerSize_)
        ISO_THROW(kISOWriteMismatch);
    if (withData)
        writeMediaHeaderBytes(final, dataSize);
    movieBoxPosition_ = writePosition_ + file_.fileType.Size();
    movieBoxSize_ = moov.Size();
    emit(final.data());
    if (withData)
        copySpool(spool);
}

void ISOMovieImpl::setFragmentedDurations(const std::vector<std::uint64_t>& fragmentDurations)
{
    // A track without edits lasts as long as its samples in "moov" and in the fragments; the
    // movie, and the "mehd" that announces the fragments, as long as its longest track.
    CISOMovie& moov = movie();
    std::uint64_t longest = 0;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackData& d = tracks_[i]->data();
        if (!d.hasEditList)
            d.trackDuration =
                d.timeScale ? scaleDuration(d.mediaDuration + fragmentDurations[i], kMovieTimeScale, d.timeScale) : 0;
        longest = std::max(longest, d.trackDuration);
    }
    moov.header().duration = longest;
    moov.movieExtends()->setFragmentDuration(longest);
}

void ISOMovieImpl::rewriteMovieBox()
{
    BoxWriter out;
    movie().Write(out);
    // Durations that outgrow 32 bits would change the size of "mvhd" or "tkhd": the box written
    // before then stays.
    if (out.size() != movieBoxSize_)
        return;
    stream_.Seek(movieBoxPosition_);
    const bool written = writeToStream(stream_, out.data());
    stream_.Seek(writePosition_);
    if (!written)
        ISO_THROW(kISOWriteMismatch);
}

void ISOMovieImpl::copySpool(SpoolFile& spool)
{
    std::vector<std::uint8_t> block(kSpoolBlock);
    for (;;) {
        const std::int64_t got = spool.read(block.data(), block.size());
        if (got < 0)
            ISO_THROW(kISOWriteMismatch);
        if (got == 0)
            break;
        if (!writeToStream(stream_, std::span(block.data(), std::size_t(got))))
            ISO_THROW(kISOWriteMismatch);
        writePosition_ += std::uint64_t(got);
    }
}

void ISOMovieImpl::CreateIOD(std::uint8_t od, std::uint8_t scene, std::uint8_t audio, std::uint8_t visual,
                             std::uint8_t graphics)
{
    if (movie().objectDescriptor())
        return;
    CISOObjectDescriptorAtom& iods = movie().addObjectDescriptor();
    iods.SetProfileLevels({od, scene, audio, visual, graphics});
    mediator_.Notify(movie(), kEventIncludeTracks);
}

void ISOMovieImpl::SetMajorBrand(std::uint32_t brand, std::uint32_t minorVersion)
{
    if (mode_ != kISOWriteSpooled)
        return;
    file_.fileType.majorBrand = brand;
    file_.fileType.minorVersion = minorVersion;
}

void ISOMovieImpl::AddCompatibleBrand(std::uint32_t brand)
{
    if (mode_ == kISOWriteSpooled)
        file_.fileType.compatibleBrands.push_back(brand);
}

void ISOMovieImpl::AddIODTrackID(std::uint32_t id)
{
    if (CISOObjectDescriptorAtom* iods = movie().objectDescriptor(); iods && iods->descriptor)
        iods->AddTrackIDs(std::span(&id, 1));
}

std::int32_t ISOMovieImpl::SetFreeSpaceData(const std::uint8_t* data, std::uint32_t length)
{
    if (!data || !length)
        return -1;
    CISOFreeSpaceBox& free = file_.freeSpace.empty() ? file_.freeSpace.emplace_back() : file_.freeSpace.back();
    free.bytes.insert(free.bytes.end(), data, data + length);
    return 0;
}

std::int32_t ISOMovieImpl::AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type)
{
    CISOUserDataBox& udta = movie().userData() ? *movie().userData() : movie().addUserData();
    UserDataEntry entry;
    entry.type = type;
    if (data && length)
        entry.payload.assign(data, data + length);
    udta.entries.push_back(std::move(entry));
    userDataRead_.push_back(false);
    return 1;
}

std::int32_t ISOMovieImpl::SetCopyrightData(const std::uint8_t* data, std::uint32_t length)
{
    if (!data || !length)
        return -1;
    hasPendingCopyright_ = true;
    pendingCopyright_.assign(data, data + length);
    return 0;
}

void ISOMovieImpl::StartFragment()
{
    // Fragments follow the file header, one at a time: a new one would take the place of the
    // media data that the header or the open fragment has still to write.
    if (mode_ != kISOWriteFragmented || !finished_ || fragment_)
        ISO_THROW(kISOAllocation);
    fragment_ = std::make_unique<CISOMovieFragment>(&mediator_);
    fragment_->setSequenceNumber(++fragmentCount_);
    media_ = std::make_unique<MediaData>();
    for (const auto& track : tracks_) {
        CISOTrackFragment& traf = fragment_->addTrackFragment(track->GetTrackID());
        track->writer()->setMediaData(media_.get());
        track->writer()->setFragment(&traf);
    }
}

std::int32_t ISOMovieImpl::WriteFragment()
{
    try {
        writeFragment();
        return 0;
    } catch (const CISOException&) {
        return -1;
    }
}

void ISOMovieImpl::writeFragment()
{
    if (!fragment_ || !finished_)
        ISO_THROW(kISONoData);
    // Until the fragment is in the stream it stays open, with its sequence number and samples, so
    // that a later call can write it again at the same place.
    for (const auto& track : tracks_)
        track->writer()->flush();
    SpoolFile& spool = *media_->spool();
    const std::uint64_t dataSize = spool.size();
    for (CISOTrackFragment& traf : fragment_->trackFragments)
        traf.header().SetFlags(traf.header().GetFlags() | kBaseDataOffsetPresent);
    const std::uint64_t start = writePosition_;
    const std::uint64_t base = start + fragment_->Size() + mediaHeaderSize(dataSize);
    for (CISOTrackFragment& traf : fragment_->trackFragments)
        traf.header().baseDataOffset = base;
    BoxWriter out;
    fragment_->Write(out);
    writeMediaHeaderBytes(out, dataSize);
    std::vector<std::uint64_t> durations = fragmentDurations_;
    for (const CISOTrackFragment& traf : fragment_->trackFragments)
        for (std::size_t i = 0; i < tracks_.size(); ++i)
            if (tracks_[i]->GetTrackID() == traf.header().trackId)
                for (const CISOTrackFragmentRun& run : traf.runs)
                    for (std::uint32_t duration : run.durations)
                        durations[i] += duration;
    try {
        stream_.Seek(start);
        spool.rewind();
        emit(out.data());
        copySpool(spool);
        setFragmentedDurations(durations);
        rewriteMovieBox();
    } catch (const CISOException&) {
        writePosition_ = start;
        setFragmentedDurations(fragmentDurations_);
        throw;
    }
    fragmentDurations_ = std::move(durations);
    fragment_.reset();
    for (const auto& track : tracks_)
        track->writer()->setFragment(nullptr);
}

bool ISOMovieImpl::AddTrackSequence(std::vector<std::uint32_t> ids)
{
    if (ids.size() < 2 || tracks_.empty())
        return false;
    std::vector<std::uint32_t> indices;
    for (std::uint32_t id : ids) {
        const auto it =
            std::find_if(tracks_.begin(), tracks_.end(), [&](const auto& track) { return track->GetTrackID() == id; });
        if (it == tracks_.end())
            return false;
        indices.push_back(std::uint32_t(it - tracks_.begin()));
    }
    sequences_.push_back(std::move(indices));
    return true;
}

std::vector<std::uint8_t> ISOMovieImpl::rewriteODAccessUnit(ISOTrack& odTrack, std::span<const std::uint8_t> unit)
{
    std::vector<std::uint32_t> references;
    std::int32_t type = 0;
    odTrack.GetTrackReference(references, type);
    std::vector<std::unique_ptr<MP4ES_DescriptorImpl>> answers;
    return RewriteODAccessUnit(unit, [&](std::uint16_t index) -> const MP4ES_Descriptor* {
        if (index == 0 || index > references.size())
            return nullptr;
        const std::uint32_t id = references[index - 1u];
        ISOTrackImpl* track = trackById(id);
        if (!track || track->data().entries.empty() || !track->data().entries.front().esds)
            return nullptr;
        CMp4ES_Descriptor& es = *track->data().entries.front().esds;
        es.esId = std::uint16_t(id);
        answers.push_back(std::make_unique<MP4ES_DescriptorImpl>(es));
        return answers.back().get();
    });
}

ISOMovie* ISOMovie_Create(ISOGenericStream* stream, std::int32_t mode, const std::vector<std::uint32_t>* brands)
{
    if (!stream || mode < kISORead || mode > kISOWriteFragmented)
        return nullptr;
    auto movie = std::make_unique<ISOMovieImpl>(*stream, mode);
    try {
        if (!movie->open(brands))
            return nullptr;
    } catch (const CISOException&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return movie.release();
}

void ISOMovie_Release(ISOMovie* movie)
{
    delete movie;
}

void ISOMovie_DumpFragments(ISOMovie* movie, std::ostream& out)
{
    if (movie)
        static_cast<ISOMovieImpl*>(movie)->dumpFragments(out);
}
