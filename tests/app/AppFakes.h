/*
 * Stands in for the collaborators the application delegate is built with, so a test can drive the
 * delegate and then read back what it asked for. Four of the fakes push named entries into a
 * vector the test owns, and handing the same vector to several of them records the order of calls
 * across them. Much of the rest is kept as counts, last values or lists in public fields.
 * Callbacks registered with a fake are stored, and the test plays the other side by invoking them.
 */
#pragma once

#include <QMenu>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/AppActivity.h"
#include "app/AppChair.h"
#include "app/AppServices.h"
#include "app/MenuWindow.h"
#include "app/StatusItem.h"
#include "engine/core/Engine.h"
#include "support/chair/FakeSettingsChair.h"

namespace oskavel::test {

// A device controller on an engine of its own that runs nothing: its state is set by
// the test, and every call is noted in `trace`.
class FakeAppChair : public AppChair {
 public:
  // Held by reference, so the vector has to outlive the fake.
  explicit FakeAppChair(std::vector<std::string>& trace) : trace_(trace) {}

  void start() override {
    // Noted before the hook runs, so entries added by `onStart` come after "controller.start".
    trace_.push_back("controller.start");
    if (onStart) {
      onStart();
    }
  }
  void stop() override { trace_.push_back("controller.stop"); }
  void withEngine(const std::function<void(Engine&)>& body) override {
    // Runs `body` on the caller's thread before returning; the count goes up first, so it includes
    // a call whose body throws.
    ++engineCalls;
    body(engine);
  }
  // Holds at most one watch per owner: a second one replaces the first, nullopt withdraws it, and
  // withdrawing for an unknown owner does nothing.
  void watchEngine(const void* owner, std::optional<EngineWatch> watch) override {
    if (watch) {
      watches[owner] = std::move(*watch);
    } else {
      watches.erase(owner);
    }
  }
  // What the reader does after a batch of frames: each watch the engine now answers
  // yes is taken and told (here at once, on the calling thread).
  void engineMoved() {
    for (auto it = watches.begin(); it != watches.end();) {
      if (it->second.changedFrom(engine)) {
        // Moved out before the erase, which destroys the stored callback, and called after it, so
        // `changed` may set a new watch for its owner. That new watch sorts before `it`, so this
        // pass skips it and the next engineMoved() asks it.
        auto changed = std::move(it->second.changed);
        it = watches.erase(it);
        changed();
      } else {
        ++it;
      }
    }
  }
  ChairSnapshot snapshot() override { return chair; }
  void retryKeyFetch() override { ++retries; }
  void setOnChange(std::function<void()> callback) override { onChange = std::move(callback); }
  UsageFigures takeUsage() override {
    trace_.push_back("controller.takeUsage");
    // Hands the figures over once: with `next` set by the test, a first call returns them and a
    // second returns a default UsageFigures.
    UsageFigures figures = next;
    next = {};
    return figures;
  }
  std::string stepEstimatorID() override { return "legTravel-1"; }
  void setStrideLength(double meters) override {
    trace_.push_back("controller.setStrideLength");
    strideLength = meters;
  }
  void setTravelScale(double scale) override {
    trace_.push_back("controller.setTravelScale");
    travelScale = scale;
  }
  void setOnCalibrated(std::function<void(double, double)> callback) override {
    onCalibrated = std::move(callback);
  }
  SettingsChair& settingsChair() override { return settings; }

  Engine engine{Settings{}};
  ChairSnapshot chair;
  FakeSettingsChair settings;
  // Empty until the setter is called, which tells no call apart from a call with 0.
  std::optional<double> strideLength;
  std::optional<double> travelScale;
  std::function<void(double, double)> onCalibrated;
  UsageFigures next;
  std::function<void()> onChange;
  std::function<void()> onStart;
  std::map<const void*, EngineWatch> watches;
  int engineCalls = 0;
  int retries = 0;

 private:
  std::vector<std::string>& trace_;
};

// Activity tracking that keeps what it is given; its records are noted in `trace`.
class FakeAppActivity : public AppActivity {
 public:
  explicit FakeAppActivity(std::vector<std::string>& trace) : trace_(trace) {}

  void record(const ActivityFigures& figures) override {
    trace_.push_back("activity.record");
    records.push_back(figures);
  }
  double stride() override { return strideMeters; }
  double travelScale() override { return scale; }
  void setOnStride(std::function<void(double)> callback) override {
    onStride = std::move(callback);
  }
  void setOnTravelScale(std::function<void(double)> callback) override {
    onTravelScale = std::move(callback);
  }
  void setOnSyncChange(std::function<void()> callback) override {
    onSyncChange = std::move(callback);
  }
  // Kept as (rawMeters, seconds) in call order; `strideMeters` and `scale` stay as they were.
  void applyCalibration(double rawMeters, double seconds) override {
    calibrations.emplace_back(rawMeters, seconds);
  }
  double strideMeters = 0.82;
  double scale = 1.25;
  std::vector<ActivityFigures> records;
  std::vector<std::pair<double, double>> calibrations;
  std::function<void(double)> onStride;
  std::function<void(double)> onTravelScale;
  std::function<void()> onSyncChange;

 private:
  std::vector<std::string>& trace_;
};

// The services the delegate starts and stops, each call noted in `trace`; the sign-in
// redirects it is handed are kept.
class FakeAppServices : public AppServices {
 public:
  explicit FakeAppServices(std::vector<std::string>& trace) : trace_(trace) {}

  void startAccount() override {
    trace_.push_back("account.start");
    if (onAccountStart) {
      onAccountStart();
    }
  }
  // The estimator is part of the entry: with the controller fake's ID it reads "activity.start
  // legTravel-1".
  void startActivity(const std::string& estimator) override {
    trace_.push_back("activity.start " + estimator);
  }
  void stopActivity() override { trace_.push_back("activity.stop"); }
  void startSimulator() override { trace_.push_back("simulator.start"); }
  void startUpdateChecks() override { trace_.push_back("updates.start"); }
  void handleAuthCallback(const QString& url) override { callbacks.push_back(url.toStdString()); }

  std::function<void()> onAccountStart;
  std::vector<std::string> callbacks;

 private:
  std::vector<std::string>& trace_;
};

// A window the menu opens, counting what it is asked.
class FakeMenuWindow : public MenuWindow {
 public:
  void present() override { ++presented; }
  void refresh() override { ++refreshed; }
  int presented = 0;
  int refreshed = 0;
};

// A status item that keeps what it was given.
class FakeStatusItem : public StatusItem {
 public:
  explicit FakeStatusItem(std::vector<std::string>& trace) : trace_(trace) {
    // The one entry this fake makes: it marks when the item was created among the other noted
    // calls.
    trace_.push_back("statusItem");
  }
  void setMenu(QMenu* m) override { menu = m; }
  void setMark(const MarkPicture& p) override {
    picture = p;
    ++images;
  }
  void setToolTip(const QString& text) override { toolTip = text; }
  void setTitle(const QString& text) override { title = text; }
  void openMenu() override { ++opened; }
  bool isTray() const override { return tray; }
  void setShowInTaskbar(bool show) override { showInTaskbar = show; }

  bool tray = true;
  // Stays empty until setShowInTaskbar is called, so false means it was called with false.
  std::optional<bool> showInTaskbar;
  QMenu* menu = nullptr;
  MarkPicture picture;
  int images = 0;
  QString toolTip;
  QString title;
  int opened = 0;

 private:
  std::vector<std::string>& trace_;
};

}  // namespace oskavel::test
