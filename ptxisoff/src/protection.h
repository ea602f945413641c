#pragma once

// Protection signalling: "sinf" with "frma", "schm" and "schi" (ISO/IEC 14496-12, 8.12), the
// ISMACryp 1.1 boxes "iKMS", "iSFM", "iSLT" and the OMA DRM 2 boxes "odkm", "osfm", "ohdr".

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "box_reader.h"
#include "box_writer.h"

class CISONode;

enum DRMType : int { kDRMNone = 0, kDRMISMACryp = 1, kDRMOMAPDCF = 2 };

struct OMACommonHeaders {
    std::uint8_t encryptionMethod = 0;
    std::uint8_t paddingScheme = 0;
    std::uint64_t plaintextLength = 0;
    std::vector<std::uint8_t> contentId;                             ///< with its terminating zero when set
    std::vector<std::uint8_t> rightsIssuerUrl;                       ///< with its terminating zero when set
    std::vector<std::pair<std::string, std::string>> textualHeaders; ///< name with colon, value
};

struct ProtectionInfo {
    static constexpr std::size_t kMaxTextualHeaders = 64;

    std::uint32_t originalFormat = 0;
    std::uint32_t schemeType = 0x69414543; // "iAEC"
    std::uint32_t schemeVersion = 1;
    std::uint32_t schemeFlags = 0;
    std::vector<std::uint8_t> schemeUri; ///< with its terminating zero
    int drmType = kDRMNone;

    // ISMACryp
    std::uint32_t kmsId = 0;
    std::uint32_t kmsVersion = 0;
    std::vector<std::uint8_t> kmsUri;              ///< with its terminating zero
    std::array<std::uint8_t, 3> sampleFormat = {}; ///< selective encryption bit, key indicator length, IV length
    std::array<std::uint8_t, 8> salt = {};
    OMACommonHeaders headers;
};

/// Reads a "sinf" payload.
void readProtectionInfo(BoxCursor& payload, ProtectionInfo& info, CISONode* node);
void writeProtectionInfo(BoxWriter& out, const ProtectionInfo& info);
