#include "services/journaline/journaline_page_values.h"

#include <QLatin1String>

namespace ZTV {

namespace {

// Broadcast texts of the service record, escaped even when the record does not mark them.
constexpr const char* kBroadcastFields[] = {"label", "ensemble", "ensembleShortName", "textMessage"};

bool isBroadcastText(const TemplateVariable& variable)
{
    if (variable.isOutsideText)
        return true;
    for (const char* name : kBroadcastFields)
        if (variable.name == QLatin1String(name))
            return true;
    return false;
}

} // namespace

::HtmlTemplate::Record journalinePageRecord(const TemplateRecord& record)
{
    ::HtmlTemplate::Record fields;
    fields.reserve(static_cast<std::size_t>(record.size()));
    for (const TemplateVariable& variable : record) {
        ::HtmlTemplate::Field field;
        field.name = variable.name;
        field.isList = variable.isList;
        if (variable.isList) {
            for (const TemplateRecord& row : variable.list)
                field.list.push_back(journalinePageRecord(row));
        } else {
            field.value = isBroadcastText(variable) ? escapeOutsideText(variable.value) : variable.value;
        }
        fields.push_back(std::move(field));
    }
    return fields;
}

void fillJournalinePage(::HtmlTemplate* page, const TemplateEnvironment& environment, const TemplateRecord& service)
{
    page->setVariable(QStringLiteral("ZTV_APP_NAME_FULL"), QStringLiteral("DAB Zentavio Desktop Edition"));
    page->setVariable(QStringLiteral("LANGUAGE"), environment.language);
    page->setVariable(QStringLiteral("PAGE-REFRESH"), QString::number(environment.refreshTime));
    for (const auto& [name, enabled] : environment.options)
        page->setVariable(QStringLiteral("ENABLE_") + name, enabled ? QStringLiteral("true") : QStringLiteral("false"));
    page->setRecord(QStringLiteral("SERVICE"), journalinePageRecord(service));
}

} // namespace ZTV
