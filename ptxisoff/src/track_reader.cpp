#include "track_reader.h"

#include <algorithm>

namespace {

/// Index of the run holding item n, given the first items of the runs; -1 before the first.
std::ptrdiff_t runOf(const std::vector<std::uint64_t>& firsts, std::uint64_t n)
{
    const auto it = std::upper_bound(firsts.begin(), firsts.end(), n);
    return std::ptrdiff_t(it - firsts.begin()) - 1;
}

} // namespace

void prepareLookups(TrackData& t)
{
    t.sttsFirstSample.clear();
    std::uint64_t total = 0;
    for (const TimeRun& run : t.stts) {
        t.sttsFirstSample.push_back(total);
        total += run.count;
    }
    t.cttsFirstSample.clear();
    total = 0;
    for (const TimeRun& run : t.ctts) {
        t.cttsFirstSample.push_back(total);
        total += run.count;
    }
    // Sample-to-chunk runs: the chunks of a run reach up to the next run's first chunk, the last
    // run's up to the last chunk of the chunk-offset table.
    t.stscFirstSample.clear();
    total = 0;
    const std::uint64_t chunks = t.chunkOffsets.count;
    for (std::size_t i = 0; i < t.stsc.size(); ++i) {
        t.stscFirstSample.push_back(total);
        const std::uint64_t first = t.stsc[i].firstChunk;
        const std::uint64_t next = i + 1 < t.stsc.size() ? t.stsc[i + 1].firstChunk : chunks + 1;
        if (next > first)
            total += (next - first) * t.stsc[i].samplesPerChunk;
    }
    t.stscFirstSample.push_back(total); // end of the last run
}

std::uint32_t sampleDelta(const TrackData& t, std::uint32_t n)
{
    if (t.stts.empty())
        return 0;
    const std::ptrdiff_t run = runOf(t.sttsFirstSample, n);
    return t.stts[std::size_t(std::max<std::ptrdiff_t>(run, 0))].value;
}

std::uint32_t compositionOffset(TrackData& t, std::uint32_t n)
{
    if (t.compositionOffsets.paged())
        return t.compositionOffsets.offsetOf(n);
    if (t.ctts.empty())
        return 0;
    const std::ptrdiff_t run = runOf(t.cttsFirstSample, n);
    if (run < 0 || std::size_t(run) >= t.ctts.size() ||
        n >= t.cttsFirstSample[std::size_t(run)] + t.ctts[std::size_t(run)].count)
        return 0;
    return t.ctts[std::size_t(run)].value;
}

ISOTrackReaderImpl::ISOTrackReaderImpl(TrackData& track, SourceStream& source,
                                       std::vector<const CISOTrackFragment*> fragments, const CISOTrackExtends* trex)
    : track_(track), source_(source), fragments_(std::move(fragments)), trex_(trex)
{
    if (!track_.entries.empty())
        bytesPerFrame_ = track_.entries.front().GetBytesPerFrame();
    for (const CISOTrackFragment* fragment : fragments_)
        for (const CISOTrackFragmentRun& run : fragment->runs) {
            runs_.push_back({fragmentSamples_, fragment, &run});
            fragmentSamples_ += run.sampleCount;
        }
    chunkBuffer_.reserve(4000);
}

std::uint32_t ISOTrackReaderImpl::sampleSize(std::uint32_t n)
{
    // A constant size of 1 counts QuickTime frames; other constant sizes count bytes (the bytes of
    // one frame, as in the version 1 sound descriptions that ffmpeg writes).
    if (track_.constantSize)
        return track_.constantSize == 1 ? bytesPerFrame_ : track_.constantSize;
    return framesToBytes(track_.sizes.at(n));
}

std::uint32_t ISOTrackReaderImpl::framesToBytes(std::uint32_t size) const
{
    return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(size) * bytesPerFrame_, 0xFFFFFFFFu));
}

bool ISOTrackReaderImpl::locate(std::uint32_t n, SampleLocation& loc)
{
    if (n >= track_.sampleCount)
        return false;
    if (haveLast_ && n == lastSample_) {
        loc = last_;
        return true;
    }
    if (haveLast_ && n == lastSample_ + 1) {
        // The next sample of the same chunk follows the last one.
        const std::ptrdiff_t run = runOf(track_.stscFirstSample, n);
        if (run >= 0 && std::size_t(run) < track_.stsc.size()) {
            const std::uint32_t perChunk = track_.stsc[std::size_t(run)].samplesPerChunk;
            if (perChunk && last_.indexInChunk + 1 < perChunk &&
                (n - track_.stscFirstSample[std::size_t(run)]) % perChunk != 0) {
                loc.chunk = last_.chunk;
                loc.indexInChunk = last_.indexInChunk + 1;
                loc.position = last_.position + last_.size;
                loc.size = sampleSize(n);
                last_ = loc;
                lastSample_ = n;
                return true;
            }
        }
    }
    const std::ptrdiff_t run = runOf(track_.stscFirstSample, n);
    if (run < 0 || std::size_t(run) >= track_.stsc.size())
        return false;
    const ChunkRun& r = track_.stsc[std::size_t(run)];
    if (r.samplesPerChunk == 0)
        return false;
    const std::uint64_t within = n - track_.stscFirstSample[std::size_t(run)];
    const std::uint64_t chunk = r.firstChunk + within / r.samplesPerChunk;
    if (chunk == 0 || chunk > track_.chunkOffsets.count)
        return false;
    loc.chunk = std::uint32_t(chunk);
    loc.indexInChunk = std::uint32_t(within % r.samplesPerChunk);
    std::uint64_t position = track_.chunkOffsets.at(loc.chunk - 1);
    if (track_.constantSize)
        position += std::uint64_t(loc.indexInChunk) * sampleSize(n);
    else
        for (std::uint32_t k = n - loc.indexInChunk; k < n; ++k)
            position += sampleSize(k);
    loc.position = position;
    loc.size = sampleSize(n);
    last_ = loc;
    lastSample_ = n;
    haveLast_ = true;
    return true;
}

bool ISOTrackReaderImpl::chunkSamples(std::uint32_t chunk, std::uint32_t& first, std::uint32_t& count)
{
    if (chunk == 0 || chunk > track_.chunkOffsets.count)
        return false;
    for (std::size_t i = track_.stsc.size(); i-- > 0;) {
        const ChunkRun& r = track_.stsc[i];
        if (r.firstChunk <= chunk) {
            const std::uint64_t sample =
                track_.stscFirstSample[i] + std::uint64_t(chunk - r.firstChunk) * r.samplesPerChunk;
            if (sample > 0xFFFFFFFFu)
                return false;
            first = std::uint32_t(sample);
            count = r.samplesPerChunk;
            return true;
        }
    }
    return false;
}

bool ISOTrackReaderImpl::chunkExtent(std::uint32_t chunk, std::uint32_t& first, std::uint32_t& count,
                                     std::uint64_t& offset, std::uint32_t& bytes)
{
    if (!chunkSamples(chunk, first, count))
        return false;
    offset = track_.chunkOffsets.at(chunk - 1);
    const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t(first) + count, track_.sampleCount);
    count = last > first ? std::uint32_t(last - first) : 0;
    std::uint64_t size = 0;
    std::uint64_t end = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t s = sampleSize(first + k);
        size += s;
        if (s)
            end = size;
    }
    while (count && sampleSize(first + count - 1) == 0)
        --count;
    if (end > 0xFFFFFFFFu)
        return false;
    bytes = std::uint32_t(end);
    return true;
}

bool ISOTrackReaderImpl::loadChunk(std::uint32_t chunk)
{
    chunkHeld_ = false;
    std::uint32_t first = 0, count = 0, bytes = 0;
    std::uint64_t offset = 0;
    if (!chunkExtent(chunk, first, count, offset, bytes))
        return false;
    if (offset > source_.size() || bytes > source_.size() - offset)
        return false; // the tables claim data that the file does not hold
    chunkBuffer_.resize(bytes);
    if (source_.readDirect(offset, chunkBuffer_.data(), bytes) != bytes)
        return false;
    chunkOffset_ = offset;
    chunkHeld_ = true;
    heldChunk_ = chunk;
    information_.chunkNumber = chunk;
    information_.chunkSize = bytes;
    information_.firstSample = first;
    information_.sampleCount = count;
    information_.remainingSamples = count;
    information_.bufferCapacity = std::uint32_t(chunkBuffer_.size());
    information_.buffer = chunkBuffer_.data();
    return true;
}

std::int32_t ISOTrackReaderImpl::readBytes(std::uint64_t position, std::uint32_t size, std::uint8_t* buffer,
                                           std::uint32_t capacity)
{
    if (!buffer)
        return 0;
    if (size > capacity)
        return -3;
    if (size > 0x7FFFFFFF)
        return -1;
    const std::int64_t got = source_.readDirect(position, buffer, size);
    return got < 0 ? -1 : std::int32_t(got);
}

std::int32_t ISOTrackReaderImpl::readTableSample(std::uint32_t n, std::uint8_t* buffer, std::uint32_t capacity,
                                                 std::uint64_t* position, bool reportPositionInChunkMode)
{
    SampleLocation loc;
    if (!locate(n, loc))
        return -1;
    information_.chunkNumber = loc.chunk;
    if (!chunkMode_) {
        if (position)
            *position = loc.position;
        return readBytes(loc.position, loc.size, buffer, capacity);
    }
    if (!chunkHeld_ || heldChunk_ != loc.chunk) {
        if (!loadChunk(loc.chunk))
            return -1;
    }
    information_.chunkNumber = loc.chunk;
    if (n < information_.firstSample || n >= information_.firstSample + information_.sampleCount)
        return -1;
    if (position && reportPositionInChunkMode)
        *position = loc.position;
    information_.remainingSamples = information_.firstSample + information_.sampleCount - n - 1;
    const std::uint64_t at = loc.position - chunkOffset_;
    if (at + loc.size > chunkBuffer_.size())
        return -1;
    if (buffer) {
        if (loc.size > capacity)
            return -3;
        std::copy_n(chunkBuffer_.data() + at, loc.size, buffer);
    }
    return std::int32_t(loc.size);
}

std::uint32_t ISOTrackReaderImpl::fragmentDefaultSize(const CISOTrackFragment& f) const
{
    if (f.header().GetFlags() & 0x000010)
        return f.header().defaultSize;
    return trex_ ? trex_->size : 0;
}

std::uint32_t ISOTrackReaderImpl::fragmentDefaultDuration(const CISOTrackFragment& f) const
{
    if (f.header().GetFlags() & 0x000008)
        return f.header().defaultDuration;
    return trex_ ? trex_->duration : 0;
}

std::int32_t ISOTrackReaderImpl::ReadSample(std::uint32_t index, std::uint32_t& duration,
                                            std::uint32_t& compositionOffsetOut, std::uint32_t& size,
                                            std::uint8_t& sync, std::uint8_t* buffer, std::uint32_t capacity,
                                            std::uint64_t* position)
{
    const std::uint32_t n = index == kCurrentSample ? current_ : index;
    if (n < track_.sampleCount) {
        SampleLocation loc;
        if (!locate(n, loc))
            return -1;
        const std::int32_t result = readTableSample(n, buffer, capacity, position, true);
        sync = track_.hasStss && IsSyncSample(n + 1) ? 1 : 0;
        compositionOffsetOut = compositionOffset(track_, n);
        duration = sampleDelta(track_, n);
        size = loc.size;
        current_ = n + 1;
        return result;
    }
    const std::uint64_t k = std::uint64_t(n) - track_.sampleCount;
    if (k >= fragmentSamples_)
        return -2;
    const auto it = std::upper_bound(runs_.begin(), runs_.end(), k,
                                     [](std::uint64_t value, const FragmentRun& r) { return value < r.firstSample; });
    const FragmentRun& fr = *(it - 1);
    const std::uint32_t i = std::uint32_t(k - fr.firstSample);
    const CISOTrackFragmentRun& run = *fr.run;
    std::uint64_t at = run.dataStart;
    if (run.GetFlags() & 0x000200) {
        // Reading in order, a sample follows the one before it; otherwise walk the run.
        if (lastRun_ == &run && lastRunIndex_ + 1 == i) {
            at = lastRunPosition_ + run.sizes[lastRunIndex_];
        } else {
            for (std::uint32_t j = 0; j < i; ++j)
                at += run.sizes[j];
        }
        lastRun_ = &run;
        lastRunIndex_ = i;
        lastRunPosition_ = at;
        size = run.sizes[i];
    } else {
        const std::uint32_t defaultSize = fragmentDefaultSize(*fr.fragment);
        at += std::uint64_t(i) * defaultSize;
        size = defaultSize;
    }
    duration = (run.GetFlags() & 0x000100) ? run.durations[i] : fragmentDefaultDuration(*fr.fragment);
    if (position)
        *position = at;
    current_ = n + 1;
    return readBytes(at, size, buffer, capacity);
}

std::int32_t ISOTrackReaderImpl::ReadNextSample(std::uint8_t* buffer, std::uint32_t capacity, std::uint64_t* position)
{
    const std::uint32_t n = current_;
    if (n >= track_.sampleCount)
        return -1;
    const std::int32_t result = readTableSample(n, buffer, capacity, position, false);
    current_ = n + 1;
    return result;
}

std::int32_t ISOTrackReaderImpl::SetChunkMode(bool on)
{
    chunkMode_ = on;
    information_.chunkMode = on;
    if (!on) {
        chunkBuffer_.clear();
        chunkBuffer_.shrink_to_fit();
        chunkHeld_ = false;
        information_.bufferCapacity = 0;
        information_.buffer = nullptr;
    }
    return 1;
}

std::unique_ptr<ISOChunkInformation> ISOTrackReaderImpl::CreateChunkInformation(std::uint32_t chunk)
{
    auto info = std::make_unique<CISOChunkInformationWriter>();
    info->chunkNumber = chunk;
    std::uint32_t first = 0, count = 0, bytes = 0;
    std::uint64_t offset = 0;
    if (chunkExtent(chunk, first, count, offset, bytes)) {
        info->firstSample = first;
        info->sampleCount = count;
        info->chunkSize = bytes;
    }
    if (chunkHeld_ && heldChunk_ == chunk) {
        info->remainingSamples = information_.remainingSamples;
        info->bufferCapacity = information_.bufferCapacity;
    }
    return info;
}

std::uint64_t ISOTrackReaderImpl::SeekChunk(std::uint32_t& sampleIndex, std::uint32_t& chunk, std::uint32_t percentage,
                                            bool backwards)
{
    const std::uint32_t count = track_.sampleCount;
    if (count == 0)
        return 0;
    SampleLocation loc;
    if (percentage) {
        const std::uint64_t step = std::uint64_t(percentage) * count / 100;
        std::uint64_t target = backwards ? (step > sampleIndex ? 0 : sampleIndex - step) : sampleIndex + step;
        target = std::min<std::uint64_t>(target, count - 1);
        if (!locate(std::uint32_t(target), loc))
            return 0;
        chunk = loc.chunk;
    } else {
        if (!locate(std::min(sampleIndex, count - 1), loc))
            return 0;
        chunk = backwards ? std::max<std::uint32_t>(loc.chunk, 2) - 1
                          : std::min<std::uint32_t>(loc.chunk + 1, track_.chunkOffsets.count);
    }
    std::uint32_t first = 0, samples = 0;
    sampleIndex = chunkSamples(chunk, first, samples) ? first : 0;
    return chunk >= 1 && chunk <= track_.chunkOffsets.count ? track_.chunkOffsets.at(chunk - 1) : 0;
}

bool ISOTrackReaderImpl::HasSyncSamples()
{
    return track_.hasStss && track_.syncSamples.count > 0;
}

bool ISOTrackReaderImpl::IsSyncSample(std::uint32_t sampleNumber)
{
    if (!track_.hasStss)
        return false;
    std::uint32_t low = 0, high = track_.syncSamples.count;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const std::uint32_t value = track_.syncSamples.at(mid);
        if (value == sampleNumber)
            return true;
        if (value < sampleNumber)
            low = mid + 1;
        else
            high = mid;
    }
    return false;
}

std::uint32_t ISOTrackReaderImpl::GetMaxSampleSize()
{
    std::uint32_t largest = track_.constantSize ? sampleSize(0) : framesToBytes(track_.maxSampleSize);
    for (const CISOTrackFragment* fragment : fragments_) {
        for (const CISOTrackFragmentRun& run : fragment->runs) {
            if (run.GetFlags() & 0x000200) {
                for (std::uint32_t s : run.sizes)
                    largest = std::max(largest, s);
            } else if (run.sampleCount) {
                largest = std::max(largest, fragmentDefaultSize(*fragment));
            }
        }
    }
    return largest;
}

std::uint32_t ISOTrackReaderImpl::GetSampleCount()
{
    const std::uint64_t total = std::uint64_t(track_.sampleCount) + fragmentSamples_;
    return std::uint32_t(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}
