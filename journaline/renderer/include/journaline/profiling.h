#pragma once

// Timing statistics of the core decoder's interface functions, and the files compiled into the
// renderer under "jourc/".

#include <memory>
#include <ostream>

struct ProfilingStats {
    unsigned last = 0; ///< microseconds
    unsigned min = 0;  ///< 0 = no value yet
    unsigned max = 0;
};

constexpr int kProfiledFunctions = 15;

void updateProfilingStats(ProfilingStats& stats, const unsigned& value);
void writeProfilingRow(std::ostream& out, const ProfilingStats& stats);
/// One row per function, 0 to 14, each "name padded to 29 : last min(..) max(..)".
void writeProfilingTable(std::ostream& out, const ProfilingStats* table);

struct ProfilingRecord;

/// Times one call into the statistics table when enabled.
class ProfilingScope {
public:
    ProfilingScope(ProfilingStats* table, const int& functionNumber, const bool& enabled, unsigned* elapsed);
    ~ProfilingScope();
    ProfilingScope(const ProfilingScope&) = delete;
    ProfilingScope& operator=(const ProfilingScope&) = delete;
    /// The elapsed microseconds (0 when stopped already or disabled).
    unsigned stop();

private:
    std::unique_ptr<ProfilingRecord> record_;
};

/// Size of the compiled-in file with exactly this path ("jourc/..."), 0 when there is none.
unsigned getEmbeddedFileSize(const char* path);
/// Its bytes (not terminated), null when there is none.
const char* getEmbeddedFileData(const char* path);
