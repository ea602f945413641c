// Journaline from the broadcast to the HTML: the input is a sequence of chunks (a 16-bit big-endian
// length, then that many bytes), each handed to the decoder as a data group; the last one is also
// restored as an object-cache image. Then every kind of page is rendered for the objects received.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "journaline/ruz_renderer_html.h"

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
        const std::uint8_t* chunk = data + at + 2;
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
