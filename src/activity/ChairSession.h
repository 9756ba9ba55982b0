#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/ChairMinute.h"
#include "activity/SyncWire.h"
#include "base/Date.h"

namespace oskavel {

// One continuous period of use of one chair, with its minutes in recorded order.
struct ChairSession {
  std::string id;                     // lower-case UUID text
  std::optional<std::string> serial;  // upper case; empty when the chair gave none
  Date start;
  Date end;  // time of the last figures recorded into it
  std::vector<ChairMinute> minutes;
  std::string estimator;  // the step estimator that counted its steps
  int64_t seq = 0;        // the log's sequence number at the session's last change

  double connected() const;
  double active() const;
  double game() const;
  double moving() const { return active() + game(); }
  int64_t steps() const;
  double meters() const;
  double duration() const { return end - start; }

  // Every figure of the session is a finite number (JSON can hold nothing else).
  bool isFinite() const;

  friend bool operator==(const ChairSession&, const ChairSession&) = default;
};

void to_json(Json& json, const ChairSession& session);
void from_json(const Json& json, ChairSession& session);

}  // namespace oskavel
