#include "common/json/json_value.h"

namespace {

QString clean(const QString& text)
{
    QString result = text.trimmed();
    result.remove(QLatin1Char('\n'));
    return result;
}

/// JSON string escaping of double quotes, backslashes and control characters (RFC 8259, 7); for a page script
/// also "<" and "{", so that a text can neither end the script element nor open a template placeholder.
QString escape(const QString& text, bool forScript)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (u == u'"') {
            out += QStringLiteral("\\\"");
        } else if (u < 0x20) {
            switch (u) {
            case u'\b':
                out += QStringLiteral("\\b");
                break;
            case u'\f':
                out += QStringLiteral("\\f");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            default:
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            }
        } else if (forScript && (u == u'<' || u == u'{')) {
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

JsonValue::JsonValue() = default;

JsonValue::JsonValue(const int& kind) : kind_(kind) {}

JsonValue::JsonValue(const QString& key, const int& kind) : kind_(kind), key_(clean(key)) {}

JsonValue::JsonValue(const QString& key, const QString& text) : kind_(Value), key_(clean(key)), text_(clean(text)) {}

JsonValue::JsonValue(const QString& key, const JsonValue& other) : kind_(other.kind_), key_(clean(key))
{
    if (kind_ == None) {
        kind_ = Value;
        return;
    }
    text_ = other.text_;
    members_ = other.members_;
    items_ = other.items_;
}

JsonValue::JsonValue(const QString& key, const QVector<JsonValue>& list, const int& kind)
    : kind_(kind), key_(clean(key))
{
    if (kind_ == Object)
        members_ = list;
    else if (kind_ == Array)
        items_ = list;
    else
        kind_ = Value;
}

JsonValue& JsonValue::add(const JsonValue& value)
{
    if (value.kind_ == None)
        return *this;
    switch (kind_) {
    case Object:
        members_.append(value);
        break;
    case Array:
        items_.append(value);
        break;
    case Value:
        if (!key_.isEmpty())
            members_.append(JsonValue(key_, text_));
        key_.clear();
        text_.clear();
        kind_ = Object;
        members_.append(value);
        break;
    default:
        break;
    }
    return *this;
}

void JsonValue::removeArrayEntry(const QString& key, const QString& text)
{
    if (kind_ != Array)
        return;
    for (auto i = items_.size() - 1; i >= 0; --i) {
        const JsonValue& item = items_[i];
        if (item.kind_ != Object)
            continue;
        for (const JsonValue& member : item.members_) {
            if (member.key_ == key && member.text_ == text) {
                items_.remove(i);
                break;
            }
        }
    }
}

bool JsonValue::isEmpty() const
{
    switch (kind_) {
    case Value:
        return key_.isEmpty();
    case Object:
        return members_.isEmpty();
    case Array:
        return key_.isEmpty() && items_.isEmpty();
    default:
        return true;
    }
}

QString JsonValue::formatValue(const QString& text, bool forScript)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text;
    // Bare only when the number reads back as the same text: "007" and "+1" stay strings.
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok && QString::number(number) == text)
        return text;
    return QLatin1Char('"') + escape(text, forScript) + QLatin1Char('"');
}

QString JsonValue::serialize(bool forScript) const
{
    QString body;
    switch (kind_) {
    case Value:
        body = formatValue(text_, forScript);
        break;
    case Object: {
        QStringList parts;
        for (const JsonValue& member : members_)
            if (!member.isEmpty())
                parts << member.serialize(forScript);
        body = QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
        break;
    }
    case Array: {
        QStringList parts;
        for (const JsonValue& item : items_)
            parts << item.serialize(forScript);
        body = QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
        break;
    }
    default:
        break;
    }
    if (key_.isEmpty())
        return body;
    return QLatin1Char('"') + escape(key_, forScript) + QStringLiteral("\":") + body;
}

QString JsonValue::toString() const
{
    if ((kind_ == Object || kind_ == Array) && key_.isEmpty())
        return serialize(false);
    return QLatin1Char('{') + serialize(false) + QLatin1Char('}');
}

QString JsonValue::toScriptString() const
{
    if ((kind_ == Object || kind_ == Array) && key_.isEmpty())
        return serialize(true);
    return QLatin1Char('{') + serialize(true) + QLatin1Char('}');
}
