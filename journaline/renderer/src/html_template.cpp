#include "journaline/html_template.h"

#include <QFile>
#include <QRegularExpression>

#include "journaline/profiling.h"

namespace {

// A value set by a page builder stands in the text as kTokenOpen, its index, kTokenClose until the
// page is rendered. Both are non-characters, which no template file and no escaped text holds.
constexpr QChar kTokenOpen(0xFDD0);
constexpr QChar kTokenClose(0xFDD1);
constexpr int kMaxIncludeDepth = 16;

HtmlTemplate::PrepareCallback prepareCallback = nullptr;

QString withSlash(const QString& component)
{
    if (!component.isEmpty() && !component.endsWith('/'))
        return component + '/';
    return component;
}

// The position after the first opening tag of the element (with or without attributes) that has its
// closing tag after it; -1 when there is none.
qsizetype openingTagEnd(const QString& page, const QString& element)
{
    const QRegularExpression tag("<" + element + "(\\s[^>]*)?>");
    const QRegularExpressionMatch m = tag.match(page);
    if (!m.hasMatch() || page.indexOf("</" + element + ">", m.capturedEnd()) < 0)
        return -1;
    return m.capturedEnd();
}

bool isTrue(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("false");
}

// Resolves the conditionals of one name: kept blocks lose their two tags, dropped blocks go whole.
void applyConditionals(QString& target, const QString& name, bool truth)
{
    const QString openIf = "<if " + name + ">", openIfNot = "<ifnot " + name + ">";
    const QString closeIf = "</if " + name + ">", closeIfNot = "</ifnot " + name + ">";
    qsizetype i = 0;
    while (true) {
        const qsizetype a = target.indexOf(openIf, i), b = target.indexOf(openIfNot, i);
        if (a < 0 && b < 0)
            break;
        const bool negated = a < 0 || (b >= 0 && b < a);
        const qsizetype at = negated ? b : a;
        const QString& open = negated ? openIfNot : openIf;
        const QString& close = negated ? closeIfNot : closeIf;
        const qsizetype end = target.indexOf(close, at + open.size());
        if (end < 0) {
            i = at + 1;
            continue;
        }
        const bool keep = negated ? !truth : truth;
        if (keep) {
            target.remove(end, close.size());
            target.remove(at, open.size());
        } else {
            target.remove(at, end + close.size() - at);
        }
        i = at;
    }
}

} // namespace

HtmlTemplate::HtmlTemplate(const QString& templatePath, const QString& styleRoot, const QString& theme)
    : styleRoot_(withSlash(styleRoot)), theme_(withSlash(theme))
{
    load(templatePath);
}

bool HtmlTemplate::load(const QString& path)
{
    if (path.isEmpty() || !path.startsWith('/'))
        return false;
    templatePath_ = path;
    workingText_ = loadTemplateContent(path);
    values_.clear();
    dirty_ = true;
    if (workingText_.isEmpty())
        return false;
    loadedText_ = workingText_;
    return true;
}

void HtmlTemplate::refresh(bool reload)
{
    instructionLog_.clear();
    values_.clear();
    if (reload) {
        load(templatePath_);
    } else {
        workingText_ = loadedText_;
        dirty_ = true;
    }
}

void HtmlTemplate::setPrepareCallback(PrepareCallback callback)
{
    prepareCallback = callback;
}

QString HtmlTemplate::token(const QString& value)
{
    values_.push_back(value);
    return kTokenOpen + QString::number(values_.size() - 1) + kTokenClose;
}

QString HtmlTemplate::resolveTokens(const QString& text) const
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(kTokenOpen, i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        const qsizetype close = text.indexOf(kTokenClose, open);
        if (close < 0)
            break;
        bool ok = false;
        const auto index = QStringView(text).mid(open + 1, close - open - 1).toULongLong(&ok);
        if (ok && index < values_.size())
            out += values_[index];
        i = close + 1;
    }
    return out;
}

void HtmlTemplate::applyVariable(const QString& name, const QString& value, QString& target, bool literal)
{
    if (name.isEmpty())
        return;
    dirty_ = true;
    applyConditionals(target, name, isTrue(value));
    const QString placeholder = '{' + name + '}';
    if (target.contains(placeholder))
        target.replace(placeholder, literal ? value : token(value));
}

void HtmlTemplate::applyList(const QString& name, const List& list, QString& target, bool literal)
{
    if (name.isEmpty())
        return;
    dirty_ = true;
    applyVariable(name, list.empty() ? "false" : "true", target, literal);
    const QString begin = "<!-- begin:" + name + " -->", end = "<!-- end:" + name + " -->";
    qsizetype from = 0;
    while (true) {
        const qsizetype start = target.indexOf(begin, from);
        if (start < 0)
            break;
        const qsizetype stop = target.lastIndexOf(end);
        if (stop < start + begin.size())
            break;
        const QString inner = target.mid(start + begin.size(), stop - start - begin.size());
        QString expansion;
        for (std::size_t k = 0; k < list.size(); ++k) {
            QString copy = inner;
            for (const Field& field : list[k]) {
                if (field.isList)
                    applyList(name + ':' + field.name, field.list, copy, literal);
                else
                    applyVariable(name + ':' + field.name, field.value, copy, literal);
            }
            applyVariable(name + ":__INDEX__", QString::number(k), copy, true);
            applyVariable(name + ":__INDEX+ONE__", QString::number(k + 1), copy, true);
            applyVariable(name + ":__FIRST_ITEM__", k == 0 ? "true" : "false", copy, true);
            applyVariable(name + ":__LAST_ITEM__", k + 1 == list.size() ? "true" : "false", copy, true);
            expansion += copy;
        }
        target.replace(start, stop + end.size() - start, expansion);
        from = start + expansion.size();
    }
}

void HtmlTemplate::setVariable(const QString& name, const QString& value, QString* target)
{
    if (name.isEmpty())
        return;
    if (!target) {
        instructionLog_.push_back({name, value, false, {}});
        target = &workingText_;
    }
    applyVariable(name, value, *target, false);
}

void HtmlTemplate::setList(const QString& name, const List& list, QString* target)
{
    if (name.isEmpty())
        return;
    if (!target) {
        instructionLog_.push_back({name, {}, true, list});
        target = &workingText_;
    }
    applyList(name, list, *target, false);
}

void HtmlTemplate::setRecord(const QString& prefix, const Record& record, QString* target)
{
    if (!target) {
        instructionLog_.push_back({prefix, {}, true, {record}});
        target = &workingText_;
    }
    dirty_ = true;
    if (!prefix.isEmpty())
        applyVariable(prefix, record.empty() ? "false" : "true", *target, false);
    for (const Field& field : record) {
        const QString name = prefix.isEmpty() ? field.name : prefix + ':' + field.name;
        if (field.isList)
            applyList(name, field.list, *target, false);
        else
            applyVariable(name, field.value, *target, false);
    }
}

QString HtmlTemplate::render(bool showInstructions)
{
    if (prepareCallback)
        prepareCallback(this);
    if (dirty_) {
        dirty_ = false;
        static const QRegularExpression leftover("<if(not)? ([^>]*)>");
        qsizetype from = 0;
        while (true) {
            const QRegularExpressionMatch m = leftover.match(workingText_, from);
            if (!m.hasMatch())
                break;
            const bool negated = !m.captured(1).isEmpty();
            const QString close = QString(negated ? "</ifnot " : "</if ") + m.captured(2) + '>';
            const qsizetype end = workingText_.indexOf(close, m.capturedEnd());
            if (end < 0) {
                from = m.capturedStart() + 1;
                continue;
            }
            if (negated) {
                workingText_.remove(end, close.size());
                workingText_.remove(m.capturedStart(), m.capturedLength());
            } else {
                workingText_.remove(m.capturedStart(), end + close.size() - m.capturedStart());
            }
            from = m.capturedStart();
        }
    }
    QString page = resolveTokens(workingText_);
    if (!showInstructions)
        return page;
    const qsizetype head = openingTagEnd(page, "head");
    if (head >= 0)
        page.insert(head, "\n<style>\n\t.template-instructions {\n\t\tmargin         : 4px;\n\t\tpadding        : "
                          "2px;\n\t\tborder         : 1px solid black;\n\t\ttext-align     : left;\n\t}\n\t"
                          ".template-instructions th {\n\t\tpadding-left   : 8px;\n\t\tfont-weight    : bold;\n"
                          "\t\tvertical-align : top;\n\t}\n\t.template-instructions td {\n\t\tvertical-align : "
                          "top;\n\t}\n</style>\n");
    QString table = "<center><table class='template-instructions'>\n";
    for (const Field& field : instructionLog_)
        table += instructionRow(field);
    table += "</table></center>\n";
    // A template marks where its instructions go; one without a marker shows them at the start of its body.
    static const QRegularExpression marker("<!-- (template instructions|TEMPLATE_INSTRUCTIONS) -->");
    if (const QRegularExpressionMatch m = marker.match(page); m.hasMatch()) {
        page.replace(m.capturedStart(), m.capturedLength(), table);
    } else if (const qsizetype body = openingTagEnd(page, "body"); body >= 0) {
        page.insert(body, table);
    }
    return page;
}

QString HtmlTemplate::instructionRow(const Field& field)
{
    QString value;
    if (!field.isList) {
        value = field.value;
    } else if (field.list.empty()) {
        value = "EMPTY";
    } else {
        for (const Record& record : field.list) {
            value += "<table class='template-instructions'>\n";
            for (const Field& f : record)
                value += instructionRow(f);
            value += "</table>\n";
        }
    }
    return QString("<tr><th>%1</th><td>:</td><td>%2</td></tr>\n").arg(field.name, value);
}

QString HtmlTemplate::readTemplate(const QString& path, const QString& theme, const QString& styleRoot)
{
    const QString relative = path.startsWith('/') ? path.mid(1) : path;
    const QString candidates[] = {styleRoot + theme + relative, styleRoot + relative, ":" + theme + relative,
                                  ":" + relative};
    for (const QString& name : candidates) {
        QFile file(name);
        if (file.exists() && file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    const QString embedded = relative.contains(QLatin1String("jourc/")) ? relative : "jourc/" + relative;
    const QByteArray key = embedded.toUtf8();
    const char* data = getEmbeddedFileData(key.constData());
    if (!data)
        return {};
    return QString::fromUtf8(data, getEmbeddedFileSize(key.constData()));
}

QString HtmlTemplate::loadTemplateContent(const QString& path)
{
    return loadContent(path, 0);
}

QString HtmlTemplate::loadContent(const QString& path, int depth)
{
    if (depth > kMaxIncludeDepth)
        return {};
    QString text = readTemplate(path, theme_, styleRoot_);
    const std::size_t inherited = definitions_.size();
    if (text.isEmpty())
        return {};
    static const QRegularExpression replace("<!-- #replace \"([^\"]*)\":\"([^\"]*)\" -->");
    for (QRegularExpressionMatch m = replace.match(text); m.hasMatch(); m = replace.match(text, m.capturedStart())) {
        definitions_.push_back({m.captured(1), m.captured(2), false, {}});
        text.remove(m.capturedStart(), m.capturedLength());
    }
    static const QRegularExpression include("<!-- #include \"([^\"]*)\" -->");
    for (QRegularExpressionMatch m = include.match(text); m.hasMatch();) {
        const QString content = loadContent(m.captured(1), depth + 1);
        text.replace(m.capturedStart(), m.capturedLength(), content);
        m = include.match(text, m.capturedStart() + content.size());
    }
    for (std::size_t i = definitions_.size(); i-- > 0;) {
        const Field& d = definitions_[i];
        if (d.isList)
            applyList(d.name, d.list, text, true);
        else
            applyVariable(d.name, d.value, text, true);
    }
    definitions_.resize(inherited);
    return text;
}
