#include "app/QtStatusItems.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppIdentity.h"
#include "app/MarkIconEngine.h"
#include "app/NoTrayWindow.h"
#include "app/OskavelMark.h"

namespace oskavel {

namespace {

// Qt's window for an icon in an X11 tray (a D-Bus tray has none).
constexpr const char* dockedWindowName = "QSystemTrayIconSys";

// The colour most of a frame of pixels has: the median of each channel, so that a
// stroke of the mark or a neighbour's edge in it does not count.
std::optional<QColor> frameColor(const QImage& image) {
  if (image.width() < 3 || image.height() < 3) {
    return std::nullopt;
  }
  std::vector<int> red, green, blue;
  auto take = [&](int x, int y) {
    const QRgb pixel = image.pixel(x, y);
    red.push_back(qRed(pixel));
    green.push_back(qGreen(pixel));
    blue.push_back(qBlue(pixel));
  };
  for (int x = 0; x < image.width(); ++x) {
    take(x, 0);
    take(x, image.height() - 1);
  }
  for (int y = 1; y + 1 < image.height(); ++y) {
    take(0, y);
    take(image.width() - 1, y);
  }
  auto median = [](std::vector<int>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  return QColor(median(red), median(green), median(blue));
}

// Calls `moved` when Qt's window in an X11 tray is placed or shown, and `painted` after
// it has been painted. Qt makes that window anew whenever the tray changes, so it is
// recognised by its name as its events pass, not held. `themed` follows a change of
// the desktop's colours.
class DockWatch final : public QObject {
 public:
  DockWatch(std::function<void()> moved, std::function<void()> painted,
            std::function<void()> themed)
      : moved_(std::move(moved)), painted_(std::move(painted)), themed_(std::move(themed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
      themed_();
      return false;
    }
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show &&
        type != QEvent::Paint) {
      return false;
    }
    if (!watched->isWidgetType() || watched->objectName() != QLatin1String(dockedWindowName)) {
      return false;
    }
    if (type == QEvent::Paint) {
      painted_();
    } else {
      moved_();
    }
    return false;
  }

 private:
  std::function<void()> moved_;
  std::function<void()> painted_;
  std::function<void()> themed_;
};

}  // namespace

QString TrayStatusItem::symbolicName(bool disabled) {
  return QLatin1String(AppIdentity::desktopFileName) +
         (disabled ? QStringLiteral("-inactive-symbolic") : QStringLiteral("-symbolic"));
}

bool TrayStatusItem::symbolicInstalled(bool disabled) {
  return !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                 QStringLiteral("icons/hicolor/symbolic/apps/") +
                                     symbolicName(disabled) + QStringLiteral(".svg"))
              .isEmpty();
}

TrayStatusItem::TrayStatusItem() : tray_(std::make_unique<QSystemTrayIcon>()) {
  watchDocking();
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Trigger) {
                       openMenu();
                     }
                   });
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::setMenu(QMenu* menu) {
  menu_ = menu;
  tray_->setContextMenu(menu);
}

MarkInk TrayStatusItem::ink() const {
  return MarkInk::on(panel_, QGuiApplication::palette().color(QPalette::WindowText));
}

void TrayStatusItem::setMark(const MarkPicture& picture) {
  picture_ = picture;
  showPicture();
  if (!tray_->isVisible()) {
    tray_->show();  // not before: a tray icon without an image is refused
  }
}

void TrayStatusItem::showPicture() {
  if (!picture_) {
    return;
  }
  // Quarter points: the animation's steps.
  const PictureKey key{std::lround(picture_->offset.x() * 4), std::lround(picture_->offset.y() * 4),
                       picture_->disabled};
  auto it = icons_.find(key);
  if (it == icons_.end()) {
    // Only the resting mark has a name: a moving frame is shown as it is drawn.
    const bool resting = picture_->offset.isNull();
    const QString name = resting && !panel_ && symbolicInstalled(picture_->disabled)
                             ? symbolicName(picture_->disabled)
                             : QString();
    it = icons_.emplace(key, QIcon(new MarkIconEngine(ink(), *picture_, name))).first;
    ++picturesDrawn_;
  }
  tray_->setIcon(it->second);
}

void TrayStatusItem::watchDocking() {
  if (!QCoreApplication::instance()) {
    return;
  }
  dockWatch_ = std::make_unique<DockWatch>([this] { panelToRead_ = true; },
                                           [this] {
                                             if (panelToRead_) {
                                               panelToRead_ = false;
                                               // After the painted window has reached the screen.
                                               QTimer::singleShot(0, dockWatch_.get(),
                                                                  [this] { readPanel(); });
                                             }
                                           },
                                           [this] {
                                             // New colours: the panel may have changed with them,
                                             // and the ink follows.
                                             panelToRead_ = true;
                                             icons_.clear();
                                             showPicture();
                                           });
  QCoreApplication::instance()->installEventFilter(dockWatch_.get());
}

void TrayStatusItem::readPanel() {
  const QRect where = tray_->geometry();
  QScreen* screen = where.isEmpty() ? nullptr : QGuiApplication::screenAt(where.center());
  if (!screen) {
    return;
  }
  // What the screen shows there: the tray's own background, whatever draws it. The
  // icon's edge is left clear by the picture, so the frame of pixels is the panel.
  const QPoint at = where.topLeft() - screen->geometry().topLeft();
  const QImage shown =
      screen->grabWindow(0, at.x(), at.y(), where.width(), where.height()).toImage();
  const std::optional<QColor> color = frameColor(shown);
  if (!color || color == panel_) {
    return;
  }
  panel_ = color;
  icons_.clear();  // drawn for the old ink
  showPicture();
}

void TrayStatusItem::setToolTip(const QString& text) {
  toolTip_ = text;
  // Trays show no title beside the icon: the glyph goes into the tooltip.
  tray_->setToolTip(title_.isEmpty() ? toolTip_ : title_ + QLatin1Char(' ') + toolTip_);
}

void TrayStatusItem::setTitle(const QString& text) {
  title_ = text;
  // Builds the tooltip again from the kept text, so title and tooltip may be set in either order:
  // "!" and "Ready" give "! Ready".
  setToolTip(toolTip_);
}

void TrayStatusItem::openMenu() {
  if (menu_) {
    menu_->popup(QCursor::pos());
  }
}

WindowStatusItem::WindowStatusItem(bool showInTaskbar) : window_(std::make_unique<NoTrayWindow>()) {
  window_->setWindowIcon(OskavelMark::applicationIcon());
  window_->onMenu = [this] { popUpMenu(); };
  window_->onCloseRequest = [this] {
    if (onCloseRequest) {
      onCloseRequest();
    }
  };
  setShowInTaskbar(showInTaskbar);
  window_->show();
}

WindowStatusItem::~WindowStatusItem() = default;

MenuButton& WindowStatusItem::button() {
  return window_->menuButton();
}

void WindowStatusItem::setShowInTaskbar(bool show) {
  // Read before the flag changes, because setWindowFlag() hides a visible window. The constructor
  // calls this while the window is still hidden, and shows it afterwards.
  const bool visible = window_->isVisible();
  window_->setWindowFlag(Qt::Tool, !show);
  if (visible) {
    window_->show();
  }
}

void WindowStatusItem::setMenu(QMenu* menu) {
  menu_ = menu;
}

void WindowStatusItem::setMark(const MarkPicture& picture) {
  window_->setPicture(picture);
}

void WindowStatusItem::setToolTip(const QString& text) {
  window_->setStatus(text);
}

void WindowStatusItem::setTitle(const QString& text) {
  window_->setTitle(text);
}

void WindowStatusItem::openMenu() {
  window_->show();
  window_->raise();
  window_->activateWindow();
  popUpMenu();
}

void WindowStatusItem::popUpMenu() {
  if (menu_) {
    QWidget& button = window_->menuButton();
    menu_->popup(button.mapToGlobal(QPoint(0, button.height())));
  }
}

}  // namespace oskavel
