#pragma once

#include <QLoggingCategory>

#include "platform/Log.h"

namespace oskavel {

// One logging category per service, all declared here. Each writes information and
// warnings unless QT_LOGGING_RULES says otherwise ("oskavel.sync.warning=false",
// "oskavel.*=false"); debug lines only when switched on ("oskavel.chair.debug=true").
Q_DECLARE_LOGGING_CATEGORY(oskavelActivity)    // "oskavel.activity": the session log
Q_DECLARE_LOGGING_CATEGORY(oskavelApp)         // "oskavel.app": start-up, the tray and the menu
Q_DECLARE_LOGGING_CATEGORY(oskavelChair)       // "oskavel.chair": the chair and its links
Q_DECLARE_LOGGING_CATEGORY(oskavelGameBridge)  // "oskavel.gamebridge"
Q_DECLARE_LOGGING_CATEGORY(oskavelInput)       // "oskavel.input": the event poster
Q_DECLARE_LOGGING_CATEGORY(oskavelSync)        // "oskavel.sync": phone sync
Q_DECLARE_LOGGING_CATEGORY(oskavelUsage)       // "oskavel.usage": the usage log and upload

namespace LogCategories {

const QLoggingCategory& of(LogService service);

// The lines of the Qt-free parts (Log::write) into the categories.
void routeCoreLog();

}  // namespace LogCategories

}  // namespace oskavel
