// NML text to HTML: UTF-8 with control codes and data sections becomes an ASCII fragment.

#include <QUrl>
#include <cstring>

#include "renderer_html_private.h"

namespace {

constexpr char kImageMark = 0x0E; // stands for an image box between the passes; text never holds it
constexpr char kImageEnd = 0x0F;

struct ImageBox {
    QByteArray reference;
    QByteArray caption;
};

QByteArray hexCode(unsigned char c)
{
    static const char* hex = "0123456789ABCDEF";
    return QByteArray("0x") + hex[c >> 4] + hex[c & 15];
}

bool isContinuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

QByteArray cutAtZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

QByteArray attributeEscape(const QByteArray& text)
{
    QByteArray escaped = RUZRendererHTML::escapeHtml(text);
    escaped.replace('\'', "&#39;");
    escaped.replace('"', "&#34;");
    return escaped;
}

// The name under which the object's page stored an image of kind 3 with this type and these bytes;
// empty when the store holds no such image (the decoder did not keep the section).
QByteArray storedImageName(const RUZImages& stored, std::uint16_t objectId, const QByteArray& type,
                           const QByteArray& data)
{
    const QString prefix = QString::number(objectId) + "-";
    const QByteArray wanted = jhtml::imageType(type);
    for (auto it = stored.lower_bound(prefix); it != stored.end() && it->first.startsWith(prefix); ++it) {
        const RUZImage& image = *it->second;
        if (image.length == data.size() && wanted == image.type &&
            std::memcmp(image.data, data.constData(), static_cast<std::size_t>(data.size())) == 0)
            return it->first.toLatin1();
    }
    return {};
}

// Reference and caption of an image section (its bytes after the type byte).
bool readImageSection(const QByteArray& s, std::uint16_t objectId, const RUZImages& stored, ImageBox& box)
{
    if (s.size() <= 3)
        return false;
    const int kind = static_cast<unsigned char>(s[0]);
    const int length = static_cast<unsigned char>(s[1]) << 8 | static_cast<unsigned char>(s[2]);
    if (length == 0 || kind > 3)
        return false;
    if (kind == 3) {
        const int typeLength = static_cast<unsigned char>(s[3]);
        const qsizetype captionAt = 4 + typeLength + length;
        // The page names the image as the store does, by its bytes, so a section the decoder did not
        // keep shifts no other image's name; an image that is not stored gets no source.
        if (captionAt <= s.size())
            box.reference = storedImageName(stored, objectId, s.mid(4, typeLength), s.mid(4 + typeLength, length));
        if (captionAt + 1 < s.size() && static_cast<unsigned char>(s[captionAt]) != 0)
            box.caption = cutAtZero(s.mid(captionAt + 1, static_cast<unsigned char>(s[captionAt])));
        return true;
    }
    QByteArray reference = cutAtZero(s.mid(3, length));
    const qsizetype captionAt = 3 + length;
    if (captionAt + 1 < s.size() && static_cast<unsigned char>(s[captionAt]) != 0)
        box.caption = cutAtZero(s.mid(captionAt + 1, static_cast<unsigned char>(s[captionAt])));
    if (kind == 1)
        reference.replace("://", "/");
    // Only a remote web address or an image of the store may become an image source: any other name
    // on this server could be a page or a navigation step, which the browser's fetch would carry out.
    const auto named = stored.find(QString::fromLatin1(reference));
    if (jhtml::isRemoteWebAddress(reference) || (named != stored.end() && named->second->length > 0))
        box.reference = reference;
    return true;
}

QByteArray imageBoxHtml(const ImageBox& box)
{
    QByteArray html = "<div class='ruz_image_box'>";
    if (!box.reference.isEmpty())
        html += "<img src='" + attributeEscape(box.reference) + "' />";
    if (!box.caption.isEmpty())
        html += "<br/><i>" + RUZRendererHTML::escapeHtml(box.caption) + "</i>";
    return html + "</div>";
}

} // namespace

namespace jhtml {

QString scriptAttribute(const QByteArray& text)
{
    const QByteArray plain = RUZRenderer::stripControlCodes(text);
    QByteArray script;
    for (const char c : plain) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            continue;
        if (c == '\\' || c == '\'' || c == '"' || c == '<' || c == '>' || c == '&') {
            static const char* hex = "0123456789ABCDEF";
            script += "\\x";
            script += hex[u >> 4];
            script += hex[u & 15];
        } else {
            script += c;
        }
    }
    return QString::fromLatin1(attributeEscape(script));
}

bool isRemoteWebAddress(const QByteArray& url)
{
    const QByteArray lower = url.toLower();
    qsizetype hostStart = 0;
    if (lower.startsWith("http://"))
        hostStart = 7;
    else if (lower.startsWith("https://"))
        hostStart = 8;
    else
        return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == 0x7F)
            return false;
    qsizetype hostEnd = hostStart;
    while (hostEnd < lower.size() && !QByteArray("/?#").contains(lower[hostEnd]))
        ++hostEnd;
    QByteArray authority = lower.mid(hostStart, hostEnd - hostStart);
    if (authority.contains('@') || authority.contains('%') || authority.startsWith('['))
        return false;
    const QByteArray host = authority.left(authority.indexOf(':') < 0 ? authority.size() : authority.indexOf(':'));
    if (host.isEmpty() || host == "localhost" || host.endsWith(".localhost") || host.endsWith('.') ||
        host.startsWith("127.") || host.startsWith("0.") || host == "0" || !host.contains('.'))
        return false;
    // A host that is a number in another notation (decimal, hexadecimal) is refused as well.
    bool allNumeric = true;
    for (const char c : host)
        allNumeric &= (c >= '0' && c <= '9') || c == '.' || c == 'x';
    if (allNumeric) {
        const QList<QByteArray> parts = host.split('.');
        if (parts.size() != 4)
            return false;
        for (const QByteArray& part : parts)
            if (part.isEmpty() || part.size() > 3 || part.contains('x'))
                return false;
    }
    return true;
}

QByteArray imageType(const QByteArray& type)
{
    QByteArray out;
    for (const char c : cutAtZero(type))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += c;
    return out.left(16);
}

} // namespace jhtml

QByteArray RUZRendererHTML::escapeHtml(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size() + 16);
    int embeddings = 0;
    for (const std::uint32_t u : decodeUtf8(utf8)) {
        if (u < 128 && u != '<' && u != '>' && u != '&') {
            out += static_cast<char>(u);
        } else {
            out += "&#" + QByteArray::number(u < 0x10000 ? u : 0xFFFD) + ";";
        }
        if (u == 0x202A || u == 0x202B || u == 0x202D || u == 0x202E)
            ++embeddings;
        else if (u == 0x202C)
            --embeddings;
    }
    for (; embeddings > 0; --embeddings)
        out += "&#8236;";
    return out;
}

QByteArray RUZRendererHTML::escapeHtml(const char* data, int length)
{
    return escapeHtml(QByteArray(data, length));
}

QByteArray RUZRendererHTML::percentEncode(const QByteArray& utf8)
{
    QByteArray out;
    static const char* hex = "0123456789abcdef";
    for (const std::uint32_t u : decodeUtf8(utf8))
        if (u >= 0x20 && u <= 0x7F) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    return out;
}

QString& RUZRendererHTML::nmlToHtml(QString& out, const std::uint16_t& objectId, const std::uint8_t* text, int length,
                                    RUZStringTable& strings)
{
    return nmlToHtml(out, objectId, QByteArray(reinterpret_cast<const char*>(text), length), strings);
}

QString& RUZRendererHTML::nmlToHtml(QString& out, const std::uint16_t& objectId, const QByteArray& text,
                                    RUZStringTable& strings)
{
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    if (debug) {
        QByteArray html, run;
        auto flush = [&] {
            html += escapeHtml(run);
            run.clear();
        };
        for (qsizetype i = 0; i < n;) {
            const unsigned char c = at(i);
            if (c == 0x1A || c == 0x1B) {
                flush();
                const qsizetype span = i + 1 < n ? at(i + 1) + 3 : 1;
                html += "<span class=\"nj_debug_nml_code\">&nbsp;";
                for (qsizetype k = i; k < std::min(n, i + span); ++k)
                    html += hexCode(at(k)) + " ";
                html += "</span>";
                i += span;
            } else if (c == 0x1C || c == 0x1D) {
                flush();
                html += "<span class=\"nj_debug_nml_code\">&nbsp;";
                if (i + 1 < n && at(i + 1) < 0x80)
                    html += hexCode(c) + "&nbsp;" + hexCode(at(i + 1)) + "&nbsp;";
                html += "</span>";
                i += 2;
            } else if (c < 0x1F) {
                flush();
                html += "<span class=\"nj_debug_nml_code\">" + hexCode(c) + "</span>";
                ++i;
            } else {
                run += static_cast<char>(c);
                ++i;
            }
        }
        flush();
        out = QString::fromLatin1(html);
        return out;
    }

    // Pass 1: sections interpreted, codes without meaning dropped.
    QByteArray mid;
    std::vector<ImageBox> images;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = at(i);
        const int continuation = c >= 0xC0 && c <= 0xDF   ? 1
                                 : c >= 0xE0 && c <= 0xEF ? 2
                                 : c >= 0xF0 && c <= 0xF7 ? 3
                                                          : 0;
        if (continuation > 0) {
            bool complete = i + continuation < n;
            for (int k = 1; complete && k <= continuation; ++k)
                complete = isContinuation(at(i + k));
            if (complete) {
                mid += text.mid(i, continuation + 1);
                i += continuation + 1;
                continue;
            }
        }
        if (c == 0x1A) {
            QByteArray section;
            qsizetype j = i + 1;
            if (j < n) {
                section = text.mid(j + 1, at(j) + 1);
                j += 1 + at(j) + 1;
                while (j + 1 < n && at(j) == 0x1B) {
                    section += text.mid(j + 2, at(j + 1) + 1);
                    j += 2 + at(j + 1) + 1;
                }
            }
            i = j;
            if (section.isEmpty())
                continue;
            const unsigned char type = static_cast<unsigned char>(section[0]);
            if (type == 0x21 && section.size() >= 2) {
                strings.strings.try_emplace(static_cast<unsigned char>(section[1]), section.mid(2));
            } else if (type == 0x22 && section.size() >= 2) {
                const auto found = strings.strings.find(static_cast<unsigned char>(section[1]));
                if (found != strings.strings.end()) {
                    QByteArray value = found->second;
                    value.replace(kImageMark, "").replace(kImageEnd, "");
                    mid += value;
                }
            } else if (type == 0xC0) {
                ImageBox box;
                if (readImageSection(section.mid(1), objectId, d->images, box)) {
                    mid += kImageMark + QByteArray::number(images.size()) + kImageEnd;
                    images.push_back(box);
                }
            }
            continue;
        }
        if (c == 0x1C || c == 0x1D) {
            i += 2;
            continue;
        }
        if ((c >= 0x06 && c <= 0x0F) || c == 0x14) {
            ++i;
            continue;
        }
        mid += static_cast<char>(c);
        ++i;
    }

    // Pass 2 on the escaped text: codes to tags, image marks to boxes.
    const QByteArray escaped = escapeHtml(mid);
    QByteArray html;
    bool table = false;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '\0')
            break;
        switch (c) {
        case 0x04:
            html += table ? "</td></tr>\n<tr><td>" : "<table><tr><td>";
            table = true;
            break;
        case 0x05:
            html += "</td><td>";
            break;
        case 0x10:
            html += "<br />";
            break;
        case 0x11:
            html += "&shy;";
            break;
        case 0x12:
            html += "<b>";
            break;
        case 0x13:
            html += "</b>";
            break;
        case kImageMark: {
            const qsizetype end = escaped.indexOf(kImageEnd, i);
            const std::size_t index = escaped.mid(i + 1, end - i - 1).toULongLong();
            if (end > i && index < images.size())
                html += imageBoxHtml(images[index]);
            i = end < 0 ? escaped.size() : end;
            break;
        }
        default:
            html += c;
        }
    }
    if (table)
        html += "</td></tr>\n</table>";
    out = QString::fromLatin1(html);
    return out;
}

int RUZRendererHTML::collectDataSections(const RUZObjectBuffer* object, std::vector<RUZDataSection>& sections)
{
    const std::uint8_t* title;
    const std::uint8_t* body;
    std::uint16_t titleLength = 0, bodyLength = 0;
    RUZ_GetObjectTitle(object, &title, &titleLength);
    RUZ_GetObjectBody(object, &body, &bodyLength);
    QByteArray text(reinterpret_cast<const char*>(title), titleLength);
    text.append(reinterpret_cast<const char*>(body), bodyLength);
    const qsizetype n = text.size();
    auto at = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    int count = 0;
    qsizetype p = text.indexOf('\x1A');
    while (p >= 0 && p < n - 2) {
        const qsizetype length = at(p + 1) + 1;
        if (p + 2 + length > n)
            return -1;
        RUZDataSection section;
        section.type = at(p + 2);
        section.data = text.mid(p + 3, length - 1);
        qsizetype q = p + 2 + length;
        while (q < n - 1 && at(q) == 0x1B) {
            const qsizetype more = at(q + 1) + 1;
            if (q + 2 + more > n)
                return -1;
            section.data += text.mid(q + 2, more);
            q += more + 2;
        }
        sections.push_back(section);
        ++count;
        p = text.indexOf('\x1A', q);
    }
    return count;
}
