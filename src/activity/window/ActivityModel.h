#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activity/ChairDay.h"
#include "activity/ChairSession.h"
#include "activity/PairedDevice.h"
#include "activity/PhonePairing.h"
#include "activity/window/ActivityChair.h"
#include "base/Calendar.h"
#include "base/Date.h"

class QTimer;

namespace oskavel {

class Activity;
class UsageLog;

// What the Activity window shows, read afresh from its sources on every reload: the
// last 30 days and the recent sessions from the session log (with the usage history
// for days without sessions), the phones and the pairing code from the sync server,
// the calibration and the chair's state from the controller. It keeps no data of its
// own and notifies `changed` after every reload that found something new and every
// change of the chart's choices. Main thread only.
class ActivityModel : public QObject {
  Q_OBJECT

 public:
  enum class Metric { steps, minutes };
  static constexpr std::array<Metric, 2> allMetrics{Metric::steps, Metric::minutes};
  // The label of the chart's choice: "Steps", "Minutes".
  static QString rawValue(Metric metric);

  static constexpr int dayCount = 30;
  static constexpr int sessionCount = 30;
  static constexpr double sessionSpan = 14 * 86400;  // seconds back that sessions are listed
  static constexpr int calibrationIntervalMs = 500;

  using Code = PhonePairing::OpenCode;
  using Calibrating = ActivityChair::Calibration;

  // Each must outlive the model; `chair` and `usage` may be none.
  struct Sources {
    Activity* activity = nullptr;     // the session log and the calibration result
    PhonePairing* phones = nullptr;   // the sync server
    ActivityChair* chair = nullptr;   // none: no controller
    const UsageLog* usage = nullptr;  // none: no usage history
    std::function<Date()> clock = [] { return Date::now(); };
    const Calendar* calendar = &Calendar::current();
  };

  // Loads once.
  explicit ActivityModel(Sources sources, QObject* parent = nullptr);
  ~ActivityModel() override;

  // Reads every source again; notifies `changed` only when something shown differs.
  void reload();
  // When time alone next changes what a reload finds: the next day begins, the
  // oldest listed session falls out of the fortnight, the pairing code expires.
  std::optional<Date> nextChangeByTime() const;

  const std::vector<ChairDay>& days() const { return days_; }
  const std::vector<ChairSession>& sessions() const { return sessions_; }
  const std::vector<PairedDevice>& devices() const { return devices_; }
  const std::set<std::string>& online() const { return online_; }
  const std::optional<Code>& code() const { return code_; }
  bool listening() const { return listening_; }
  int range() const { return range_; }
  Metric metric() const { return metric_; }
  const std::optional<Calibrating>& calibrating() const { return calibrating_; }
  const std::optional<std::string>& calibrationResult() const { return calibrationResult_; }
  bool calibrated() const { return calibrated_; }
  bool chairConnected() const { return chairConnected_; }

  // 14 or 30; any other value is taken as the nearer of the two.
  void setRange(int days);
  void setMetric(Metric metric);

  // The last day, or a day of zeros when there are none.
  ChairDay today() const;
  int streak() const;
  // The last `range` days, oldest first.
  std::vector<ChairDay> shown() const;
  // A day's bar value in the chosen metric: steps, or moving minutes.
  double value(const ChairDay& day) const;
  Date now() const { return sources_.clock(); }

  void pair();
  void cancelPairing();
  void forget(const std::string& deviceID);
  void startCalibration();
  void cancelCalibration();

  bool calibrationTimerRunning() const;

 Q_SIGNALS:
  void changed();

 private:
  std::vector<ChairDay> readDays(Date now) const;
  std::vector<ChairSession> readSessions(Date now) const;

  Sources sources_;
  std::vector<ChairDay> days_;
  std::vector<ChairSession> sessions_;
  std::vector<PairedDevice> devices_;
  std::set<std::string> online_;
  std::optional<Code> code_;
  bool listening_ = false;
  int range_ = 14;
  Metric metric_ = Metric::steps;
  std::optional<Calibrating> calibrating_;
  std::optional<std::string> calibrationResult_;
  bool calibrated_ = false;
  bool chairConnected_ = false;
  bool loaded_ = false;  // the first reload always tells the view
  QTimer* calibrationTimer_;
};

}  // namespace oskavel
