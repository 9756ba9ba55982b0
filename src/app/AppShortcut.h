#pragma once

#include <QKeyCombination>
#include <QObject>
#include <functional>

namespace oskavel {

// A key chord that works in every window of the application, the way a menu bar's
// key equivalent does elsewhere: Linux gives a tray application no menu bar to
// carry one. Ignored while a modal alert is up.
class AppShortcut final : public QObject {
 public:
  AppShortcut(QKeyCombination keys, std::function<void()> action, QObject* parent);
  ~AppShortcut() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QKeyCombination keys_;
  std::function<void()> action_;
};

}  // namespace oskavel
