#pragma once

#include <QString>
#include <QVector>

class JsonValue;
struct TemplateVariable;

/// One row of a list, or one record: fields in insertion order.
using TemplateRecord = QVector<TemplateVariable>;
/// The rows of a list-valued variable.
using TemplateList = QVector<TemplateRecord>;

/// A value handed to the template engine: a text, or a list of records.
struct TemplateVariable {
    QString name;
    QString value;
    bool isList = false;
    TemplateList list;
    /// The text came from outside the program (a broadcast label, a text message, a name a server chose):
    /// pages receive it HTML-escaped, JSON receives it as it is.
    bool isOutsideText = false;

    TemplateVariable() = default;
    TemplateVariable(const QString& name, const QString& value);
    TemplateVariable(const QString& name, const TemplateList& list);
    /// A plain variable whose text came from outside.
    static TemplateVariable outsideText(const QString& name, const QString& value);

    /// The text that a placeholder of this variable becomes.
    QString pageText() const;

    JsonValue toJson() const;
    static JsonValue listToJson(const TemplateList& list);
};

/// HTML-escapes a text for a page, "{" included, so that no later placeholder is found inside it.
QString escapeOutsideText(const QString& text);
