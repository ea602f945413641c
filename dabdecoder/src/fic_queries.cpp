// Joined views over the FIC decoder's record store: services, components, regions, announcements and
// service links (ETSI EN 300 401, clauses 6 and 8).

#include "fic_store.h"

#include <cstring>
#include <utility>

using namespace dab;

namespace {

const FigRecord* first(const FicDecoder& d, int type, int extension)
{
    const int n = d.lists[listIndex(type, extension)].first;
    return n == kNoNode ? nullptr : &d.nodes[n].record;
}

/// Calls f(record) for each record of a list in key order until f returns false.
template <typename F>
void forEach(const FicDecoder& d, int type, int extension, F&& f)
{
    for (int n = d.lists[listIndex(type, extension)].first; n != kNoNode; n = d.nodes[n].next)
        if (!f(d.nodes[n].record))
            return;
}

std::uint8_t cnOf(const FigRecord& r)
{
    return r.header[0];
}
std::uint8_t oeOf(const FigRecord& r)
{
    return r.header[1];
}
std::uint8_t pdOf(const FigRecord& r)
{
    return r.header[2];
}

// ---- change counters: per family its counter, then the modification counters it last saw ----

struct Family {
    int offset;
    int count;
    std::pair<int, int> lists[6];
};

const Family kServiceFamily{0, 4, {{0, 2}, {0, 9}, {1, 1}, {1, 5}}};
const Family kComponentFamily{5, 6, {{0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 8}, {1, 4}}};
const Family kRegionFamily{12, 2, {{0, 11}, {1, 3}}};
const Family kRegionEntryFamily{15, 1, {{0, 11}}};
const Family kAnnouncementSupportFamilies[3] = {{17, 1, {{0, 18}}}, {19, 1, {{0, 25}}}, {21, 1, {{0, 27}}}};
const Family kAnnouncementFamilies[3] = {
    {23, 2, {{0, 18}, {0, 19}}}, {26, 2, {{0, 25}, {0, 26}}}, {29, 2, {{0, 27}, {0, 28}}}};
const Family kServiceLinkFamily{32, 1, {{0, 6}}};

std::uint32_t changeCounter(FicDecoder* d, const Family& family)
{
    if (d == nullptr)
        return 0;
    bool changed = false;
    int slot = family.offset + 1;
    for (int i = 0; i < family.count; ++i) {
        const auto [type, extension] = family.lists[i];
        const std::uint32_t now = d->lists[listIndex(type, extension)].modification;
        if (d->changeCounters[slot] != now)
            changed = true;
        d->changeCounters[slot++] = now;
    }
    if (changed)
        ++d->changeCounters[family.offset];
    return d->changeCounters[family.offset];
}

int resetChangeCounter(FicDecoder* d, const Family& family)
{
    if (d == nullptr)
        return kFicMissingArgument;
    for (int i = 0; i <= family.count; ++i)
        d->changeCounters[family.offset + i] = 0;
    return kFicOk;
}

const FigRecord* service(const FicDecoder& d, std::uint8_t cn, std::uint32_t sid)
{
    const FigRecord* found = nullptr;
    forEach(d, 0, 2, [&](const FigRecord& r) {
        if (cnOf(r) == cn && r.fig0_2.sid == sid)
            found = &r;
        return found == nullptr;
    });
    return found;
}

void copyLabel(const Fig1Label& from, std::uint8_t charset, std::uint8_t& valid, std::uint8_t& outCharset,
               std::uint8_t* label, std::uint16_t& charFlags)
{
    valid = 1;
    outCharset = charset;
    std::memcpy(label, from.label, kFicLabelLength);
    charFlags = from.charFlags;
}

void setCountry(const FicDecoder& d, std::uint32_t sid, FicServiceInfo& info)
{
    forEach(d, 0, 9, [&](const FigRecord& r) {
        if (oeOf(r) != 0)
            return true;
        const Fig0_9& f = r.fig0_9;
        info.countryValid = 1;
        info.lto = f.ensembleLto;
        info.ecc = f.ensembleEcc;
        for (int s = 0; s < f.numSubFields && s < 6; ++s) {
            const Fig0_9SubField& sub = f.subFields[s];
            for (int i = 0; i < sub.numServices && i < 3; ++i) {
                if (sub.sids[i] == sid) {
                    info.lto = sub.lto;
                    info.ecc = pdOf(r) == 0 ? sub.ecc : static_cast<std::uint8_t>(sid >> 24);
                    return false;
                }
            }
        }
        return true;
    });
}

/// FIG 0/5 and 0/8 identify a component by SubChId (TMId 0, 1), FIDCId (TMId 2) or SCId (TMId 3).
bool identifies(std::uint8_t ls, std::uint8_t mscFic, std::uint8_t subChId, std::uint8_t fidcId, std::uint16_t scId,
                const FicComponentInfo& c)
{
    switch (c.tmId) {
    case 0:
    case 1:
        return ls == 0 && mscFic == 0 && subChId == c.subChId;
    case 2:
        return ls == 0 && mscFic == 1 && fidcId == c.fidcId;
    default:
        return ls == 1 && scId == c.scId;
    }
}

void componentDetails(const FicDecoder& d, std::uint8_t cn, FicComponentInfo& c)
{
    if (c.tmId == 3) {
        forEach(d, 0, 3, [&](const FigRecord& r) {
            if (cnOf(r) != cn || r.fig0_3.scId != c.scId)
                return true;
            c.packetValid = 1;
            c.packetAddress = r.fig0_3.packetAddress;
            c.dgFlag = r.fig0_3.dgFlag;
            c.sccaFlag = r.fig0_3.sccaFlag;
            c.scca = r.fig0_3.scca;
            c.subChId = r.fig0_3.subChId;
            c.dscTy = r.fig0_3.dscTy;
            return false;
        });
    }
    if (c.tmId != 3) {
        forEach(d, 0, 4, [&](const FigRecord& r) {
            const Fig0_4& f = r.fig0_4;
            const bool match =
                c.tmId == 2 ? (f.mf == 1 && f.fidcId == c.fidcId) : (f.mf == 0 && f.subChId == c.subChId);
            if (!match)
                return true;
            c.caValid = 1;
            c.caOrg = f.caOrg;
            return false;
        });
    }
    forEach(d, 0, 5, [&](const FigRecord& r) {
        const Fig0_5& f = r.fig0_5;
        if (!identifies(f.ls, f.mscFic, f.subChId, f.fidcId, f.scId, c))
            return true;
        c.languageValid = 1;
        c.language = f.language;
        return false;
    });
    forEach(d, 0, 8, [&](const FigRecord& r) {
        const Fig0_8& f = r.fig0_8;
        if (cnOf(r) != cn || f.sid != c.sid || !identifies(f.ls, f.mscFic, f.subChId, f.fidcId, f.scId, c))
            return true;
        c.globalValid = 1;
        c.scIdS = f.scIdS;
        return false;
    });
    if (c.globalValid) {
        forEach(d, 1, 4, [&](const FigRecord& r) {
            if (oeOf(r) != 0 || r.label.sid != c.sid || r.label.scIdS != c.scIdS)
                return true;
            copyLabel(r.label, r.header[0], c.labelValid, c.charset, c.label, c.charFlags);
            return false;
        });
    }
}

std::uint16_t regionIdOf(const Fig0_11& f)
{
    return static_cast<std::uint16_t>(f.regionIdUpper << 6 | f.regionIdLower);
}

/// Walks the TII entries of one TII list: f(mainId, subIdCount, subIdBytes, length) until f returns false.
template <typename F>
bool forEachTiiEntry(const Fig0_11& f, F&& visit)
{
    int at = 0;
    while (at + 2 <= f.tiiListLength) {
        const std::uint8_t mainId = f.tiiList[at] & 0x7F;
        const int length = f.tiiList[at + 1] & 0x1F;
        if (at + 2 + length > f.tiiListLength)
            return true; // an entry running past the list ends it
        if (!visit(mainId, length, f.tiiList + at + 2))
            return false;
        at += 2 + length;
    }
    return true;
}

/// The cluster Ids of a service's FIG 0/18 records, in record order; returns the number (at most max).
int clusterIds(const FicDecoder& d, std::uint32_t sid, std::uint8_t* out, int max)
{
    int count = 0;
    forEach(d, 0, 18, [&](const FigRecord& r) {
        if (r.fig0_18.sid != sid)
            return true;
        for (int i = 0; i < r.fig0_18.numClusters && count < max; ++i)
            out[count++] = r.fig0_18.clusterIds[i];
        return count < max;
    });
    return count;
}

std::uint8_t switchingCluster(const FigRecord& r, int kind)
{
    switch (kind) {
    case 0:
        return r.fig0_19.clusterId;
    case 1:
        return r.fig0_26.clusterIdCurrent;
    default:
        return r.fig0_28.clusterId;
    }
}

constexpr int kSwitchingExtension[3] = {19, 26, 28};

/// The index-th switching record of the kind joined to the service's clusters (index -1: count them).
const FigRecord* announcement(const FicDecoder& d, std::uint32_t sid, int kind, int index, int& count)
{
    std::uint8_t clusters[256];
    const int n = clusterIds(d, sid, clusters, 256);
    count = 0;
    const FigRecord* found = nullptr;
    for (int c = 0; c < n && found == nullptr; ++c) {
        forEach(d, 0, kSwitchingExtension[kind], [&](const FigRecord& r) {
            if (switchingCluster(r, kind) != clusters[c])
                return true;
            if (count++ == index)
                found = &r;
            return found == nullptr;
        });
    }
    return found;
}

/// Whether the Id at position i of a FIG 0/6 record counts as a link of the requested Id.
bool linkIdCounts(const FigRecord& r, int i)
{
    const Fig0_6& f = r.fig0_6;
    return pdOf(r) == 1 || f.idLq == 0 || (i == 0 && f.shd == 0);
}

bool sameLinkSet(const FigRecord& a, const FigRecord& b)
{
    return pdOf(a) == pdOf(b) && a.fig0_6.sh == b.fig0_6.sh && a.fig0_6.ils == b.fig0_6.ils &&
           a.fig0_6.lsn == b.fig0_6.lsn;
}

/// The index-th linkage record of the Id (index -1: count them).
const FigRecord* serviceLink(const FicDecoder& d, std::uint32_t id, int index, int& count)
{
    count = 0;
    const FigRecord* found = nullptr;
    forEach(d, 0, 6, [&](const FigRecord& r) {
        if (oeOf(r) != 0)
            return true;
        for (int i = 0; i < r.fig0_6.numIds && i < 12 && found == nullptr; ++i) {
            if (r.fig0_6.ids[i] != id || !linkIdCounts(r, i))
                continue;
            forEach(d, 0, 6, [&](const FigRecord& other) {
                if (oeOf(other) != 0 || !sameLinkSet(r, other))
                    return true;
                if (count++ == index)
                    found = &other;
                return found == nullptr;
            });
        }
        return found == nullptr;
    });
    return found;
}

} // namespace

void dab::refreshEnsembleInfo(FicDecoder& d)
{
    FicEnsembleInfo& e = d.ensemble;
    const std::uint32_t versions[3] = {d.lists[listIndex(0, 0)].modification, d.lists[listIndex(0, 9)].modification,
                                       d.lists[listIndex(1, 0)].modification};
    if (versions[0] != d.ensembleSeen[0]) {
        const FigRecord* r = first(d, 0, 0);
        e.valid = r != nullptr;
        if (r) {
            e.eid = r->fig0_0.eid;
            e.changeFlags = r->fig0_0.changeFlags;
            e.alFlag = r->fig0_0.alFlag;
            e.cifCountHigh = r->fig0_0.cifCountHigh;
            e.cifCountLow = r->fig0_0.cifCountLow;
            e.occurrenceChange = r->fig0_0.occurrenceChange;
        }
    }
    if (versions[1] != d.ensembleSeen[1]) {
        e.countryValid = 0;
        forEach(d, 0, 9, [&](const FigRecord& r) {
            if (oeOf(r) != 0)
                return true;
            e.countryValid = 1;
            e.ltoUnique = r.fig0_9.ltoUnique;
            e.ensembleLto = r.fig0_9.ensembleLto;
            e.ensembleEcc = r.fig0_9.ensembleEcc;
            e.interTableId = r.fig0_9.interTableId;
            return false;
        });
    }
    if (versions[2] != d.ensembleSeen[2] || versions[0] != d.ensembleSeen[0]) {
        e.labelValid = 0;
        forEach(d, 1, 0, [&](const FigRecord& r) {
            if (oeOf(r) != 0 || r.label.eid != e.eid)
                return true;
            copyLabel(r.label, r.header[0], e.labelValid, e.charset, e.label, e.charFlags);
            return false;
        });
    }
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        changed = changed || versions[i] != d.ensembleSeen[i];
        d.ensembleSeen[i] = versions[i];
    }
    if (changed)
        ++e.changeCounter;
}

int DAB_FicDecoderGetSubchannelOrganisation(const FicDecoder* decoder, FicSubchannelTable* table, std::uint8_t next)
{
    if (decoder == nullptr || table == nullptr)
        return kFicMissingArgument;
    const std::uint8_t cn = next ? 1 : 0;
    for (const auto& t : decoder->subchannels)
        if (t.cn == cn)
            std::memcpy(table, &t, sizeof(FicSubchannelTable));
    return kFicOk;
}

int DAB_FicDecoderGetEnsembleInfo(const FicDecoder* decoder, FicEnsembleInfo* info)
{
    if (decoder == nullptr || info == nullptr)
        return kFicMissingArgument;
    std::memcpy(info, &decoder->ensemble, sizeof(FicEnsembleInfo));
    return kFicOk;
}

int DAB_FicDecoderGetDateTime(const FicDecoder* decoder, FigRecord* record)
{
    if (decoder == nullptr || record == nullptr || decoder->dateTime.errorBits != 0)
        return kFicMissingArgument;
    std::memcpy(record, &decoder->dateTime, sizeof(FigRecord));
    return kFicOk;
}

int DAB_FicDecoderGetNumServices(const FicDecoder* decoder, std::uint8_t cn)
{
    if (decoder == nullptr)
        return 0;
    int count = 0;
    forEach(*decoder, 0, 2, [&](const FigRecord& r) {
        count += cnOf(r) == cn;
        return true;
    });
    return count;
}

int DAB_FicDecoderGetService(const FicDecoder* decoder, std::uint8_t cn, int index, FicServiceInfo* info)
{
    if (decoder == nullptr || info == nullptr)
        return kFicMissingArgument;
    const FicDecoder& d = *decoder;
    const FigRecord* found = nullptr;
    int i = 0;
    forEach(d, 0, 2, [&](const FigRecord& r) {
        if (cnOf(r) == cn && i++ == index)
            found = &r;
        return found == nullptr;
    });
    if (index < 0 || found == nullptr)
        return kFicOutOfRange;
    std::memset(info, 0, sizeof(FicServiceInfo));
    const Fig0_2& f = found->fig0_2;
    info->valid = 1;
    info->pd = pdOf(*found);
    info->sid = f.sid;
    info->rfa = f.rfa;
    info->caId = f.caId;
    info->numComponents = f.numComponents;
    if (cn == 0)
        setCountry(d, f.sid, *info);
    forEach(d, 1, info->pd ? 5 : 1, [&](const FigRecord& r) {
        if (oeOf(r) != 0 || r.label.sid != f.sid)
            return true;
        copyLabel(r.label, r.header[0], info->labelValid, info->charset, info->label, info->charFlags);
        return false;
    });
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetChangeCounter(FicDecoder* decoder)
{
    return changeCounter(decoder, kServiceFamily);
}
int DAB_FicDecoderResetChangeCounter(FicDecoder* decoder)
{
    return resetChangeCounter(decoder, kServiceFamily);
}

int DAB_FicDecoderGetNumComponents(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t cn)
{
    if (decoder == nullptr)
        return 0;
    const FigRecord* s = service(*decoder, cn, sid);
    return s ? s->fig0_2.numComponents : 0;
}

int DAB_FicDecoderGetComponent(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t cn, int index,
                               FicComponentInfo* info)
{
    if (decoder == nullptr || info == nullptr)
        return kFicMissingArgument;
    const FigRecord* s = service(*decoder, cn, sid);
    if (s == nullptr || index < 0 || index >= s->fig0_2.numComponents || index >= 12)
        return kFicOutOfRange;
    std::memset(info, 0, sizeof(FicComponentInfo));
    const Fig0_2Component& c = s->fig0_2.components[index];
    info->valid = 1;
    info->sid = sid;
    info->tmId = c.tmId;
    info->ascTy = c.ascTy;
    info->dscTy = c.dscTy;
    info->subChId = c.subChId;
    info->fidcId = c.fidcId;
    info->scId = c.scId;
    info->ps = c.ps;
    info->caFlag = c.caFlag;
    componentDetails(*decoder, cn, *info);
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetComponentChangeCounter(FicDecoder* decoder)
{
    return changeCounter(decoder, kComponentFamily);
}
int DAB_FicDecoderResetComponentChangeCounter(FicDecoder* decoder)
{
    return resetChangeCounter(decoder, kComponentFamily);
}

namespace {

const FigRecord* region(const FicDecoder& d, int index)
{
    const FigRecord* found = nullptr;
    int i = 0;
    forEach(d, 0, 11, [&](const FigRecord& r) {
        if (r.operation == kFigDbStart && i++ == index)
            found = &r;
        return found == nullptr;
    });
    return found;
}

} // namespace

int DAB_FicDecoderGetNumRegions(const FicDecoder* decoder)
{
    if (decoder == nullptr)
        return 0;
    int count = 0;
    forEach(*decoder, 0, 11, [&](const FigRecord& r) {
        count += r.operation == kFigDbStart;
        return true;
    });
    return count;
}

int DAB_FicDecoderGetRegion(const FicDecoder* decoder, int index, FicRegionInfo* info)
{
    if (decoder == nullptr || info == nullptr)
        return kFicMissingArgument;
    const FigRecord* r = index < 0 ? nullptr : region(*decoder, index);
    if (r == nullptr)
        return kFicOutOfRange;
    std::memset(info, 0, sizeof(FicRegionInfo));
    info->regionIdUpper = r->fig0_11.regionIdUpper;
    info->regionIdLower = r->fig0_11.regionIdLower;
    forEach(*decoder, 1, 3, [&](const FigRecord& l) {
        if (l.label.regionIdLower != info->regionIdLower)
            return true;
        copyLabel(l.label, l.header[0], info->labelValid, info->charset, info->label, info->charFlags);
        return false;
    });
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetRegionChangeCounter(FicDecoder* decoder)
{
    return changeCounter(decoder, kRegionFamily);
}
int DAB_FicDecoderResetRegionChangeCounter(FicDecoder* decoder)
{
    return resetChangeCounter(decoder, kRegionFamily);
}

namespace {

/// The index-th entry of a region's kind (index -1: count them); returns the count so far.
int regionEntry(const FicDecoder& d, std::uint16_t regionId, std::uint8_t gaTy, int index, FicRegionEntry* out,
                bool& fits)
{
    int count = 0;
    bool found = false;
    fits = true;
    forEach(d, 0, 11, [&](const FigRecord& r) {
        const Fig0_11& f = r.fig0_11;
        if (regionIdOf(f) != regionId || f.gaTy != gaTy)
            return true;
        if (gaTy == 1) {
            if (count++ == index) {
                out->kind = 1;
                out->latitudeCoarse = f.latitudeCoarse;
                out->longitudeCoarse = f.longitudeCoarse;
                out->latitudeExtent = f.latitudeExtent;
                out->longitudeExtent = f.longitudeExtent;
                found = true;
            }
            return !found;
        }
        forEachTiiEntry(f, [&](std::uint8_t mainId, int length, const std::uint8_t* bytes) {
            if (count++ != index)
                return true;
            found = true;
            out->kind = 0;
            out->mainId = mainId;
            const int subIds = 8 * length / 5;
            if (subIds > static_cast<int>(sizeof(out->subIds))) {
                fits = false;
                return false;
            }
            out->numSubIds = static_cast<std::uint8_t>(subIds);
            for (int i = 0; i < subIds; ++i) {
                const int bit = 5 * i;
                const unsigned word =
                    static_cast<unsigned>(bytes[bit / 8]) << 8 | (bit / 8 + 1 < length ? bytes[bit / 8 + 1] : 0);
                out->subIds[i] = static_cast<std::uint8_t>((word >> (11 - bit % 8)) & 0x1F);
            }
            return false;
        });
        return !found;
    });
    return count;
}

} // namespace

int DAB_FicDecoderGetNumRegionEntries(const FicDecoder* decoder, std::uint16_t regionId, std::uint8_t gaTy)
{
    if (decoder == nullptr)
        return 0;
    bool fits = true;
    return regionEntry(*decoder, regionId, gaTy, -1, nullptr, fits);
}

int DAB_FicDecoderGetRegionEntry(const FicDecoder* decoder, std::uint16_t regionId, std::uint8_t gaTy, int index,
                                 FicRegionEntry* entry)
{
    if (decoder == nullptr || entry == nullptr)
        return kFicMissingArgument;
    if (index < 0)
        return kFicOutOfRange;
    std::memset(entry, 0, sizeof(FicRegionEntry));
    bool fits = true;
    const int count = regionEntry(*decoder, regionId, gaTy, index, entry, fits);
    return (count <= index || !fits) ? kFicOutOfRange : kFicOk;
}

std::uint32_t DAB_FicDecoderGetRegionEntryChangeCounter(FicDecoder* decoder)
{
    return changeCounter(decoder, kRegionEntryFamily);
}
int DAB_FicDecoderResetRegionEntryChangeCounter(FicDecoder* decoder)
{
    return resetChangeCounter(decoder, kRegionEntryFamily);
}

int DAB_FicDecoderGetAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicAnnouncementSupport* out)
{
    if (decoder == nullptr || out == nullptr)
        return 0;
    std::memset(out, 0, sizeof(FicAnnouncementSupport));
    out->sid = sid;
    forEach(*decoder, 0, 18, [&](const FigRecord& r) {
        if (r.fig0_18.sid != sid)
            return true;
        out->asuFlags = r.fig0_18.asuFlags;
        return false;
    });
    out->numClusterIds = static_cast<std::uint16_t>(clusterIds(*decoder, sid, out->clusterIds, 256));
    return out->numClusterIds;
}

int DAB_FicDecoderHasAnnouncementCluster(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t clusterId)
{
    if (decoder == nullptr)
        return 0;
    std::uint8_t clusters[256];
    const int n = clusterIds(*decoder, sid, clusters, 256);
    for (int i = 0; i < n; ++i)
        if (clusters[i] == clusterId)
            return 1;
    return 0;
}

int DAB_FicDecoderGetOeAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicOeAnnouncementSupport* out)
{
    if (decoder == nullptr || out == nullptr)
        return 0;
    std::memset(out, 0, sizeof(FicOeAnnouncementSupport));
    out->sid = sid;
    bool firstRecord = true;
    forEach(*decoder, 0, 25, [&](const FigRecord& r) {
        if (r.fig0_25.sid != sid)
            return true;
        if (firstRecord)
            out->asuFlags = r.fig0_25.asuFlags;
        firstRecord = false;
        for (int i = 0; i < r.fig0_25.numEids && out->numEids < 128; ++i)
            out->eids[out->numEids++] = r.fig0_25.eids[i];
        return out->numEids < 128;
    });
    return out->numEids;
}

int DAB_FicDecoderGetFmAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicFmAnnouncementSupport* out)
{
    if (decoder == nullptr || out == nullptr)
        return 0;
    std::memset(out, 0, sizeof(FicFmAnnouncementSupport));
    out->sid = sid;
    forEach(*decoder, 0, 27, [&](const FigRecord& r) {
        if (r.fig0_27.sid != sid)
            return true;
        for (int i = 0; i < r.fig0_27.numPi && out->numPi < 128; ++i)
            out->pi[out->numPi++] = r.fig0_27.pi[i];
        return out->numPi < 128;
    });
    return out->numPi;
}

std::uint32_t DAB_FicDecoderGetAnnouncementSupportChangeCounter(FicDecoder* decoder, int kind)
{
    if (kind < 0 || kind > 2)
        return 0;
    return changeCounter(decoder, kAnnouncementSupportFamilies[kind]);
}
int DAB_FicDecoderResetAnnouncementSupportChangeCounter(FicDecoder* decoder, int kind)
{
    if (kind < 0 || kind > 2)
        return kFicOutOfRange;
    return resetChangeCounter(decoder, kAnnouncementSupportFamilies[kind]);
}

int DAB_FicDecoderGetNumAnnouncements(const FicDecoder* decoder, std::uint32_t sid, int kind)
{
    if (decoder == nullptr || kind < 0 || kind > 2)
        return 0;
    int count = 0;
    announcement(*decoder, sid, kind, -1, count);
    return count;
}

int DAB_FicDecoderGetAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, FicAnnouncement* out)
{
    if (decoder == nullptr || out == nullptr)
        return kFicMissingArgument;
    int count = 0;
    const FigRecord* r = index < 0 ? nullptr : announcement(*decoder, sid, 0, index, count);
    if (r == nullptr)
        return kFicOutOfRange;
    const Fig0_19& f = r->fig0_19;
    *out = FicAnnouncement{f.clusterId, f.aswFlags, f.newFlag, f.regionFlag, f.subChId, f.regionIdLower};
    return kFicOk;
}

int DAB_FicDecoderGetOeAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, Fig0_26* out)
{
    if (decoder == nullptr || out == nullptr)
        return kFicMissingArgument;
    int count = 0;
    const FigRecord* r = index < 0 ? nullptr : announcement(*decoder, sid, 1, index, count);
    if (r == nullptr)
        return kFicOutOfRange;
    *out = r->fig0_26;
    return kFicOk;
}

int DAB_FicDecoderGetFmAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, FicFmAnnouncement* out)
{
    if (decoder == nullptr || out == nullptr)
        return kFicMissingArgument;
    int count = 0;
    const FigRecord* r = index < 0 ? nullptr : announcement(*decoder, sid, 2, index, count);
    if (r == nullptr)
        return kFicOutOfRange;
    const Fig0_28& f = r->fig0_28;
    *out = FicFmAnnouncement{f.clusterId, f.newFlag, f.regionIdCurrent, f.pi};
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetAnnouncementChangeCounter(FicDecoder* decoder, int kind)
{
    if (kind < 0 || kind > 2)
        return 0;
    return changeCounter(decoder, kAnnouncementFamilies[kind]);
}
int DAB_FicDecoderResetAnnouncementChangeCounter(FicDecoder* decoder, int kind)
{
    if (kind < 0 || kind > 2)
        return kFicOutOfRange;
    return resetChangeCounter(decoder, kAnnouncementFamilies[kind]);
}

int DAB_FicDecoderGetNumServiceLinks(const FicDecoder* decoder, std::uint32_t id)
{
    if (decoder == nullptr)
        return 0;
    int count = 0;
    serviceLink(*decoder, id, -1, count);
    return count;
}

int DAB_FicDecoderGetServiceLink(const FicDecoder* decoder, std::uint32_t id, int index, FicServiceLink* out)
{
    if (decoder == nullptr || out == nullptr)
        return kFicMissingArgument;
    int count = 0;
    const FigRecord* r = index < 0 ? nullptr : serviceLink(*decoder, id, index, count);
    if (r == nullptr)
        return kFicOutOfRange;
    const Fig0_6& f = r->fig0_6;
    std::memset(out, 0, sizeof(FicServiceLink));
    out->cn = cnOf(*r);
    out->oe = oeOf(*r);
    out->pd = pdOf(*r);
    out->idListFlag = f.idListFlag;
    out->la = f.la;
    out->sh = f.sh;
    out->ils = f.ils;
    out->lsn = f.lsn;
    out->idLq = f.idLq;
    out->shd = f.shd;
    out->numIds = f.numIds;
    std::memcpy(out->eccs, f.eccs, sizeof(out->eccs));
    std::memcpy(out->ids, f.ids, sizeof(out->ids));
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetServiceLinkChangeCounter(FicDecoder* decoder)
{
    return changeCounter(decoder, kServiceLinkFamily);
}
int DAB_FicDecoderResetServiceLinkChangeCounter(FicDecoder* decoder)
{
    return resetChangeCounter(decoder, kServiceLinkFamily);
}
