#pragma once

#include "common/templates/template_environment.h"
#include "common/templates/template_variable.h"
#include "journaline/html_template.h"

namespace ZTV {

/// The service record as the Journaline pages take it. Their template engine inserts values as they
/// stand, so every text that came from the broadcast (label, ensemble names, text message, and whatever
/// the record marks as outside text) is HTML-escaped here, exactly once, quotes included.
::HtmlTemplate::Record journalinePageRecord(const TemplateRecord& record);

/// The application-wide values of every Journaline page, in this order: ZTV_APP_NAME_FULL, LANGUAGE,
/// PAGE-REFRESH, ENABLE_ + each configuration option, and the record SERVICE.
void fillJournalinePage(::HtmlTemplate* page, const TemplateEnvironment& environment, const TemplateRecord& service);

} // namespace ZTV
