#include "common/templates/template_variable.h"

#include "common/json/json_value.h"

TemplateVariable::TemplateVariable(const QString& variableName, const QString& text) : name(variableName), value(text)
{
}

TemplateVariable::TemplateVariable(const QString& variableName, const TemplateList& rows)
    : name(variableName), isList(true), list(rows)
{
}

TemplateVariable TemplateVariable::outsideText(const QString& variableName, const QString& text)
{
    TemplateVariable variable(variableName, text);
    variable.isOutsideText = true;
    return variable;
}

QString TemplateVariable::pageText() const
{
    return isOutsideText ? escapeOutsideText(value) : value;
}

QString escapeOutsideText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        case '{':
            escaped += QLatin1String("&#123;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

JsonValue TemplateVariable::toJson() const
{
    if (!isList)
        return JsonValue(name, value);
    JsonValue array(name, JsonValue::Array);
    for (const TemplateRecord& row : list) {
        JsonValue object(QString(), JsonValue::Object);
        for (const TemplateVariable& field : row)
            object.add(field.toJson());
        array.add(object);
    }
    return array;
}

JsonValue TemplateVariable::listToJson(const TemplateList& rows)
{
    return TemplateVariable(QString(), rows).toJson();
}
