#include "fragment_dump.h"

void dumpTrackFragmentRun(std::ostream& out, const CISOTrackFragmentRun& run)
{
    out << "CISOTrackFragmentRun\n";
    out << "Flags: " << std::hex << run.GetFlags() << std::dec << "\n";
    out << "\tSampleCount: " << run.sampleCount << "\n";
    out << "\tDataOffset: " << run.dataOffset << "\n";
    out << "\tFirstSampleFlags: " << run.firstSampleFlags << "\n";
    auto field = [](const std::vector<std::uint32_t>& values, std::size_t i) {
        return i < values.size() ? values[i] : 0;
    };
    for (std::size_t i = 0; i < run.sampleCount; ++i) {
        out << "\n\t\tDuration: " << field(run.durations, i) << "\n";
        out << "\t\tSize: " << field(run.sizes, i) << "\n";
        out << "\t\tFlags: " << field(run.sampleFlags, i) << "\n";
        out << "\t\tSCTOffset: " << field(run.compositionOffsets, i) << "\n";
    }
}

void dumpMovieFragment(std::ostream& out, const CISOMovieFragment& moof)
{
    out << "CISOMovieFragment\n";
    out << "\tCISOMovieFragmentHeader\n\tSequence Number: " << moof.sequenceNumber() << "\n";
    for (const CISOTrackFragment& traf : moof.trackFragments) {
        out << "\tCISOTrackFragment\n\n";
        for (const CISOTrackFragmentRun& run : traf.runs)
            dumpTrackFragmentRun(out, run);
    }
}

void dumpTrackExtends(std::ostream& out, const CISOTrackExtends& trex)
{
    out << "CISOTrackExtends\n";
    out << "\tTrackID: " << trex.trackId << "\n";
    out << "\tDefaultSampleDescriptionIndex: " << trex.descriptionIndex << "\n";
    out << "\tDefaultSampleDuration: " << trex.duration << "\n";
    out << "\tDefaultSampleSize: " << trex.size << "\n";
    out << "\tDefaultSampleFlags: " << trex.sampleFlags << "\n";
}
