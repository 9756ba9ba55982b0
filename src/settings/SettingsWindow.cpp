// The Settings window: its tool bar of tabs, their pages and the window's life.
#include "settings/SettingsWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/ScrollEdgePanel.h"
#include "settings/TabIcons.h"

namespace oskavel {

const char* const SettingsWindow::settingsTitle = "Oskavel Settings";

namespace {

QWidget* spacer(QWidget* parent) {
  auto* space = new QWidget(parent);
  space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  return space;
}

}  // namespace

SettingsWindow::SettingsWindow(std::unique_ptr<ScrollEdgePanel> scroll)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint) {
  setWindowTitle(QString::fromUtf8(settingsTitle));
  setObjectName(QStringLiteral("OskavelSettings"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  toolBar_ = new QToolBar(this);
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(TabIcons::size, TabIcons::size));
  toolBar_->setAccessibleName(QStringLiteral("Settings tabs"));
  toolBar_->addWidget(spacer(toolBar_));
  // Tab buttons go between the two spacers, so the row stays centred.
  toolBar_->addWidget(spacer(toolBar_));
  tabActions_ = new QActionGroup(this);
  tabActions_->setExclusive(true);
  layout->addWidget(toolBar_);

  pages_ = new QStackedWidget(this);
  layout->addWidget(pages_);

  // The keyboard: the next and previous tab, and closing.
  for (const auto& keys :
       {QKeySequence(QKeySequence::NextChild), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { stepTab(1); });
  }
  for (const auto& keys :
       {QKeySequence(QKeySequence::PreviousChild), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { stepTab(-1); });
  }
  for (const auto& keys : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { close(); });
  }

  scroll_ = scroll.release();
  addTab(QStringLiteral("Scroll"), QStringLiteral("transform-move"), scroll_);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::addTab(const QString& title, const QString& iconName, QWidget* page,
                            std::function<void()> refresh) {
  Tab tab;
  tab.title = title;
  tab.iconName = iconName;
  tab.page = page;
  tab.refresh = std::move(refresh);
  tab.action = new QAction(TabIcons::icon(iconName, palette()), title, this);
  tab.action->setCheckable(true);
  tabActions_->addAction(tab.action);
  // Before the closing spacer.
  const auto actions = toolBar_->actions();
  toolBar_->insertAction(actions.back(), tab.action);
  if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(tab.action))) {
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(title);
    button->setAccessibleDescription(title);
  }
  pages_->addWidget(page);
  tab.preferred = fittingSize(page);
  tabs_.push_back(std::move(tab));
  const size_t index = tabs_.size() - 1;
  connect(tabs_.back().action, &QAction::triggered, this, [this, index] { showTab(tabs_[index]); });
  if (tabs_.size() == 1) {
    showTab(tabs_.front());
  }
}

void SettingsWindow::selectTab(const QString& title) {
  if (Tab* tab = findTab(title)) {
    showTab(*tab);
  }
}

void SettingsWindow::resizeTab(const QString& title) {
  Tab* tab = findTab(title);
  if (!tab) {
    return;
  }
  tab->preferred = fittingSize(tab->page);
  if (pages_->currentWidget() == tab->page) {
    showTab(*tab);
  }
}

void SettingsWindow::refreshTabs() {
  for (Tab& tab : tabs_) {
    if (tab.refresh) {
      tab.refresh();
    }
  }
}

QStringList SettingsWindow::tabTitles() const {
  QStringList titles;
  for (const Tab& tab : tabs_) {
    titles << tab.title;
  }
  return titles;
}

QString SettingsWindow::selectedTab() const {
  for (const Tab& tab : tabs_) {
    if (tab.page == pages_->currentWidget()) {
      return tab.title;
    }
  }
  return {};
}

SettingsWindow::Tab* SettingsWindow::findTab(const QString& title) {
  for (Tab& tab : tabs_) {
    if (tab.title == title) {
      return &tab;
    }
  }
  return nullptr;
}

void SettingsWindow::showTab(Tab& tab) {
  tab.action->setChecked(true);
  pages_->setCurrentWidget(tab.page);
  // Each page is as large as its content; the window follows the selected one.
  pages_->setFixedSize(tab.preferred);
  layout()->activate();
}

void SettingsWindow::stepTab(int by) {
  const int count = static_cast<int>(tabs_.size());
  const int current = pages_->currentIndex();
  showTab(tabs_[static_cast<size_t>(((current + by) % count + count) % count)]);
}

QSize SettingsWindow::fittingSize(QWidget* page) {
  QLayout* layout = page->layout();
  if (!layout) {
    return page->sizeHint();
  }
  layout->activate();
  const int width = page->minimumWidth() == page->maximumWidth() ? page->minimumWidth()
                                                                 : layout->sizeHint().width();
  const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                 : layout->sizeHint().height();
  return {width, height};
}

void SettingsWindow::showWindow() {
  scroll_->startLiveView();
  if (!centred_) {
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      move(screen->availableGeometry().center() - rect().center());
    }
    centred_ = true;
  }
  show();
  raise();
  activateWindow();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; the live view stops until it is shown again.
  scroll_->stopLiveView();
  event->accept();
}

void SettingsWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    for (const Tab& tab : tabs_) {
      tab.action->setIcon(TabIcons::icon(tab.iconName, palette()));
    }
  }
  QWidget::changeEvent(event);
}

}  // namespace oskavel
