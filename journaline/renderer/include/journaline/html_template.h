#pragma once

// The Journaline renderer's template engine. A template is found in the style folder, the
// application's resources or the compiled-in "jourc/" files; its load-time directives
// (<!-- #replace "K":"V" -->, <!-- #include "P" -->) are expanded once. A page builder then sets
// variables ({NAME}, <if NAME>, <ifnot NAME>), lists (<!-- begin:NAME --> .. <!-- end:NAME -->) and
// records on a working copy. Values set by a page builder are inserted as they stand and never
// searched again, so text that looks like a directive stays text.

#include <QString>
#include <map>
#include <vector>

class HtmlTemplate {
public:
    struct Field {
        QString name;
        QString value;
        bool isList = false;
        std::vector<std::vector<Field>> list;
    };
    using Record = std::vector<Field>;
    using List = std::vector<Record>;
    using PrepareCallback = void (*)(HtmlTemplate*);

    HtmlTemplate(const QString& templatePath, const QString& styleRoot, const QString& theme);
    virtual ~HtmlTemplate() = default;

    /// The path must start with "/"; false when it does not or nothing was found.
    bool load(const QString& path);
    /// Forgets the page's values; with reload, the file is read again.
    void refresh(bool reload);

    void setVariable(const QString& name, const QString& value, QString* target = nullptr);
    void setList(const QString& name, const List& list, QString* target = nullptr);
    void setRecord(const QString& prefix, const Record& record, QString* target = nullptr);
    QString render(bool showInstructions);

    static void setPrepareCallback(PrepareCallback callback);

    QString loadTemplateContent(const QString& path);
    static QString readTemplate(const QString& path, const QString& theme, const QString& styleRoot);
    static QString instructionRow(const Field& field);

private:
    void applyVariable(const QString& name, const QString& value, QString& target, bool literal);
    void applyList(const QString& name, const List& list, QString& target, bool literal);
    QString token(const QString& value);
    QString resolveTokens(const QString& text) const;
    QString loadContent(const QString& path, int depth);

    bool dirty_ = true;
    QString styleRoot_;
    QString theme_;
    QString templatePath_;
    QString loadedText_;
    QString workingText_;
    std::vector<Field> definitions_;
    std::vector<Field> instructionLog_;
    std::vector<QString> values_; ///< values set on the page, referred to by tokens in the text
};
