#pragma once

#include <functional>
#include <string>

namespace oskavel {

// The services that write log lines, each with its logging category in the
// application ("oskavel.sync", ...; see LogCategories).
enum class LogService { activity, app, chair, gamebridge, input, sync, usage };
enum class LogLevel { debug, info, warning };

// The log of the parts that know nothing of Qt. Every line goes to one sink, which
// the application points at its logging categories, so that QT_LOGGING_RULES can
// switch each service's lines on and off; until then a line goes to standard error
// (debug lines nowhere).
// Any thread.
namespace Log {

using Sink = std::function<void(LogService, LogLevel, const std::string& line)>;
// None: standard error again.
void setSink(Sink sink);
void write(LogService service, LogLevel level, const std::string& line);

inline void warning(LogService service, const std::string& line) {
  write(service, LogLevel::warning, line);
}

// The category's name of a service: "oskavel." and the service ("oskavel.sync").
const char* categoryName(LogService service);

}  // namespace Log

}  // namespace oskavel
