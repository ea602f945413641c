#include "track_writer.h"

#include <algorithm>

#include "od_commands.h"
#include "track.h"

ISOTrackWriterImpl::ISOTrackWriterImpl(int mode, ISOTrackImpl& track, TrackData& data)
    : mode_(mode), track_(track), data_(data)
{
}

std::int32_t ISOTrackWriterImpl::WriteSample(const std::uint8_t* data, std::uint32_t length, std::uint32_t duration,
                                             std::uint32_t compositionOffset, std::uint8_t sync,
                                             const std::uint32_t* subSampleSizes)
{
    // In mode 4, samples after the movie's header belong in a fragment.
    if (mode_ == kISOWriteFragmented && headerWritten_ && !fragment_)
        ISO_THROW(kISOAllocation);
    Pending sample{length, duration, compositionOffset, sync, {}};
    if (subSampleSizes)
        for (int i = 0; i < 31 && subSampleSizes[i]; ++i)
            sample.subSamples.push_back(subSampleSizes[i]);
    if (compositionOffset)
        composition_ = true;
    if (length && data)
        pendingBytes_.insert(pendingBytes_.end(), data, data + length);
    else if (length)
        pendingBytes_.insert(pendingBytes_.end(), length, 0);
    pending_.push_back(std::move(sample));
    ++samplesWritten_;
    if (pending_.size() >= maxSamplesPerChunk_)
        flush();
    return 1;
}

void ISOTrackWriterImpl::recordSample(const Pending& s, std::uint32_t index)
{
    data_.sizes.values.push_back(s.length);
    data_.maxSampleSize = std::max(data_.maxSampleSize, s.length);
    if (!data_.stts.empty() && data_.stts.back().value == s.duration)
        ++data_.stts.back().count;
    else
        data_.stts.push_back({1, s.duration});
    if (s.sync) {
        data_.hasStss = true;
        data_.syncSamples.values.push_back(index + 1);
    }
    if (composition_) {
        if (!data_.hasCtts) {
            // Samples before the first offset have offset 0.
            data_.hasCtts = true;
            if (index > 0)
                data_.ctts.push_back({index, 0});
        }
        if (!data_.ctts.empty() && data_.ctts.back().value == s.compositionOffset)
            ++data_.ctts.back().count;
        else
            data_.ctts.push_back({1, s.compositionOffset});
    }
    if (!s.subSamples.empty()) {
        SubSampleEntry entry{index + 1, {}};
        for (std::uint32_t size : s.subSamples)
            entry.subSamples.push_back({size, 0, 0, 0});
        data_.subSamples.push_back(std::move(entry));
    }
}

void ISOTrackWriterImpl::flush()
{
    if (pending_.empty())
        return;
    if (!media_)
        ISO_THROW(kISOAllocation);
    const std::uint64_t offset = media_->position();
    if (mode_ == kISOWriteFragmented && headerWritten_) {
        writeRun(offset);
        return;
    }
    const std::size_t written = media_->write(pendingBytes_);
    // Only the samples whose bytes are all written enter the tables.
    std::size_t complete = 0;
    std::size_t bytes = 0;
    while (complete < pending_.size() && bytes + pending_[complete].length <= written)
        bytes += pending_[complete++].length;
    if (complete > 0) {
        ++chunkCount_;
        const auto n = std::uint32_t(complete);
        data_.chunkOffsets.values.push_back(offset);
        if (data_.stsc.empty() || data_.stsc.back().samplesPerChunk != n)
            data_.stsc.push_back({chunkCount_, n, 1});
        for (std::size_t i = 0; i < complete; ++i)
            recordSample(pending_[i], samplesInTables_++);
    }
    const bool failed = complete < pending_.size();
    pending_.clear();
    pendingBytes_.clear();
    if (failed)
        ISO_THROW(kISOWriteMismatch);
}

void ISOTrackWriterImpl::writeRun(std::uint64_t offset)
{
    if (!fragment_) {
        pending_.clear();
        pendingBytes_.clear();
        ISO_THROW(kISOAllocation);
    }
    const bool offsets =
        std::any_of(pending_.begin(), pending_.end(), [](const Pending& s) { return s.compositionOffset != 0; });
    CISOTrackFragmentRun& run = fragment_->addRun(kDataOffsetPresent | kSampleDurationPresent | kSampleSizePresent |
                                                  (offsets ? kSampleCompositionOffsetPresent : 0));
    run.dataOffset = std::int32_t(std::uint32_t(offset));
    const std::size_t written = media_->write(pendingBytes_);
    std::size_t bytes = 0;
    for (const Pending& s : pending_) {
        if (bytes + s.length > written)
            break;
        bytes += s.length;
        ++run.sampleCount;
        run.durations.push_back(s.duration);
        run.sizes.push_back(s.length);
        if (offsets)
            run.compositionOffsets.push_back(s.compositionOffset);
    }
    const bool failed = run.sampleCount < pending_.size();
    ++chunkCount_;
    if (!run.sampleCount)
        fragment_->runs.pop_back();
    pending_.clear();
    pendingBytes_.clear();
    if (failed)
        ISO_THROW(kISOWriteMismatch);
}

void ISOTrackWriterImpl::finish()
{
    flush();
    data_.largeOffsets = false;
    for (std::uint64_t offset : data_.chunkOffsets.values)
        data_.largeOffsets = data_.largeOffsets || offset >= 0xA0000000u;
    data_.sizes.holdWhole();
    data_.chunkOffsets.holdWhole();
    data_.syncSamples.holdWhole();
    data_.sampleCount = data_.sizes.count;
    std::uint64_t duration = 0;
    for (const TimeRun& run : data_.stts)
        duration += std::uint64_t(run.count) * run.value;
    data_.mediaDuration = duration;
}

void ISOTrackWriterImpl::complete(std::uint64_t base, std::uint32_t movieTimeScale)
{
    std::uint64_t scaled = 0;
    if (data_.timeScale)
        scaled = scaleDuration(data_.mediaDuration, movieTimeScale, data_.timeScale);
    if (data_.hasEditList) {
        if (data_.edits.empty())
            data_.edits.push_back({scaled, 0, 1, 0});
        std::uint64_t sum = 0;
        for (const EditEntry& edit : data_.edits)
            sum += edit.segmentDuration;
        scaled = sum;
    }
    // A track without samples lasts 0, not the duration its header was made with.
    data_.trackDuration = scaled;
    for (std::uint64_t& offset : data_.chunkOffsets.values)
        offset += base;
}

std::uint32_t ISOTrackWriterImpl::SetMaxSamplesPerChunk(std::uint32_t samples)
{
    if (samples == 0)
        return 0;
    if (pending_.size() >= samples)
        flush();
    maxSamplesPerChunk_ = samples;
    return samples;
}

std::uint32_t ISOTrackWriterImpl::SetMaxChunkSize(std::uint32_t bytes)
{
    maxChunkSize_ = bytes;
    return bytes;
}

std::int32_t ISOTrackWriterImpl::GetNextChunkNumber(std::uint32_t sampleLength, bool forceNewChunk)
{
    const std::uint32_t count = std::uint32_t(pending_.size());
    if (count + 1 >= maxSamplesPerChunk_ || forceNewChunk || (count && maxChunkSize_ < sampleLength))
        return std::int32_t(chunkCount_ + 2);
    return std::int32_t(chunkCount_ + 1);
}

std::int32_t ISOTrackWriterImpl::WriteODSample(const std::vector<ISOODCommandRecord>& records, std::uint32_t duration)
{
    try {
        std::vector<std::uint32_t> references;
        std::int32_t type = 0;
        track_.GetTrackReference(references, type);
        MP4ObjectDescriptorManager manager;
        MP4ObjectDescriptorCommandList commands;
        for (const ISOODCommandRecord& record : records) {
            std::vector<std::uint16_t> indices;
            for (std::uint32_t id : record.trackIds)
                for (std::size_t i = 0; i < references.size(); ++i)
                    if (references[i] == id)
                        indices.push_back(std::uint16_t(i + 1));
            if (indices.size() != record.trackIds.size())
                ISO_THROW(kISOWriteMismatch);
            if (record.tag != kCommandObjectDescriptorUpdate && record.tag != kCommandIPMPDescriptorUpdate)
                continue;
            MP4ObjectDescriptorCommandImpl& command = commands.AddCommand(std::uint8_t(record.tag));
            if (record.tag == kCommandObjectDescriptorUpdate)
                for (std::uint16_t index : indices)
                    command.AddObjectDescriptor(manager.CreateObjectDescriptor(index)->release());
        }
        CISOBitBuffer out;
        commands.Write(out);
        const std::vector<std::uint8_t>& bytes = out.Bytes();
        WriteSample(bytes.data(), std::uint32_t(bytes.size()), duration, 0, 0, nullptr);
        return 0;
    } catch (const CISOException&) {
        return -1;
    }
}
