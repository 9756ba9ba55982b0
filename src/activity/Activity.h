#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "activity/ChairSession.h"
#include "activity/SyncHub.h"
#include "base/Date.h"
#include "platform/MainQueue.h"

namespace oskavel {

class Defaults;
class ServiceAdvertiser;
class SessionLog;
class SyncServer;

// The activity hub: records the ten-second usage feed into the session log, tells
// paired phones when the log changed and when the chair starts or stops being used,
// saves the log at most once a minute, and keeps the user's step scaling (stride and
// knee travel per step) in the preferences. Its operations run on the main thread
// except setStride and the SyncHub reads, which the sync server calls on its thread.
class Activity final : public SyncHub {
 public:
  static constexpr double saveInterval = 60;  // seconds between saves after records

  // The step estimator's constants the hub works with (StepEstimators for the application's hub).
  struct StepConstants {
    double calibrationCadence = 0;  // steps a minute assumed for a calibration walk
  };

  Activity(SessionLog& log, SyncAnnouncer& sync, Defaults& defaults, StepConstants steps,
           MainQueue mainQueue);

  // What a hub that keeps its own session log and phone server is made with.
  struct ServerSetup {
    Defaults* defaults = nullptr;                   // the user's preferences
    StepConstants steps;                            // the step estimator's constants
    std::filesystem::path directory;                // holds "sessions.json" and "paired.json"
    std::shared_ptr<ServiceAdvertiser> advertiser;  // announces the phone server
    std::function<std::string()> installID;         // the install identifier sent to phones
    std::function<std::string()> macName;           // the computer's name (default: host name)
  };
  // The application's hub: it owns its session log on "sessions.json" and its phone
  // server on "paired.json" in the setup's directory.
  static std::unique_ptr<Activity> withSyncServer(ServerSetup setup);
  ~Activity() override;

  // The phone server of a hub made withSyncServer (none for hubs built by hand).
  SyncServer* syncServer() const { return syncServer_; }

  SessionLog& log() const { return log_; }

  void start(const std::string& estimator);
  // Saves pending changes, waits until they are on disk, then stops the sync server.
  void stop();

  void record(double connected, double active, double game, int64_t steps, double meters,
              const std::optional<std::string>& serial, const std::string& estimator,
              Date now = Date::now());
  void recordSimulated(double connected, double active, int64_t steps, double meters,
                       const std::optional<std::string>& serial, Date now = Date::now());
  void insertSimulated(ChairSession session);
  void applyCalibration(double rawMeters, double seconds);

  // SyncHub.
  std::string estimatorID() const override { return estimatorID_; }
  bool isActive() const override { return isActive_; }
  void setStride(double meters) override;

  double stride() const;
  double kneeTravelPerStep() const;
  double travelScale() const { return stride() / kneeTravelPerStep(); }
  bool isCalibrated() const;
  const std::optional<std::string>& lastCalibration() const { return lastCalibration_; }

  // Set on the main thread; run on the main queue.
  std::function<void(double)> onStride;
  std::function<void(double)> onTravelScale;

 private:
  void recordAndAnnounce(double connected, double active, double game, int64_t steps, double meters,
                         const std::optional<std::string>& serial, const std::string& estimator,
                         Date now);

  struct OwnedParts;
  Activity(std::unique_ptr<OwnedParts> parts, Defaults& defaults, StepConstants steps);

  SessionLog& log_;
  SyncAnnouncer* sync_;
  Defaults& defaults_;
  const StepConstants steps_;
  MainQueue mainQueue_;
  SyncServer* syncServer_ = nullptr;

  Date lastSave_ = Date::distantPast();
  // None until the first record takes the number the log was loaded with.
  std::optional<int64_t> lastSeq_;
  // Written once by start(), before the sync server listens.
  std::string estimatorID_;
  std::optional<std::string> lastCalibration_;
  std::atomic<bool> isActive_{false};
  // Last, so the phone server stops before anything else of the hub goes.
  std::unique_ptr<OwnedParts> owned_;
};

}  // namespace oskavel
