#pragma once

#include <QMenu>
#include <functional>
#include <string>
#include <vector>

#include "app/ShellController.h"
#include "app/StatusItem.h"
#include "engine/Engine.h"

namespace oskavel::test {

// A device controller that runs nothing: its state is set by the test, and every
// call is noted in `trace`.
class FakeShellController : public ShellController {
 public:
  FakeShellController(Engine& engine, std::vector<std::string>& trace)
      : engine_(engine), trace_(trace) {}

  void start() override {
    trace_.push_back("controller.start");
    if (onStart) {
      onStart();
    }
  }
  void stop() override { trace_.push_back("controller.stop"); }
  void withEngine(const std::function<void(Engine&)>& body) override {
    ++engineCalls;
    body(engine_);
  }
  ChairSnapshot snapshot() override { return chair; }
  void retryKeyFetch() override { ++retries; }
  void setOnChange(std::function<void()> callback) override { onChange = std::move(callback); }
  UsageFigures takeUsage() override {
    trace_.push_back("controller.takeUsage");
    UsageFigures figures = next;
    next = {};
    return figures;
  }
  std::string stepEstimatorID() override { return "legTravel-1"; }

  ChairSnapshot chair;
  UsageFigures next;
  std::function<void()> onChange;
  std::function<void()> onStart;
  int engineCalls = 0;
  int retries = 0;

 private:
  Engine& engine_;
  std::vector<std::string>& trace_;
};

// A status item that keeps what it was given.
class FakeStatusItem : public StatusItem {
 public:
  explicit FakeStatusItem(std::vector<std::string>& trace) : trace_(trace) {
    trace_.push_back("statusItem");
  }
  void setMenu(QMenu* m) override { menu = m; }
  void setImage(const QImage& i) override {
    image = i;
    ++images;
  }
  void setToolTip(const QString& text) override { toolTip = text; }
  void setTitle(const QString& text) override { title = text; }
  void openMenu() override { ++opened; }
  bool isTray() const override { return true; }

  QMenu* menu = nullptr;
  QImage image;
  int images = 0;
  QString toolTip;
  QString title;
  int opened = 0;

 private:
  std::vector<std::string>& trace_;
};

}  // namespace oskavel::test
