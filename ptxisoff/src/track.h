#pragma once

#include <memory>
#include <vector>

#include "box_tree.h"
#include "fragment_boxes.h"
#include "mediator.h"
#include "ptxisoff/iso_movie.h"
#include "track_boxes.h"
#include "track_reader.h"
#include "track_writer.h"

class DRMInterfaceISMACrypImpl;
class DRMInterfaceOMAPDCFImpl;

/// One track: its "trak" contents, its writer (modes 2 to 4) or its readers (modes 0 and 1).
class ISOTrackImpl : public ISOTrack {
public:
    /// The track of a track box: made for writing with its ID and mandatory boxes, or read.
    ISOTrackImpl(int mode, SourceStream* source, CISOTrack& trak);
    ~ISOTrackImpl() override;

    std::int32_t GetSampleDescriptionType() override;
    std::int32_t GetTrackReference(std::vector<std::uint32_t>& ids, std::int32_t& type) override;
    void GetDimensions(std::uint32_t& width, std::uint32_t& height) override;
    std::uint32_t GetTimeScale() override { return data_.timeScale; }
    std::uint64_t GetMediaDuration() override { return data_.mediaDuration; }
    std::uint32_t GetFirstSampleDuration() override;
    std::uint64_t GetSampleTime(std::uint32_t sample) override;
    std::uint32_t GetSampleAtTime(std::uint64_t time) override;
    std::uint32_t GetSampleCount() override;
    std::uint32_t GetTrackID() override { return data_.trackId; }
    std::uint8_t GetObjectTypeIndication() override;
    std::int16_t GetAlternateGroup() override { return data_.alternateGroup; }
    std::uint32_t GetEditCount() override { return std::uint32_t(data_.edits.size()); }
    bool GetEdit(std::uint32_t index, std::uint64_t& segmentDuration, std::int64_t& mediaTime,
                 std::int16_t& rateInteger, std::int16_t& rateFraction) override;
    const ISOSampleDescriptionParams* GetSampleDescription() override;
    bool GetReservedFlag() override { return false; }
    ISOTrackReader* GetReader() override;
    std::unique_ptr<ISOBoxNode> GetBoxTree() override;
    std::int32_t GetUserData(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& length,
                             std::uint32_t type) override;
    std::int32_t GetUserDataList(std::vector<ISOUserDataEntry>& list) override;
    std::int32_t GetProtectionScheme() override;
    DRMInterfaceOMAPDCF* GetOMADCFInterface() override;
    DRMInterfaceISMACryp* GetISMACrypInterface() override;
    ISOTrackWriter* GetWriter() override;
    void SetMediaType(std::int32_t type, std::int32_t scheme) override;
    void AddSampleDescription(const ISOSampleDescriptionParams* params) override;
    void SetDimensions(std::uint32_t width, std::uint32_t height) override;
    void AddTrackReference(const std::vector<std::uint32_t>& ids, std::int32_t type) override;
    void SetTimeScale(std::uint32_t timeScale) override { data_.timeScale = timeScale; }
    void SetAlternateGroup(std::int16_t group) override { data_.alternateGroup = group; }
    bool AddEdit(std::uint64_t segmentDuration, std::int64_t mediaTime, std::int16_t rateInteger,
                 std::int16_t rateFraction) override;
    bool AddUserData(const std::uint8_t* data, std::uint32_t length, std::uint32_t type) override;

    TrackData& data() { return data_; }
    ISOTrackWriterImpl* writer() { return writer_.get(); }
    CISOTrackMediator& mediator() { return mediator_; }
    /// The record whose entry the mediator makes (the newest one given to AddSampleDescription).
    const ISOSampleDescriptionParams* pendingDescription() const { return description_.get(); }

private:
    int mode_;
    SourceStream* source_;
    CISOTrack& trak_;
    TrackData& data_;
    CISOTrackMediator mediator_;
    std::unique_ptr<ISOTrackWriterImpl> writer_;
    std::vector<std::unique_ptr<ISOTrackReaderImpl>> readers_;
    std::unique_ptr<ISOSampleDescriptionParams> description_;
    std::int32_t typeCode_ = 0;
    bool protected_ = false;
    int scheme_ = 0;
    std::unique_ptr<DRMInterfaceISMACrypImpl> ismacryp_;
    std::unique_ptr<DRMInterfaceOMAPDCFImpl> omadcf_;
    std::vector<bool> userDataRead_;
};
