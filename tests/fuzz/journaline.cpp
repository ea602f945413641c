// Journaline from the broadcast to the HTML: the input is a sequence of chunks (a 16-bit big-endian
// length, then that many bytes), each handed to the decoder as a data group; the last one is also
// restored as an object-cache image. Then every kind of page is rendered for the objects received. A data group
// whose header has the CRC flag gets its CRC made right, so that the fuzzer reaches the objects behind it.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "journaline/ruz_renderer_html.h"

namespace {

/// CRC-16 of the MSC data groups (x^16 + x^12 + x^5 + 1, preset all ones, sent inverted).
std::uint16_t dataGroupCrc(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc = static_cast<std::uint16_t>(crc ^ data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return static_cast<std::uint16_t>(~crc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RUZRendererHTML renderer(false, false, "fuzz-style-none", "");
    renderer.pageRoot = "/j/";
    renderer.addHttpHeader = false;
    if (renderer.initRenderer(true, 0) != 0)
        return 0;
    std::vector<std::uint16_t> ids{0};
    QByteArray last;
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>(std::size_t{data[at]} << 8 | data[at + 1], size - at - 2);
        std::vector<std::uint8_t> group(data + at + 2, data + at + 2 + length);
        if (length >= 4 && (group[0] & 0x40) != 0) {
            const std::uint16_t crc = dataGroupCrc(group.data(), length - 2);
            group[length - 2] = static_cast<std::uint8_t>(crc >> 8);
            group[length - 1] = static_cast<std::uint8_t>(crc);
        }
        const std::uint8_t* chunk = group.data();
        renderer.processDataGroup(chunk, static_cast<int>(length));
        if (length >= 4)
            ids.push_back(static_cast<std::uint16_t>(chunk[2] << 8 | chunk[3]));
        last = QByteArray(reinterpret_cast<const char*>(chunk), static_cast<qsizetype>(length));
        at += 2 + length;
    }
    RUZRendererHTML restored(false, false, "fuzz-style-none", "");
    restored.initRenderer(true, 0);
    restored.setObjectCache(last);

    QByteArray reply;
    auto request = [&](RUZRendererHTML& r, const QString& path) {
        r.handleRequest("GET " + path + " HTTP/1.1\r\n\r\n", reply);
    };
    for (const std::uint16_t id : ids) {
        const QString number = QString::number(id);
        request(renderer, "/" + number + ".html?hist=0," + number);
        request(renderer, "/" + number + ".html?debug");
        request(renderer, "/" + number + ".kml");
        request(renderer, "/" + number + "-1.png");
    }
    for (const char* path : {"/nav_next", "/nav_prev", "/nav_up", "/statistics", "/ajax?getVersion=0", "/x"})
        request(renderer, path);
    request(restored, "/0.html");
    QByteArray image;
    restored.getObjectCache(image);
    return 0;
}
