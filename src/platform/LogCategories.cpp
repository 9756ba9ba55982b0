/*
 * Gives each log service its own Qt logging category and sends the lines of the Qt-free log into
 * them. The sink that routeCoreLog() installs finds the category through of() and picks the Qt
 * severity from the line's level; Qt's category filter then decides whether the line is written.
 */
#include "platform/LogCategories.h"

#include <QString>

namespace oskavel {

Q_LOGGING_CATEGORY(oskavelActivity, Log::categoryName(LogService::activity), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelApp, Log::categoryName(LogService::app), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelChair, Log::categoryName(LogService::chair), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelGameBridge, Log::categoryName(LogService::gamebridge), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelInput, Log::categoryName(LogService::input), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelSync, Log::categoryName(LogService::sync), QtInfoMsg)
Q_LOGGING_CATEGORY(oskavelUsage, Log::categoryName(LogService::usage), QtInfoMsg)

const QLoggingCategory& LogCategories::of(LogService service) {
  switch (service) {
    case LogService::activity:
      return oskavelActivity();
    case LogService::app:
      return oskavelApp();
    case LogService::chair:
      return oskavelChair();
    case LogService::gamebridge:
      return oskavelGameBridge();
    case LogService::input:
      return oskavelInput();
    case LogService::sync:
      return oskavelSync();
    case LogService::usage:
      return oskavelUsage();
  }
  // Reached only when the value matches none of the cases above. Leaving out a default label lets
  // a compiler that checks enum switches warn about a service without a case.
  return oskavelApp();
}

void LogCategories::routeCoreLog() {
  Log::setSink([](LogService service, LogLevel level, const std::string& line) {
    const QLoggingCategory& category = of(service);
    // Converted from UTF-8 before the filter is consulted, so even a muted line pays for it.
    const QString text = QString::fromStdString(line);
    switch (level) {
      case LogLevel::debug:
        // Without noquote(), QDebug would put the string in quotation marks and escape special
        // characters.
        qCDebug(category).noquote() << text;
        break;
      case LogLevel::info:
        qCInfo(category).noquote() << text;
        break;
      case LogLevel::warning:
        qCWarning(category).noquote() << text;
        break;
    }
  });
}

}  // namespace oskavel
