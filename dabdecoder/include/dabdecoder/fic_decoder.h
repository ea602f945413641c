#pragma once

// Fast Information Channel decoder (ETSI EN 300 401, clause 5.2 and 6 to 8): FIB intake, a store of
// parsed FIG records per FIG type and extension, and joined views of services, components,
// sub-channels, regions, announcements and links.
//
// The caller allocates the instance: DAB_FicDecoderGetMemorySize gives its size, the memory must be
// aligned as operator new aligns it, and DAB_FicDecoderInit prepares it. The decoder never allocates.
// Every function returns a DabFicStatus (0 success) unless it says otherwise.

#include <cstdint>

struct FicDecoder;
struct FigNode;

enum DabFicStatus : int {
    kFicOk = 0,
    kFicMissingArgument = 1,
    kFicOutOfRange = 2,
    kFicStoreFailure = 3,
};

/// Error bits of a parsed FIG (FigRecord::errorBits).
enum DabFicError : std::uint8_t {
    kFigHeaderBroken = 1,
    kFigUnknownType = 2,
    kFigUnknownExtension = 4,
    kFigFaultyLength = 8,
    kFigTooManyItems = 16,
    kFigTooManySubItems = 32,
    kFigNoValidData = 64,
};

/// Operation of a database FIG record (FIG 0 extensions 6, 9, 11, 18, 21, 22, 24, 25, 27).
enum DabFicDatabaseOperation : std::uint8_t {
    kFigDbNone = 0,
    kFigDbStart = 1,
    kFigDbContinuation = 2,
    kFigDbClear = 3,
};

constexpr int kFicLabelLength = 16;

// ---- Fields of each FIG (EN 300 401 clause 6 and 8; field names follow the standard) ----

struct Fig0_0 {
    std::uint16_t eid;
    std::uint8_t changeFlags, alFlag, cifCountHigh, cifCountLow, occurrenceChange;
};
struct Fig0_1 {
    std::uint8_t subChId;
    std::uint16_t startAddress;
    std::uint8_t longForm, tableSwitch, tableIndex, option, protectionLevel;
    std::uint16_t subChannelSize;
};
struct Fig0_2Component {
    std::uint8_t tmId, ascTy, dscTy, subChId, fidcId;
    std::uint16_t scId;
    std::uint8_t ps, caFlag;
};
struct Fig0_2 {
    std::uint32_t sid;
    std::uint8_t rfa, caId, numComponents;
    Fig0_2Component components[12];
};
struct Fig0_3 {
    std::uint16_t scId;
    std::uint8_t rfa, sccaFlag, dgFlag, rfu, dscTy, subChId;
    std::uint16_t packetAddress, scca;
};
struct Fig0_4 {
    std::uint8_t rfa, mf, subChId, fidcId;
    std::uint16_t caOrg;
};
struct Fig0_5 {
    std::uint8_t ls, mscFic, subChId, fidcId, rfa;
    std::uint16_t scId;
    std::uint8_t language;
};
struct Fig0_6 {
    std::uint8_t idListFlag, la, sh, ils;
    std::uint16_t lsn;
    std::uint8_t rfu, idLq, shd, numIds;
    std::uint8_t eccs[12];
    std::uint32_t ids[12];
};
struct Fig0_8 {
    std::uint32_t sid;
    std::uint8_t extFlag, rfa, scIdS, ls, mscFic, subChId, fidcId;
    std::uint16_t scId;
    std::uint8_t rfa2;
};
struct Fig0_9SubField {
    std::uint8_t numServices, lto, ecc;
    std::uint32_t sids[3];
};
struct Fig0_9 {
    std::uint8_t extFlag, ltoUnique, ensembleLto, ensembleEcc, interTableId, numSubFields;
    Fig0_9SubField subFields[6];
};
struct Fig0_10 {
    std::uint8_t rfu;
    std::uint32_t mjd;
    std::uint8_t lsi, confInd, utcFlag, hours, minutes, seconds;
    std::uint16_t milliseconds;
};
struct Fig0_11 {
    std::uint8_t gaTy, geFlag, regionIdUpper, regionIdLower, rfa, tiiListLength;
    std::uint8_t tiiList[25];
    std::uint16_t latitudeCoarse, longitudeCoarse, latitudeExtent, longitudeExtent;
};
struct Fig0_12 {
    std::uint16_t identifier;
    std::uint8_t flag, field3, field2, kind, extraByte, numWords;
    std::uint32_t words[6];
};
struct Fig0_13Application {
    std::uint16_t type;
    std::uint8_t dataLength;
    std::uint8_t data[23];
};
struct Fig0_13 {
    std::uint32_t sid;
    std::uint8_t scIdS, numApplications;
    Fig0_13Application applications[6];
};
struct Fig0_14 {
    std::uint8_t subChId, fecScheme;
};
struct Fig0_16 {
    std::uint16_t sid, pNum;
    std::uint8_t rfa, rfu, continuationFlag, updateFlag;
    std::uint16_t newSid, newPNum;
};
struct Fig0_17 {
    std::uint16_t sid;
    std::uint8_t sd, ps, lFlag, ccFlag, rfa, language, rfa2, rfu, intCode, rfa3, rfu2, compCode;
};
struct Fig0_18 {
    std::uint16_t sid, asuFlags;
    std::uint8_t rfa, numClusters;
    std::uint8_t clusterIds[23];
};
struct Fig0_19 {
    std::uint8_t clusterId;
    std::uint16_t aswFlags;
    std::uint8_t newFlag, regionFlag, subChId, rfa, regionIdLower;
};
struct Fig0_21 {
    std::uint8_t regionIdUpper, regionIdLower, fiListLength;
    std::uint16_t idField;
    std::uint8_t rm, continuityFlag, freqListLength;
    std::uint8_t freqList[7];
};
struct Fig0_22SubId {
    std::uint8_t subId;
    std::uint16_t td, latitudeOffset, longitudeOffset;
};
struct Fig0_22 {
    std::uint8_t ms, mainId;
    std::uint16_t latitudeCoarse, longitudeCoarse;
    std::uint8_t latitudeFine, longitudeFine, rfa, numSubIds;
    Fig0_22SubId subIds[4];
};
struct Fig0_24 {
    std::uint32_t sid;
    std::uint8_t rfa, caId, numEids;
    std::uint16_t eids[12];
};
struct Fig0_25 {
    std::uint16_t sid, asuFlags;
    std::uint8_t rfa, numEids;
    std::uint16_t eids[11];
};
struct Fig0_26 {
    std::uint8_t clusterIdCurrent;
    std::uint16_t aswFlags;
    std::uint8_t newFlag, regionFlag, regionIdCurrent;
    std::uint16_t eidOther;
    std::uint8_t clusterIdOther, rfa, regionIdOther;
};
struct Fig0_27 {
    std::uint16_t sid;
    std::uint8_t rfa, numPi;
    std::uint16_t pi[12];
};
struct Fig0_28 {
    std::uint8_t clusterId, newFlag, rfa, regionIdCurrent;
    std::uint16_t pi;
};
struct Fig0_31 {
    std::uint32_t fig0Flags;
    std::uint8_t fig1Flags, fig2Flags;
};

/// FIG type 1 label: the identifier fields of each extension, then the label and character flag field.
struct Fig1Label {
    std::uint32_t sid;                           // 1/1 (16 bit), 1/4 and 1/6 (16 or 32 bit), 1/5 (32 bit)
    std::uint16_t eid;                           // 1/0
    std::uint8_t pd, rfa, scIdS;                 // 1/4, 1/6
    std::uint8_t regionIdLower;                  // 1/3
    std::uint8_t rfa2, rfu, xpadApplicationType; // 1/6
    std::uint8_t flagA, flagB, field6, byteB, byte1, byteA, field4a, field4b; // 1/2
    std::uint8_t label[kFicLabelLength];
    std::uint16_t charFlags;
};

/// FIG type 2 extended label segment.
struct Fig2Segment {
    std::uint32_t sid;                           // 2/1 (16 bit), 2/4 and 2/6 (16 or 32 bit), 2/5 (32 bit)
    std::uint16_t eid;                           // 2/0
    std::uint16_t identifier;                    // 2/7
    std::uint8_t pd, rfa, scIdS;                 // 2/4, 2/6
    std::uint8_t regionIdLower;                  // 2/3
    std::uint8_t rfa2, rfu, xpadApplicationType; // 2/6
    std::uint8_t numBytes;
    std::uint8_t bytes[27];
};

/// The data of a FIG that has no parser.
struct FigRaw {
    std::uint8_t length;
    std::uint8_t data[29];
};

/// One parsed FIG entry. Zero-filled before parsing: fields a FIG does not carry are 0.
struct FigRecord {
    std::uint32_t timeStamp; ///< push counter when last received
    std::uint8_t errorBits;  ///< DabFicError bits; a stored record has none
    std::uint8_t figType, extension;
    /// type 0: C/N, OE, P/D; type 1: character set, OE, 0; type 2: toggle flag, segment index, rfu
    std::uint8_t header[3];
    std::uint8_t operation; ///< DabFicDatabaseOperation
    std::uint16_t partIndex, lastPart;
    std::uint8_t credit, mismatch;
    union {
        Fig0_0 fig0_0;
        Fig0_1 fig0_1;
        Fig0_2 fig0_2;
        Fig0_3 fig0_3;
        Fig0_4 fig0_4;
        Fig0_5 fig0_5;
        Fig0_6 fig0_6;
        Fig0_8 fig0_8;
        Fig0_9 fig0_9;
        Fig0_10 fig0_10;
        Fig0_11 fig0_11;
        Fig0_12 fig0_12;
        Fig0_13 fig0_13;
        Fig0_14 fig0_14;
        Fig0_16 fig0_16;
        Fig0_17 fig0_17;
        Fig0_18 fig0_18;
        Fig0_19 fig0_19;
        Fig0_21 fig0_21;
        Fig0_22 fig0_22;
        Fig0_24 fig0_24;
        Fig0_25 fig0_25;
        Fig0_26 fig0_26;
        Fig0_27 fig0_27;
        Fig0_28 fig0_28;
        Fig0_31 fig0_31;
        Fig1Label label;
        Fig2Segment segment;
        FigRaw raw;
    };
};

constexpr int kFigRawSlots = 40;
constexpr int kFigRawDataBytes = 29;

/// FIG type 5 or 6 FIGs of the last push, as split from the FIB.
struct FigRawTable {
    std::uint32_t timeStamp;
    std::uint8_t count;
    struct Slot {
        std::uint8_t errorFlag, figType, length;
        std::uint8_t data[kFigRawDataBytes];
    } slots[kFigRawSlots];
};

// ---- Views of the query interface ----

struct FicSubchannelEntry {
    std::uint32_t timeStamp;
    std::uint8_t valid, subChId;
    std::uint16_t startAddress;
    std::uint8_t longForm, tableSwitch, tableIndex, option, protectionLevel;
    std::uint16_t subChannelSize;
};

struct FicSubchannelTable {
    std::uint8_t cn; ///< 0 current, 1 next
    FicSubchannelEntry entries[64];
};

struct FicEnsembleInfo {
    std::uint32_t changeCounter;
    // FIG 0/0
    std::uint8_t valid;
    std::uint16_t eid;
    std::uint8_t changeFlags, alFlag, cifCountHigh, cifCountLow, occurrenceChange;
    // FIG 0/9
    std::uint8_t countryValid, ltoUnique, ensembleLto, ensembleEcc, interTableId;
    // FIG 1/0
    std::uint8_t labelValid, charset;
    std::uint8_t label[kFicLabelLength];
    std::uint16_t charFlags;
};

struct FicServiceInfo {
    std::uint8_t valid, pd;
    std::uint32_t sid;
    std::uint8_t rfa, caId, numComponents;
    std::uint8_t countryValid, lto, ecc;
    std::uint8_t labelValid, charset;
    std::uint8_t label[kFicLabelLength];
    std::uint16_t charFlags;
};

struct FicComponentInfo {
    std::uint8_t valid;
    std::uint32_t sid;
    std::uint8_t tmId, ascTy, dscTy, subChId, fidcId;
    std::uint16_t scId;
    std::uint8_t ps, caFlag;
    std::uint8_t packetValid;
    std::uint16_t packetAddress;
    std::uint8_t dgFlag, sccaFlag;
    std::uint16_t scca;
    std::uint8_t caValid;
    std::uint16_t caOrg;
    std::uint8_t languageValid, language;
    std::uint8_t globalValid, scIdS;
    std::uint8_t labelValid, charset;
    std::uint8_t label[kFicLabelLength];
    std::uint16_t charFlags;
};

struct FicRegionInfo {
    std::uint8_t regionIdUpper, regionIdLower;
    std::uint8_t labelValid, charset;
    std::uint8_t label[kFicLabelLength];
    std::uint16_t charFlags;
};

struct FicRegionEntry {
    std::uint8_t kind; ///< 0 TII entry, 1 coordinates
    std::uint8_t mainId, numSubIds;
    std::uint8_t subIds[40];
    std::uint16_t latitudeCoarse, longitudeCoarse, latitudeExtent, longitudeExtent;
};

struct FicAnnouncementSupport {
    std::uint32_t sid;
    std::uint16_t asuFlags;
    std::uint16_t numClusterIds;
    std::uint8_t clusterIds[256];
};

struct FicOeAnnouncementSupport {
    std::uint32_t sid;
    std::uint16_t asuFlags;
    std::uint16_t numEids;
    std::uint16_t eids[128];
};

struct FicFmAnnouncementSupport {
    std::uint32_t sid;
    std::uint16_t numPi;
    std::uint16_t pi[128];
};

struct FicAnnouncement {
    std::uint8_t clusterId;
    std::uint16_t aswFlags;
    std::uint8_t newFlag, regionFlag, subChId, regionIdLower;
};

struct FicFmAnnouncement {
    std::uint8_t clusterId, newFlag, regionId;
    std::uint16_t pi;
};

struct FicServiceLink {
    std::uint8_t cn, oe, pd, idListFlag, la, sh, ils;
    std::uint16_t lsn;
    std::uint8_t idLq, shd, numIds;
    std::uint8_t eccs[12];
    std::uint32_t ids[12];
};

// ---- Instance, intake and record store ----

/// Writes the instance size; the three further pointers are set to null.
int DAB_FicDecoderGetMemorySize(std::uint32_t* size, void** reserved1, void** reserved2, void** reserved3);
int DAB_FicDecoderInit(FicDecoder* decoder);
int DAB_FicDecoderReset(FicDecoder* decoder);
/// For every extension e of the FIG type (0..2): parse it when bit e of mask is set.
int DAB_FicDecoderSetFigFilter(FicDecoder* decoder, std::uint8_t figType, std::uint32_t mask);
/// Up to 4 consecutive 32-byte FIBs, CRC included.
int DAB_FicDecoderPushFibs(FicDecoder* decoder, const std::uint8_t* fibs, std::uint8_t numFibs);
int DAB_FicDecoderGetFibStatistics(const FicDecoder* decoder, std::uint8_t* numFibs, std::uint8_t* crcErrors);

/// Modification counter of the list (type, extension); 0 when out of range.
std::uint32_t DAB_FicDecoderGetFigVersion(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension);
/// Number of records in the list; 0 when out of range.
std::uint32_t DAB_FicDecoderGetNumFigs(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension);
/// List walk in key order; nodes stay valid until the next push. Null at the end or out of range.
const FigNode* DAB_FicDecoderGetFirstFig(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension);
const FigNode* DAB_FicDecoderGetNextFig(const FicDecoder* decoder, const FigNode* node);
int DAB_FicDecoderGetFigData(const FicDecoder* decoder, const FigNode* node, FigRecord* record);

int DAB_FicDecoderGetFig5Data(const FicDecoder* decoder, FigRawTable* table);
int DAB_FicDecoderGetFig6Data(const FicDecoder* decoder, FigRawTable* table);
/// FIG type 5 / 6 FIGs seen since initialisation; 0 for a null instance.
std::uint32_t DAB_FicDecoderGetNumFig5(const FicDecoder* decoder);
std::uint32_t DAB_FicDecoderGetNumFig6(const FicDecoder* decoder);

// ---- Multiplex reconfiguration ----

int DAB_FicDecoderGetReconfiguration(const FicDecoder* decoder, std::uint32_t* counter, std::uint8_t* cifCountHigh,
                                     std::uint8_t* cifCountLow, std::uint8_t* changeFlags,
                                     std::uint8_t* occurrenceChange);
/// The pending change flags when they fall due at the current CIF count, else 0.
std::uint8_t DAB_FicDecoderIsChangeDue(const FicDecoder* decoder);
/// Advances the CIF count by one frame (modulo 5000).
int DAB_FicDecoderAdvanceCifCount(FicDecoder* decoder);
/// Drops the pending change; with all set, also the reconfiguration counter and the CIF count.
int DAB_FicDecoderClearPendingChange(FicDecoder* decoder, std::uint8_t all);

// ---- Query interface ----

/// The table tagged current (next 0) or next (next not 0).
int DAB_FicDecoderGetSubchannelOrganisation(const FicDecoder* decoder, FicSubchannelTable* table, std::uint8_t next);
int DAB_FicDecoderGetEnsembleInfo(const FicDecoder* decoder, FicEnsembleInfo* info);
/// The last FIG 0/10 record; 1 while none has been received.
int DAB_FicDecoderGetDateTime(const FicDecoder* decoder, FigRecord* record);

/// Number of FIG 0/2 services with that C/N.
int DAB_FicDecoderGetNumServices(const FicDecoder* decoder, std::uint8_t cn);
int DAB_FicDecoderGetService(const FicDecoder* decoder, std::uint8_t cn, int index, FicServiceInfo* info);
/// Over FIG 0/2, 0/9, 1/1, 1/5.
std::uint32_t DAB_FicDecoderGetChangeCounter(FicDecoder* decoder);
int DAB_FicDecoderResetChangeCounter(FicDecoder* decoder);

int DAB_FicDecoderGetNumComponents(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t cn);
int DAB_FicDecoderGetComponent(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t cn, int index,
                               FicComponentInfo* info);
/// Over FIG 0/2, 0/3, 0/4, 0/5, 0/8, 1/4.
std::uint32_t DAB_FicDecoderGetComponentChangeCounter(FicDecoder* decoder);
int DAB_FicDecoderResetComponentChangeCounter(FicDecoder* decoder);

int DAB_FicDecoderGetNumRegions(const FicDecoder* decoder);
int DAB_FicDecoderGetRegion(const FicDecoder* decoder, int index, FicRegionInfo* info);
/// Over FIG 0/11, 1/3.
std::uint32_t DAB_FicDecoderGetRegionChangeCounter(FicDecoder* decoder);
int DAB_FicDecoderResetRegionChangeCounter(FicDecoder* decoder);

/// regionId: 11 bits, upper part (5) then lower part (6).
int DAB_FicDecoderGetNumRegionEntries(const FicDecoder* decoder, std::uint16_t regionId, std::uint8_t gaTy);
int DAB_FicDecoderGetRegionEntry(const FicDecoder* decoder, std::uint16_t regionId, std::uint8_t gaTy, int index,
                                 FicRegionEntry* entry);
/// Over FIG 0/11.
std::uint32_t DAB_FicDecoderGetRegionEntryChangeCounter(FicDecoder* decoder);
int DAB_FicDecoderResetRegionEntryChangeCounter(FicDecoder* decoder);

/// These three return the number of identifiers written.
int DAB_FicDecoderGetAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicAnnouncementSupport* out);
int DAB_FicDecoderHasAnnouncementCluster(const FicDecoder* decoder, std::uint32_t sid, std::uint8_t clusterId);
int DAB_FicDecoderGetOeAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicOeAnnouncementSupport* out);
int DAB_FicDecoderGetFmAnnouncementSupport(const FicDecoder* decoder, std::uint32_t sid, FicFmAnnouncementSupport* out);
/// kind 0, 1, 2: over FIG 0/18, 0/25 or 0/27; 0 for another kind.
std::uint32_t DAB_FicDecoderGetAnnouncementSupportChangeCounter(FicDecoder* decoder, int kind);
int DAB_FicDecoderResetAnnouncementSupportChangeCounter(FicDecoder* decoder, int kind);

/// kind 0, 1, 2: FIG 0/19, 0/26 or 0/28 records joined through the service's FIG 0/18 cluster Ids.
int DAB_FicDecoderGetNumAnnouncements(const FicDecoder* decoder, std::uint32_t sid, int kind);
int DAB_FicDecoderGetAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, FicAnnouncement* out);
int DAB_FicDecoderGetOeAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, Fig0_26* out);
int DAB_FicDecoderGetFmAnnouncement(const FicDecoder* decoder, std::uint32_t sid, int index, FicFmAnnouncement* out);
/// kind 0, 1, 2: over FIG 0/18 and 0/19, 0/25 and 0/26, or 0/27 and 0/28; 0 for another kind.
std::uint32_t DAB_FicDecoderGetAnnouncementChangeCounter(FicDecoder* decoder, int kind);
int DAB_FicDecoderResetAnnouncementChangeCounter(FicDecoder* decoder, int kind);

int DAB_FicDecoderGetNumServiceLinks(const FicDecoder* decoder, std::uint32_t id);
int DAB_FicDecoderGetServiceLink(const FicDecoder* decoder, std::uint32_t id, int index, FicServiceLink* out);
/// Over FIG 0/6.
std::uint32_t DAB_FicDecoderGetServiceLinkChangeCounter(FicDecoder* decoder);
int DAB_FicDecoderResetServiceLinkChangeCounter(FicDecoder* decoder);
