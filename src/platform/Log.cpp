/*
 * Passes each log line to one replaceable sink, or to standard error while there is none. The sink
 * is shared state behind a mutex, and write() holds the lock only to copy the pointer.
 */
#include "platform/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace oskavel {

namespace {

std::mutex sinkLock;
std::shared_ptr<const Log::Sink> currentSink;

}  // namespace

void Log::setSink(Sink sink) {
  // An empty function is stored as a null pointer, which is what write() tests for its fallback.
  auto shared = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
  std::lock_guard hold(sinkLock);
  currentSink = std::move(shared);
}

void Log::write(LogService service, LogLevel level, const std::string& line) {
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard hold(sinkLock);
    // The copy keeps the sink alive during the call even if setSink() replaces it meanwhile, so an
    // old sink may still get a line after setSink() has returned.
    sink = currentSink;
  }
  // Outside the lock: a sink may take locks of its own.
  if (sink) {
    (*sink)(service, level, line);
  } else if (level != LogLevel::debug) {
    std::fprintf(stderr, "%s: %s\n", categoryName(service), line.c_str());
  }
}

const char* Log::categoryName(LogService service) {
  switch (service) {
    case LogService::activity:
      return "oskavel.activity";
    case LogService::app:
      return "oskavel.app";
    case LogService::chair:
      return "oskavel.chair";
    case LogService::gamebridge:
      return "oskavel.gamebridge";
    case LogService::input:
      return "oskavel.input";
    case LogService::sync:
      return "oskavel.sync";
    case LogService::usage:
      return "oskavel.usage";
  }
  return "oskavel";
}

}  // namespace oskavel
