#pragma once

#include <QString>
#include <QVector>

/// A JSON text under construction: a plain value, an object, an array or none. Every value is a text;
/// "true", "false" and 32-bit decimal integers in canonical form are written bare, anything else quoted.
/// Keys and texts lose surrounding white space and line feeds; double quotes, backslashes and control
/// characters are escaped, so that a reader gets every other character back as it was.
class JsonValue {
public:
    enum Kind : int { Value = 0, Object = 1, Array = 2, None = 3 };

    JsonValue();
    explicit JsonValue(const int& kind);
    JsonValue(const QString& key, const int& kind);
    JsonValue(const QString& key, const QString& text);
    JsonValue(const QString& key, const char* text) : JsonValue(key, QString::fromUtf8(text)) {}
    JsonValue(const QString& key, const JsonValue& other);
    JsonValue(const QString& key, const QVector<JsonValue>& list, const int& kind);

    JsonValue& add(const JsonValue& value);
    JsonValue& operator<<(const JsonValue& value) { return add(value); }
    JsonValue& addValue(const QString& key, const QString& text) { return add(JsonValue(key, text)); }
    void removeArrayEntry(const QString& key, const QString& text);

    bool isEmpty() const;
    QString toString() const;
    /// The same text for a page script: "<" and "{" inside strings become \u003c and \u007b.
    QString toScriptString() const;

    int kind() const { return kind_; }
    const QString& key() const { return key_; }
    const QString& text() const { return text_; }
    const QVector<JsonValue>& members() const { return members_; }
    const QVector<JsonValue>& items() const { return items_; }

    /// The value text of a plain value.
    static QString formatValue(const QString& text, bool forScript = false);

private:
    QString serialize(bool forScript) const;

    int kind_ = Object;
    QString key_;
    QString text_;
    QVector<JsonValue> members_;
    QVector<JsonValue> items_;
};
