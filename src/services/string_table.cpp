// The interface texts of the page script, keyed as the script reads them, in the interface language.
#include <QCoreApplication>

#include "services/service_manager.h"

namespace ZTV {

namespace {

/// One member of the table: a text (children null), an object or an array of texts.
struct TextEntry {
    const char* key;
    const char* text;
    const TextEntry* children = nullptr;
    int count = 0;
    bool isArray = false;
};

QString tr(const char* text)
{
    return QCoreApplication::translate("ZTV::ServiceManager", text);
}

template <std::size_t N>
constexpr TextEntry group(const char* key, const TextEntry (&members)[N])
{
    return {key, nullptr, members, static_cast<int>(N), false};
}

template <std::size_t N>
constexpr TextEntry list(const char* key, const TextEntry (&items)[N])
{
    return {key, nullptr, items, static_cast<int>(N), true};
}

const TextEntry kLanguages[] = {
    {"DE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "German")},
    {"EN", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "English")},
    {"ES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Spanish")},
    {"FR", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "French")},
    {"IN", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Hindi")},
    {"IT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Italian")},
    {"JP", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Japanese")},
    {"SJ", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Norwegian")},
    {"SV", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Swedish")},
    {"TR", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Turkish")},
};

const TextEntry kServiceOrder[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Service Order")},
    {"SERVICE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Service name")},
    {"ENSEMBLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Ensemble name")},
    {"PROGRAMME_TYPE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Programme type")},
    {"LANGUAGE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Language")},
    {"COUNTRY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Country")},
    {"FAVOURITES_ONLY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Favourites Only")},
};

const TextEntry kContextMenu[] = {
    {"ABOUT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "About")},
    {"COPYRIGHT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Copyright")},
    {"CLOSE_APP", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Quit Application")},
    {"FEEDBACK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Feedback")},
    {"LANGUAGE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Language")},
    group("LANGUAGES", kLanguages),
    {"RECORDING_DIRECTORY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Recording Directory")},
    {"RESCAN", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Rescan")},
    {"SCHEDULER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Recording Scheduler")},
    group("SERVICE_ORDER", kServiceOrder),
    {"SERVICE_SELECTION", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Service Selection")},
    {"SETTINGS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Settings")},
    {"STATISTIC_LINKS_DISABLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Disable Statistic Links")},
    {"STATISTIC_LINKS_ENABLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Enable Statistic Links")},
};

// FEEDBACK_TYPES is composed in stringTable.
const TextEntry kHomecall[] = {
    {"INITIAL_QUESTION_TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Anonymous Statistics")},
    {"INITIAL_QUESTION",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<p>You can help improve the application by agreeing to send anonymous statistics. Rest assured "
                       "that no personal data is sent and no information can be traced back to your person. Any "
                       "received data is only used to ensure the highest quality possible for this application.</p>")},
    {"INITIAL_DETAILS_TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here for details")},
    {"INITIAL_DETAILS",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<p>The anonymous usage statistics are written locally on hard disk and will be sent when the "
                       "application is closed down or the next time the application is started depending on internet "
                       "availability. The last ten sessions are stored to be sent as soon as internet is available. "
                       "Older session informations will be discarded automatically. Following information is "
                       "sent:</p><ul><li>Version and compilation flags of the user application</li><li>Start time and "
                       "duration of application runtime</li></ul>")},
    {"INITIAL_ACCEPT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Send anonymous statistics to support application quality")},
    {"FEEDBACK_TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Feedback")},
    {"FEEDBACK_DESCRIPTION",
     QT_TRANSLATE_NOOP(
         "ZTV::ServiceManager",
         "<p>Here you can send us feedback. Please select the appropriate category and enter your comment "
         "in the textarea below.</p><p>You can optionally give us your E-Mail if you should want any "
         "response. However, we cannot guarantee that we will be able to respond to each "
         "feedback.</p><p>You can close the feedback window anytime and it will remember the last state "
         "when reopened.</p><p>Thank you very much for your most valuable feedback!</p>")},
    {"FEEDBACK_TYPES", nullptr},
    {"FEEDBACK_PLACEHOLDER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Your feedback")},
    {"ERROR_SERVER",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "<b>Server Error</b><br/>There has been an unexpected server error!")},
    {"ERROR_FEEDBACK_NO_CONTENT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "<b>Missing values</b><br/>You have to enter a feedback note first!")},
    {"ERROR_FEEDBACK_TIMEOUT_LEFT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<b>Sending Feedback</b><br/>You are sending feedbacks too fast.<br/>Please wait before trying "
                       "to send your feedback again:<br/>")},
    {"ERROR_FEEDBACK_UNKNOWN",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "<b>Sending Feedback</b><br/>An unknown error has occured")},
    {"ERROR_FEEDBACK_SERVER_TIMEOUT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<b>Sending Feedback</b><br/>Your feedback could not be sent since the<br/>server did not "
                       "respond.<br/>Please try again later.")},
    {"SUCCESS_FEEDBACK",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<b>Sending Feedback</b><br/>Your feedback has been successfully received. Thank you!")},
};

const TextEntry kPopup[] = {
    {"AUDIO_INFO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Audio Configuration")},
    {"BITRATE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Bitrate")},
    {"TYPE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Mode")},
    {"CODEC", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Codec")},
    {"DLPLUS_INFO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "DL+ Programme-Infos")},
};

const TextEntry kScheduler[] = {
    {"ASK_FOR_DELETION", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "<b>Do you really want to remove this entry?</b>")},
    {"ERROR_ENDTIME_NEGATIVE",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                       "<b>Invalid recording parameters</b><br/>The endtime has been reset to ensure correct values!")},
    {"LIST_LOADING", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Loading list")},
    {"LIST_EMPTY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Currently no scheduled recordings")},
    {"NOTE", QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                               "Note:<br/>The application must be running to perform a recording.<br/>The scheduler "
                               "will automatically switch to the required service.")},
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Recording Scheduler")},
    {"TITLE_ADD", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Schedule a new recording")},
    {"TITLE_LIST", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Scheduled Recordings")},
    {"WARN_RUNNING", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Deleting this entry will stop the recording.")},
};

const TextEntry kSignal[] = {
    {"OFF", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Connection to antenna lost")},
    {"LOW", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Insufficient reception quality")},
    {"MIDDLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Weak reception quality")},
    {"HIGH", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Good reception quality")},
};

// The error boxes of the news pages, by the key the page names: title and text.
const TextEntry kErrorInvalidSections[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This item is not a valid Journaline Object")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "The page content contains invalidly formatted data sections "
                                                      "(unknown type or invalid length)")},
};
const TextEntry kErrorWaitingConfiguration[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Waiting for a Journaline configuration")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                               "Waiting for a valid Journaline configuration (no configuration received so far)")},
};
const TextEntry kErrorInvalidFragments[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This item is not a valid Journaline Object")},
    {"TEXT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "The received journaline object fragments contain invalid data.")},
};
const TextEntry kErrorInvalidTitle[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This item is not a valid Journaline Object")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "A Journaline Object has to contain a title section first")},
};
const TextEntry kErrorWaitingMenu[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Waiting for main menu")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "The main menu was not received so far")},
};
const TextEntry kErrorNotAvailable[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object currently not available")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager",
                               "The requested object is currently not available (not on air, not received yet ...)")},
};
const TextEntry kErrorTooLarge[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object content is too large")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "The content of the object is larger than 4092 Bytes.")},
};
const TextEntry kErrorExpired[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object no longer available")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "According to the expiration timeout defined by the broadcast "
                                                      "the requested object is no longer available.")},
};
const TextEntry kErrorUnspecified[] = {
    {"TITLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Error")},
    {"TEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "An unspecified error occured")},
};
const TextEntry kJournalineErrors[] = {
    group("INVALID_SECTIONS", kErrorInvalidSections),
    group("WAITING_CONFIGURATION", kErrorWaitingConfiguration),
    group("INVALID_FRAGMENTS", kErrorInvalidFragments),
    group("INVALID_TITLE", kErrorInvalidTitle),
    group("WAITING_MENU", kErrorWaitingMenu),
    group("NOT_AVAILABLE", kErrorNotAvailable),
    group("TOO_LARGE", kErrorTooLarge),
    group("EXPIRED", kErrorExpired),
    group("UNSPECIFIED", kErrorUnspecified),
};

// The titles of news pages that cannot show their object, by the key the page names.
const TextEntry kJournalineTitles[] = {
    {"INVALID", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Invalid Journaline Object")},
    {"NOT_AVAILABLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object currently not available ...")},
    {"TOO_LARGE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object content is too large (over 4092 Bytes) ...")},
    {"EXPIRED", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Object is no longer available ...")},
    {"UNSPECIFIED", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "An unspecified error occured ...")},
};

// The fixed texts of the news pages around the broadcast's own.
const TextEntry kJournaline[] = {
    {"LINKS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Links:")},
    {"GEO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Geo Reference:")},
    {"CALLTO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "(callto)")},
    {"KML", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Google Earth")},
    {"MAP", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "(Google Maps)")},
    group("ERRORS", kJournalineErrors),
    group("TITLES", kJournalineTitles),
};

const TextEntry kTooltips[] = {
    {"AUDIO_INFO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Show Audio Configuration")},
    {"AUDIO_INFO_PLUS",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Show DL+ Programme-Infos<br/>and Audio Configuration")},
    {"CANCEL", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Cancel input")},
    {"CLICK_TO_ENLARGE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click to enlarge")},
    {"CLICK_TO_CLOSE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click to close")},
    {"CLOSE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Close")},
    {"DOWNLOAD_AUDIO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Download Audio Stream")},
    {"DP_MONTH_FORWARD", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Next month")},
    {"DP_MONTH_BACK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Previous month")},
    {"FAVOURITE_MARK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Mark as favourite")},
    {"FAVOURITE_UNMARK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Remove from<br/>favourite list")},
    {"WLD_TIMELINE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Will open up in default browser")},
    {"HOME", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Back to Service Selection")},
    {"JOURNALINE_LINK_OBJECT",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to jump to the indicated Journaline page")},
    {"JOURNALINE_LINK_DABDRMURI",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to tune to the indicated broadcast service")},
    {"JOURNALINE_LINK_BLANK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Will open up in default browser")},
    {"JOURNALINE_LINK_PHONE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to initiate the phone call")},
    {"JOURNALINE_LINK_SMS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to send an SMS text message")},
    {"JOURNALINE_LINK_MAIL", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to send an e-mail")},
    {"JOURNALINE_LINK_CALLTO",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to call the callto: handler instead of the tel: handler")},
    {"JOURNALINE_LINK_KML",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click here to show the indicated position or region in Google Earth")},
    {"JOURNALINE_NAV_PREV", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Previous")},
    {"JOURNALINE_NAV_UP", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Up")},
    {"JOURNALINE_NAV_NEXT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Next")},
    {"MASTER_MUTER_MUTE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Mute audio playback")},
    {"MASTER_MUTER_UNMUTE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Unmute audio playback")},
    {"MASTER_VOLUME", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Adjust Audio Volume")},
    {"NO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "No")},
    {"NO_FAVOURITES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "You currently have no favourites")},
    {"OK", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Accept settings")},
    {"OPEN_DEFAULT_BROWSER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Will open up in default browser")},
    {"OPEN_MAILTO_HANDLER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open default Mail application")},
    {"OPEN_MMS_HANDLER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open default MMS application")},
    {"OPEN_SCHEDULER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Recording Scheduler")},
    {"OPEN_TOOLS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Tools")},
    {"OPEN_SMS_HANDLER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open default SMS application")},
    {"OPEN_TEL_HANDLER", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open default Phone application")},
    {"RECORDING", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Recording in progress")},
    {"RECORD_TURN_ON", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Start recording")},
    {"RECORD_TURN_OFF",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Stop recording<br/>(Programme cannot be switched while recording)")},
    {"REFRESH", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Refresh")},
    {"SCHEDULER_ADD", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Add as a planned recording")},
    {"SCHEDULER_EDIT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Edit this entry")},
    {"SCHEDULER_REMOVE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Remove this scheduled recording")},
    {"SELECT_SERVICE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Switch to service")},
    {"SERVICE_AUDIO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This service includes an Audio Component")},
    {"SERVICE_DATA", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This service includes a Data Component")},
    {"SERVICE_BOTH", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This service includes both Audio and Data")},
    {"SERVICE_NOT_AVAILABLE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Waiting for valid data")},
    {"SERVICE_journaline", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Journaline")},
    {"SERVICE_sls", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Slideshow")},
    {"SERVICE_bws", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open Broadcast Website")},
    {"SERVICE_epg", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open EPG")},
    {"SERVICE_tpeg", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Open TPEG")},
    {"SHOW_CONTENT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Show content page to this service")},
    {"SHOW_COPYRIGHT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Show copyright information of Zentavio")},
    {"SHOW_STATISTICS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Show Statistics to this service")},
    {"SIGNAL", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click to rescan")},
    {"TIMEPICKER_COMPLETE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click to set the date and time")},
    {"TIMEPICKER_SHORT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Click to set the time")},
    {"TIMEPICKER_YEAR", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Year")},
    {"TIMEPICKER_MONTH", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Month")},
    {"TIMEPICKER_DAY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Day")},
    {"TIMEPICKER_HOURS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Hour")},
    {"TIMEPICKER_MINUTES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Minute")},
    {"TIMEPICKER_SECONDS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Seconds")},
    {"YES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Yes")},
};

const TextEntry kDayShort[] = {
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Su")}, {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Mo")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Tu")}, {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "We")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Th")}, {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Fr")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Sa")},
};

const TextEntry kMonthLong[] = {
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "January")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Feburary")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "March")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "April")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "May")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "June")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "July")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "August")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "September")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "October")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "November")},
    {"", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "December")},
};

const TextEntry kRoot[] = {
    {"ADDITIONAL_LICENSES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Licenses of additional components")},
    {"ADDRESS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Address")},
    {"BROADCAST_WEBSITE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Broadcast Website")},
    {"CANCEL", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Cancel")},
    {"CLOSE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Close")},
    {"COMPONENTS_LICENSED_BY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Components licensed by Zentavio")},
    group("CONTEXTMENU", kContextMenu),
    {"COPYRIGHT", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Copyright")},
    {"DESCRIPTION", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Description")},
    {"DURATION", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Duration")},
    {"DAY", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "day")},
    {"DAYS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "days")},
    list("DAY_SHORT", kDayShort),
    {"END", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "End")},
    group("HOMECALL", kHomecall),
    group("JOURNALINE", kJournaline),
    {"MODULE_VERSIONS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Module Versions")},
    list("MONTH_LONG", kMonthLong),
    {"MORE_INFO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "More Info")},
    {"NOW", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Now")},
    {"NO_SERVICES", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "No Services Available")},
    group("POPUP", kPopup),
    {"RECORDING_NO_SWITCH",
     QT_TRANSLATE_NOOP("ZTV::ServiceManager", "You may not select another service while recording is active!")},
    group("SCHEDULER", kScheduler),
    {"SEND", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Send")},
    {"SERVICE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Service")},
    {"SETTINGS", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Settings")},
    {"SETUP", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Setup")},
    group("SIGNAL", kSignal),
    {"START", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Start")},
    group("TOOLTIPS", kTooltips),
    {"THIS_MONTH", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "This Month")},
    {"UNLIMITED", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Unlimited")},
    {"WAITING_FOR_INFO", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Waiting for Information")},
    {"WEBSITE", QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Website")},
};

QString feedbackTypes()
{
    return QStringLiteral("<option value='1'>") + tr(QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Give normal feedback")) +
           QStringLiteral("</option><option value='2'>") +
           tr(QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Report a bug")) +
           QStringLiteral("</option><option value='3'>") +
           tr(QT_TRANSLATE_NOOP("ZTV::ServiceManager", "Comment on design and application flow")) +
           QStringLiteral("</option>");
}

JsonValue build(const TextEntry& entry)
{
    const QString key = QString::fromLatin1(entry.key);
    if (!entry.children) {
        if (!entry.text)
            return JsonValue(key, feedbackTypes());
        return JsonValue(key, tr(entry.text));
    }
    JsonValue node(key, entry.isArray ? JsonValue::Array : JsonValue::Object);
    for (int i = 0; i < entry.count; ++i)
        node.add(build(entry.children[i]));
    return node;
}

} // namespace

QString ServiceManager::stringTable() const
{
    JsonValue root(QString(), JsonValue::Object);
    for (const TextEntry& entry : kRoot)
        root.add(build(entry));
    return root.toString();
}

} // namespace ZTV
