#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "common/templates/template_variable.h"

class JsonValue;

namespace ZTV {

/// One page template: an ISO 8859-1 file from the style root, the theme or the resources, with
/// definitions and inclusions applied when it is read, filled by its owner for each use and rendered as
/// UTF-8. Takes no locks: one thread at a time uses a template, as its owner arranges.
///
/// For every use: refresh, then any number of set operations, then content.
class HtmlTemplate {
public:
    explicit HtmlTemplate(const QString& templateName = QString());
    virtual ~HtmlTemplate() = default;

    /// Reads the file now; false for a name that does not start with "/" or a file that cannot be read.
    bool load(const QString& templateName);
    void refresh();
    void forceReload() { forceReload_ = true; }

    void setVariable(const QString& name, const QString& value, QString* target = nullptr);
    /// As setVariable, for a text that came from outside the program: placeholders receive it escaped.
    void setOutsideText(const QString& name, const QString& value, QString* target = nullptr);
    void setList(const QString& name, const TemplateList& list, QString* target = nullptr);
    void setRecord(const QString& prefix, const TemplateRecord& record, QString* target = nullptr);

    QString render();
    QByteArray content();

    JsonValue toJson(const QString& name) const;
    QString loadTemplateContent(const QString& name, bool logErrors);
    static QString instructionRow(const TemplateVariable& variable);

    QString templateName() const { return templateName_; }

private:
    void setPlain(const TemplateVariable& variable, QString* target);
    void applyConditionals(const QString& name, bool truth, QString& text) const;
    void expandListBlocks(const QString& name, const TemplateList& list, QString& text);
    void expandJsonDirectives(const QString& name, QString& text) const;
    void removeLeftOverConditionals(QString& text) const;
    void removeComments(QString& text, bool showInstructions) const;
    void insertInstructions(QString& text) const;

    QString templateName_;
    QString cachedText_;
    QString pageText_;
    QByteArray rendered_;
    QVector<TemplateVariable> definitions_;
    QVector<TemplateVariable> pageVariables_;
    bool forceReload_ = false;
    QStringList activeFiles_; // the files being read, outermost first
};

} // namespace ZTV
