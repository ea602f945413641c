#include "journaline/profiling.h"

#include <chrono>

namespace {

constexpr const char* kRowNames[kProfiledFunctions] = {
    "RUZ_Init                     : ", "RUZ_ProcessDataGroup         : ", "RUZ_ProcessDataGroupFragment : ",
    "RUZ_IsObjectAvailable        : ", "RUZ_GetObject                : ", "RUZ_RetrieveObject           : ",
    "RUZ_GetUpperObject           : ", "RUZ_GetPreviousObject        : ", "RUZ_GetNextObject            : ",
    "RUZ_GetHistoryPath           : ", "RUZ_SetHistoryPath           : ", "RUZ_GetInstanceState         : ",
    "RUZ_SetInstanceState         : ", "RUZ_GetObjectCache           : ", "RUZ_SetObjectCache           : ",
};

} // namespace

struct ProfilingRecord {
    ProfilingStats* table;
    unsigned* elapsed;
    int functionNumber;
    std::chrono::steady_clock::time_point start;
};

void updateProfilingStats(ProfilingStats& stats, const unsigned& value)
{
    stats.last = value;
    if (stats.min == 0 || value < stats.min)
        stats.min = value;
    if (value > stats.max)
        stats.max = value;
}

void writeProfilingRow(std::ostream& out, const ProfilingStats& stats)
{
    out << stats.last << " min(" << stats.min << ") max(" << stats.max << ")";
}

void writeProfilingTable(std::ostream& out, const ProfilingStats* table)
{
    if (!table)
        return;
    for (int i = 0; i < kProfiledFunctions; ++i) {
        out << kRowNames[i];
        writeProfilingRow(out, table[i]);
        out << "\n";
    }
}

ProfilingScope::ProfilingScope(ProfilingStats* table, const int& functionNumber, const bool& enabled, unsigned* elapsed)
{
    if (enabled)
        record_ = std::make_unique<ProfilingRecord>(
            ProfilingRecord{table, elapsed, functionNumber, std::chrono::steady_clock::now()});
}

ProfilingScope::~ProfilingScope()
{
    stop();
}

unsigned ProfilingScope::stop()
{
    if (!record_)
        return 0;
    const auto micros = static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - record_->start)
            .count());
    if (record_->elapsed)
        *record_->elapsed = micros;
    if (record_->table && record_->functionNumber >= 0 && record_->functionNumber < kProfiledFunctions)
        updateProfilingStats(record_->table[record_->functionNumber], micros);
    record_.reset();
    return micros;
}
