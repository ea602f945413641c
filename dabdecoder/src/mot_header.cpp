#include "mot_header.h"

#include <cstring>

namespace dab {

namespace {

std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

int parseMotHeader(const std::uint8_t* data, std::uint32_t available, std::uint8_t permitOutdated, DABMOT_WLD_Header& h)
{
    const std::uint16_t transportId = h.transportId;
    std::memset(&h, 0, sizeof(h));
    h.transportId = transportId;
    if (data == nullptr || available < kMotHeaderCoreBytes)
        return kDabMotMissingResource;
    h.bodySize = be32(data) >> 4;
    h.headerSize = static_cast<std::uint16_t>(((data[3] & 0x0F) << 9) | (data[4] << 1) | (data[5] >> 7));
    h.contentType = static_cast<std::uint16_t>((data[5] >> 1) & 0x3F);
    h.contentSubType = static_cast<std::uint16_t>(((data[5] & 1) << 8) | data[6]);
    h.permitOutdatedVersions = permitOutdated;
    if (h.headerSize < kMotHeaderCoreBytes || h.headerSize > available)
        return kDabMotMissingResource;
    h.headerExtension = data + kMotHeaderCoreBytes;
    bool valid = true;
    const bool complete = forEachMotParameter(h.headerExtension, h.headerSize - kMotHeaderCoreBytes,
                                              [&](std::uint8_t id, const std::uint8_t* value, std::uint32_t size) {
                                                  switch (id) {
                                                  case kMotPermitOutdatedVersions:
                                                      if (size >= 1)
                                                          h.permitOutdatedVersions = value[0];
                                                      break;
                                                  case kMotContentName:
                                                      if (size < 1) {
                                                          valid = false;
                                                          return false;
                                                      }
                                                      h.contentName = value + 1;
                                                      h.contentNameLength = size - 1;
                                                      break;
                                                  case kMotUniqueBodyVersion:
                                                      if (size >= 4)
                                                          h.uniqueBodyVersion = be32(value);
                                                      break;
                                                  case kMotMimeType:
                                                      h.mimeType = value;
                                                      h.mimeTypeLength = size;
                                                      break;
                                                  case kMotCompressionType:
                                                      if (size >= 1)
                                                          h.compressionType = value[0];
                                                      break;
                                                  case kMotCaInfo:
                                                      h.caFlag = 1;
                                                      break;
                                                  default:
                                                      break;
                                                  }
                                                  return true;
                                              });
    return complete && valid ? kDabMotOk : kDabMotMissingResource;
}

int parseMotDirectory(DABMOT_WLD_Dir& dir, std::uint32_t size)
{
    const std::uint8_t* b = dir.buffer;
    if (b == nullptr || size < kMotDirectoryHeaderBytes || (b[0] & 0x80) != 0)
        return kDabMotMissingResource;
    dir.directorySize = be32(b) & 0x3FFFFFFF;
    dir.numberOfObjects = static_cast<std::uint16_t>(b[4] << 8 | b[5]);
    dir.dataCarouselPeriod = static_cast<std::uint32_t>(b[6] << 16 | b[7] << 8 | b[8]);
    dir.segmentSize = static_cast<std::uint16_t>((b[9] & 0x1F) << 8 | b[10]);
    dir.directoryExtensionLength = static_cast<std::uint16_t>(b[11] << 8 | b[12]);
    if (dir.directorySize > size || dir.directorySize < kMotDirectoryHeaderBytes ||
        kMotDirectoryHeaderBytes + dir.directoryExtensionLength > dir.directorySize)
        return kDabMotMissingResource;
    dir.sortedHeaderInformation = 0;
    dir.defaultPermitOutdatedVersions = 0;
    const bool complete = forEachMotParameter(b + kMotDirectoryHeaderBytes, dir.directoryExtensionLength,
                                              [&](std::uint8_t id, const std::uint8_t* value, std::uint32_t length) {
                                                  if (id == kMotSortedHeaderInformation)
                                                      dir.sortedHeaderInformation = 1;
                                                  else if (id == kMotPermitOutdatedVersions && length >= 1)
                                                      dir.defaultPermitOutdatedVersions = value[0];
                                                  return true;
                                              });
    if (!complete)
        return kDabMotMissingResource;
    dir.firstEntry = b + kMotDirectoryHeaderBytes + dir.directoryExtensionLength;
    // Every listed entry must lie inside DirectorySize.
    const std::uint8_t* entry = dir.firstEntry;
    for (int i = 0; i < dir.numberOfObjects; ++i) {
        DABMOT_WLD_Header header;
        const std::uint8_t* next = nullptr;
        if (parseDirectoryEntry(dir, entry, header, &next) != kDabMotOk)
            return kDabMotMissingResource;
        entry = next;
    }
    dir.pucNextHdr = dir.firstEntry;
    return kDabMotOk;
}

int parseDirectoryEntry(const DABMOT_WLD_Dir& dir, const std::uint8_t* entry, DABMOT_WLD_Header& header,
                        const std::uint8_t** next)
{
    const std::uint8_t* end = dir.buffer + dir.directorySize;
    if (entry == nullptr || entry < dir.buffer || entry >= end)
        return kDabMotLastEntry;
    const auto available = static_cast<std::uint32_t>(end - entry);
    if (available < 2 + kMotHeaderCoreBytes)
        return kDabMotMissingResource;
    header.transportId = static_cast<std::uint16_t>(entry[0] << 8 | entry[1]);
    const int status = parseMotHeader(entry + 2, available - 2, dir.defaultPermitOutdatedVersions, header);
    if (status != kDabMotOk)
        return status;
    *next = entry + 2 + header.headerSize;
    return kDabMotOk;
}

} // namespace dab
