#include "common/templates/html_template.h"

#include <QFile>
#include <QRegularExpression>

#include "common/json/json_value.h"
#include "common/templates/template_environment.h"

namespace ZTV {

namespace {

// Inclusions nested deeper than this, and a file that includes itself, contribute nothing.
constexpr int kMaxIncludeDepth = 16;

const QString kInstructionsMarker = QStringLiteral("<!-- TEMPLATE_INSTRUCTIONS -->");
const QString kInstructionsPlaceholder = QStringLiteral("{TEMPLATE_INSTRUCTIONS}");

const QString kInstructionsStyle = QStringLiteral(
    "\n<style type='text/css'>\n"
    ".template-instructions { background-color: #FFFFFF; margin: 4px; padding: 2px; border: 1px solid #000000; "
    "text-align: left; }\n"
    ".template-instructions th { padding-left: 8px; font-weight: bold; vertical-align: top; }\n"
    ".template-instructions td { vertical-align: top; }\n"
    "</style>\n");

bool isTrue(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("false");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The end of a tag that starts at `from` (after its name): attribute values in quotes may hold ">".
qsizetype tagEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('>'))
            return i + 1;
        if (text[i] != QLatin1Char('='))
            continue;
        qsizetype value = i + 1;
        while (value < text.size() && text[value].isSpace())
            ++value;
        if (value < text.size() && (text[value] == QLatin1Char('"') || text[value] == QLatin1Char('\''))) {
            const qsizetype close = text.indexOf(text[value], value + 1);
            if (close < 0)
                return -1;
            i = close;
        }
    }
    return -1;
}

// Where the start tag of `element` ends in the markup of the page, with its end tag after it; -1 when there
// is none. Comments, attribute values and the text of script, style, title and textarea elements are no
// markup (HTML Living Standard, 13.2.5), so a "<body>" inside a script string is not the page's body.
qsizetype markupStartTagEnd(const QString& text, QLatin1String element)
{
    static const QLatin1String rawTextElements[] = {QLatin1String("script"), QLatin1String("style"),
                                                    QLatin1String("title"), QLatin1String("textarea")};
    for (qsizetype at = text.indexOf(QLatin1Char('<')); at >= 0; at = text.indexOf(QLatin1Char('<'), at)) {
        static const QLatin1String commentStart("<!--");
        static const QLatin1String commentEnd("-->");
        if (QStringView(text).mid(at, commentStart.size()) == commentStart) {
            const qsizetype close = text.indexOf(commentEnd, at + commentStart.size());
            if (close < 0)
                return -1;
            at = close + commentEnd.size();
            continue;
        }
        const bool endTag = at + 1 < text.size() && text[at + 1] == QLatin1Char('/');
        const qsizetype nameStart = at + (endTag ? 2 : 1);
        if (nameStart >= text.size() || (!isAsciiLetter(text[nameStart]) && text[nameStart] != QLatin1Char('!') &&
                                         text[nameStart] != QLatin1Char('?'))) {
            ++at; // a "<" of the text
            continue;
        }
        qsizetype nameEnd = nameStart + 1;
        while (nameEnd < text.size() && !text[nameEnd].isSpace() && text[nameEnd] != QLatin1Char('>') &&
               text[nameEnd] != QLatin1Char('/'))
            ++nameEnd;
        const QString name = text.mid(nameStart, nameEnd - nameStart).toLower();
        const qsizetype end = tagEnd(text, nameEnd);
        if (end < 0)
            return -1;
        at = end;
        if (endTag)
            continue;
        if (name == element)
            return text.indexOf(QLatin1String("</") + element + QLatin1Char('>'), end, Qt::CaseInsensitive) < 0 ? -1
                                                                                                                : end;
        for (const QLatin1String raw : rawTextElements) {
            if (name == raw) {
                const qsizetype close = text.indexOf(QLatin1String("</") + raw, end, Qt::CaseInsensitive);
                if (close < 0)
                    return -1;
                at = close;
            }
        }
    }
    return -1;
}

} // namespace

HtmlTemplate::HtmlTemplate(const QString& templateName)
{
    if (!templateName.isEmpty())
        load(templateName);
}

bool HtmlTemplate::load(const QString& templateName)
{
    if (templateName.isEmpty() || !templateName.startsWith(QLatin1Char('/')))
        return false;
    if (templateName != templateName_) {
        templateName_ = templateName;
        templateLog(0, QStringLiteral("HtmlTemplate::load() (templateName: '") + templateName + QStringLiteral("')"));
    }
    pageText_ = loadTemplateContent(templateName, true);
    if (pageText_.isEmpty())
        return false;
    cachedText_ = pageText_;
    return true;
}

QString HtmlTemplate::loadTemplateContent(const QString& name, bool logErrors)
{
    QString relative = name;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const TemplateEnvironment environment = templateEnvironment();
    const QString path = templateResourcePath(environment, relative);
    if (activeFiles_.contains(path))
        return {};
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (logErrors) {
            templateLog(kTemplateLogError,
                        QStringLiteral("HtmlTemplate::loadTemplateContent() -> error: could not open file for read '") +
                            path + QStringLiteral("'"));
        }
        return {};
    }
    QString text = QString::fromLatin1(file.readAll());
    const qsizetype height = definitions_.size();

    static const QRegularExpression definition(QStringLiteral("<!-- #replace \"([^\"]*)\":\"([^\"]*)\" -->"));
    for (qsizetype pos = 0;;) {
        const QRegularExpressionMatch match = definition.match(text, pos);
        if (!match.hasMatch())
            break;
        definitions_.append(TemplateVariable(match.captured(1), match.captured(2)));
        pos = match.capturedStart();
        text.remove(pos, match.capturedLength());
    }

    static const QRegularExpression inclusion(QStringLiteral("<!-- #include \"([^\"]*)\" -->"));
    for (qsizetype pos = 0;;) {
        const QRegularExpressionMatch match = inclusion.match(text, pos);
        if (!match.hasMatch())
            break;
        QString included;
        if (activeFiles_.size() < kMaxIncludeDepth) {
            activeFiles_.append(path);
            included = loadTemplateContent(match.captured(1), false);
            activeFiles_.removeLast();
        }
        pos = match.capturedStart();
        text.replace(pos, match.capturedLength(), included);
        pos += included.size();
    }

    for (qsizetype i = definitions_.size() - 1; i >= 0; --i) {
        const TemplateVariable entry = definitions_[i];
        if (entry.isList)
            setList(entry.name, entry.list, &text);
        else
            setPlain(entry, &text);
    }
    definitions_.resize(height);
    return text;
}

void HtmlTemplate::refresh()
{
    pageVariables_.clear();
    if (forceReload_ || templateEnvironment().noTemplateCache) {
        if (load(templateName_)) {
            forceReload_ = false;
            return;
        }
    }
    pageText_ = cachedText_;
}

void HtmlTemplate::setVariable(const QString& name, const QString& value, QString* target)
{
    setPlain(TemplateVariable(name, value), target);
}

void HtmlTemplate::setOutsideText(const QString& name, const QString& value, QString* target)
{
    setPlain(TemplateVariable::outsideText(name, value), target);
}

void HtmlTemplate::setPlain(const TemplateVariable& variable, QString* target)
{
    if (variable.name.isEmpty())
        return;
    if (!target) {
        pageVariables_.append(variable);
        target = &pageText_;
    }
    applyConditionals(variable.name, isTrue(variable.value), *target);
    target->replace(QLatin1Char('{') + variable.name + QLatin1Char('}'), variable.pageText());
}

void HtmlTemplate::applyConditionals(const QString& name, bool truth, QString& text) const
{
    // The name stands in the pattern as it is, as the template language defines.
    const QRegularExpression opening(QStringLiteral("<if(not)? ") + name + QStringLiteral(">"));
    if (!opening.isValid())
        return;
    for (qsizetype pos = 0;;) {
        const QRegularExpressionMatch match = opening.match(text, pos);
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const bool negated = match.capturedLength(1) > 0;
        const QString closing = QStringLiteral("</if") + (negated ? QStringLiteral("not") : QString()) +
                                QLatin1Char(' ') + name + QLatin1Char('>');
        const qsizetype end = text.indexOf(closing, match.capturedEnd());
        if (end < 0) {
            pos = start + 1;
            continue;
        }
        if (negated != truth) {
            text.remove(end, closing.size());
            text.remove(start, match.capturedLength());
        } else {
            text.remove(start, end + closing.size() - start);
        }
        pos = start;
    }
}

void HtmlTemplate::setList(const QString& name, const TemplateList& list, QString* target)
{
    if (name.isEmpty())
        return;
    if (!target) {
        pageVariables_.append(TemplateVariable(name, list));
        target = &pageText_;
    }
    setPlain(TemplateVariable(name, boolText(!list.isEmpty())), target);
    expandListBlocks(name, list, *target);
    expandJsonDirectives(name, *target);
}

void HtmlTemplate::expandListBlocks(const QString& name, const TemplateList& list, QString& text)
{
    const QString begin = QStringLiteral("<!-- begin:") + name + QStringLiteral(" -->");
    const QString end = QStringLiteral("<!-- end:") + name + QStringLiteral(" -->");
    const QString prefix = name + QLatin1Char(':');
    for (qsizetype pos = 0;;) {
        const qsizetype start = text.indexOf(begin, pos);
        if (start < 0)
            break;
        const qsizetype bodyStart = start + begin.size();
        const qsizetype stop = text.indexOf(end, bodyStart);
        if (stop < 0) {
            text.remove(start, begin.size());
            pos = start;
            continue;
        }
        const QString body = text.mid(bodyStart, stop - bodyStart);
        QString joined;
        const qsizetype rows = list.size();
        for (qsizetype i = 0; i < rows; ++i) {
            QString item = body;
            for (const TemplateVariable& field : list[i]) {
                if (field.isList) {
                    setList(prefix + field.name, field.list, &item);
                } else {
                    TemplateVariable keyed = field;
                    keyed.name = prefix + field.name;
                    setPlain(keyed, &item);
                }
            }
            setVariable(prefix + QStringLiteral("__INDEX__"), QString::number(i), &item);
            setVariable(prefix + QStringLiteral("__INDEX+ONE__"), QString::number(i + 1), &item);
            setVariable(prefix + QStringLiteral("__FIRST_ITEM__"), boolText(i == 0), &item);
            setVariable(prefix + QStringLiteral("__LAST_ITEM__"), boolText(i == rows - 1), &item);
            joined += item;
        }
        text.replace(start, stop + end.size() - start, joined);
        pos = start + joined.size();
    }
}

void HtmlTemplate::expandJsonDirectives(const QString& name, QString& text) const
{
    const QRegularExpression directive(QStringLiteral("<!--\\s*#json\\s*") + name +
                                       QStringLiteral("\\s*as\\s*([^\\s]*)\\s*-->"));
    if (!directive.isValid())
        return;
    for (qsizetype pos = 0;;) {
        const QRegularExpressionMatch match = directive.match(text, pos);
        if (!match.hasMatch())
            break;
        const QString variable = match.captured(1);
        if (variable.isEmpty()) {
            pos = match.capturedEnd();
            continue;
        }
        const QString json = JsonValue(QString(), toJson(name)).toScriptString();
        const QString statement = QStringLiteral("var ") + variable + QStringLiteral(" = ") + json + QLatin1Char(';');
        text.replace(match.capturedStart(), match.capturedLength(), statement);
        pos = match.capturedStart() + statement.size();
    }
}

void HtmlTemplate::setRecord(const QString& prefix, const TemplateRecord& record, QString* target)
{
    if (!target) {
        pageVariables_.append(TemplateVariable(prefix, TemplateList{record}));
        target = &pageText_;
    }
    if (!prefix.isEmpty())
        setPlain(TemplateVariable(prefix, boolText(!record.isEmpty())), target);
    for (const TemplateVariable& field : record) {
        const QString key = prefix.isEmpty() ? field.name : prefix + QLatin1Char(':') + field.name;
        if (field.isList) {
            setList(key, field.list, target);
        } else {
            TemplateVariable keyed = field;
            keyed.name = key;
            setPlain(keyed, target);
        }
    }
}

QString HtmlTemplate::render()
{
    const TemplateEnvironment environment = templateEnvironment();
    setVariable(QStringLiteral("ZTV_APP_NAME_FULL"), environment.applicationNameFull);
    setVariable(QStringLiteral("LANGUAGE"), environment.language, &pageText_);
    setVariable(QStringLiteral("PAGE-REFRESH"), QString::number(environment.refreshTime), &pageText_);
    setVariable(QStringLiteral("ENABLE_AUDIO"), boolText(environment.hasAudio), &pageText_);
    for (const auto& [optionName, enabled] : environment.options)
        setVariable(QStringLiteral("ENABLE_") + optionName, boolText(enabled), &pageText_);

    removeLeftOverConditionals(pageText_);
    removeComments(pageText_, environment.showInstructions);
    if (environment.showInstructions)
        insertInstructions(pageText_);
    rendered_ = pageText_.toUtf8();
    return pageText_;
}

QByteArray HtmlTemplate::content()
{
    render();
    return rendered_;
}

void HtmlTemplate::removeLeftOverConditionals(QString& text) const
{
    static const QRegularExpression opening(QStringLiteral("<if(not)? ([^>]*)>"));
    for (qsizetype pos = 0;;) {
        const QRegularExpressionMatch match = opening.match(text, pos);
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const bool negated = match.capturedLength(1) > 0;
        const QString closing = QStringLiteral("</if") + (negated ? QStringLiteral("not") : QString()) +
                                QLatin1Char(' ') + match.captured(2) + QLatin1Char('>');
        const qsizetype end = text.indexOf(closing, match.capturedEnd());
        if (end < 0) {
            pos = start + 1;
            continue;
        }
        if (negated) {
            text.remove(end, closing.size());
            text.remove(start, match.capturedLength());
        } else {
            text.remove(start, end + closing.size() - start);
        }
        pos = start;
    }
}

void HtmlTemplate::removeComments(QString& text, bool showInstructions) const
{
    const QLatin1String opener("<!--");
    const QLatin1String closer("-->");
    qsizetype start = text.lastIndexOf(opener);
    while (start >= 0) {
        const qsizetype end = text.indexOf(closer, start);
        if (end < 0) {
            start = start > 0 ? text.lastIndexOf(opener, start - 1) : -1;
            continue;
        }
        const qsizetype length = end + closer.size() - start;
        if (showInstructions && QStringView(text).mid(start, length) == kInstructionsMarker)
            text.replace(start, length, kInstructionsPlaceholder);
        else
            text.remove(start, length);
        // Text after the comment was scanned already; a removal can only join a new opener up to here.
        start = text.lastIndexOf(opener, start);
    }
}

void HtmlTemplate::insertInstructions(QString& text) const
{
    // Both go where the page's own markup has its head and body, never into a script or a value.
    const qsizetype head = markupStartTagEnd(text, QLatin1String("head"));
    if (head >= 0)
        text.insert(head, kInstructionsStyle);

    QString table = QStringLiteral("<center><table class='template-instructions'>\n");
    for (const TemplateVariable& variable : pageVariables_)
        table += instructionRow(variable);
    table += QStringLiteral("</table></center>\n");

    const qsizetype marker = text.indexOf(kInstructionsPlaceholder);
    if (marker >= 0) {
        text.replace(marker, kInstructionsPlaceholder.size(), table);
        return;
    }
    const qsizetype body = markupStartTagEnd(text, QLatin1String("body"));
    if (body >= 0)
        text.insert(body, table);
}

QString HtmlTemplate::instructionRow(const TemplateVariable& variable)
{
    QString value;
    if (!variable.isList) {
        value = variable.pageText();
    } else if (variable.list.isEmpty()) {
        value = QStringLiteral("EMPTY");
    } else {
        for (const TemplateRecord& row : variable.list) {
            value += QStringLiteral("<table class='template-instructions'>\n");
            for (const TemplateVariable& field : row)
                value += instructionRow(field);
            value += QStringLiteral("</table>\n");
        }
    }
    return QStringLiteral("<tr><th>") + variable.name + QStringLiteral("</th><td>:</td><td>") + value +
           QStringLiteral("</td></tr>\n");
}

JsonValue HtmlTemplate::toJson(const QString& name) const
{
    const QString contentKey = QStringLiteral("content");
    if (name.isEmpty()) {
        JsonValue all(contentKey, JsonValue::Object);
        for (const TemplateVariable& variable : pageVariables_)
            all.add(variable.toJson());
        return all;
    }
    const TemplateVariable* found = nullptr;
    for (const QString& part : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        for (const TemplateVariable& variable : pageVariables_) {
            if (variable.name == part) {
                found = &variable;
                break;
            }
        }
    }
    if (!found)
        return JsonValue(contentKey, JsonValue::Object);
    return JsonValue(contentKey, found->toJson());
}

} // namespace ZTV
