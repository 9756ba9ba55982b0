// The Settings window: its row of tabs, their pages and the window's life.
#include "settings/SettingsWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/ScrollEdgePanel.h"
#include "settings/SettingsTabBar.h"
#include "settings/TabIcons.h"
#include "ui/ScreenFit.h"
#include "ui/SettingsLook.h"

namespace oskavel {

const char* const SettingsWindow::settingsTitle = "Oskavel Settings";

namespace {

// The faint line between the tabs and the page, in the palette's text colour.
class Hairline final : public QWidget {
 public:
  explicit Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const SettingsLook look(palette());
    QPainter(this).fillRect(rect(), SettingsLook::faded(look.label, look.dark ? 0.22 : 0.16));
  }
};

}  // namespace

// The pages in a frameless scroll area that asks for the pages' whole size, up to a
// limit (what the screen leaves), with room for the scroll bars it then needs.
class SettingsWindow::PageScroll final : public QScrollArea {
 public:
  explicit PageScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);  // Tab goes from the tabs straight into the page
  }

  void setLimit(const QSize& limit) {
    if (limit != limit_) {
      limit_ = limit;
      updateGeometry();
    }
  }

  QSize sizeHint() const override {
    if (!widget()) {
      return {};
    }
    const QSize whole = widget()->minimumSize().expandedTo(widget()->sizeHint());
    QSize hint = whole.boundedTo(limit_);
    if (hint.height() < whole.height()) {
      hint.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    if (hint.width() < whole.width()) {
      hint.rheight() += horizontalScrollBar()->sizeHint().height();
    }
    return hint.boundedTo(limit_);
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  QSize limit_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

SettingsWindow::SettingsWindow(std::unique_ptr<ScrollEdgePanel> scroll)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint) {
  setWindowTitle(QString::fromUtf8(settingsTitle));
  setObjectName(QStringLiteral("OskavelSettings"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The tabs centred in their row, a hairline under them.
  tabBar_ = new SettingsTabBar(this);
  tabBar_->setAccessibleName(QStringLiteral("Settings tabs"));
  auto* header = new QHBoxLayout;
  header->setContentsMargins(8, 6, 8, 6);
  header->addStretch(1);
  header->addWidget(tabBar_);
  header->addStretch(1);
  layout->addLayout(header);
  layout->addWidget(new Hairline(this));
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) { showPage(index); });

  pages_ = new QStackedWidget;
  pageScroll_ = new PageScroll(this);
  pageScroll_->setWidget(pages_);
  layout->addWidget(pageScroll_);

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
  pages_->addWidget(page);
  tab.preferred = fittingSize(page);
  const QString shown = withMnemonic(title);
  tabs_.push_back(std::move(tab));
  fitPages();
  // The first tab becomes the current one here, and shows its page.
  tabBar_->addTab(TabIcons::icon(iconName, palette()), shown);
  // A hidden tab bar does not tell its layout that it grew.
  tabBar_->updateGeometry();
  layout()->invalidate();
  layout()->activate();
}

void SettingsWindow::selectTab(const QString& title) {
  if (Tab* tab = findTab(title)) {
    tabBar_->setCurrentIndex(static_cast<int>(tab - tabs_.data()));
  }
}

void SettingsWindow::resizeTab(const QString& title) {
  Tab* tab = findTab(title);
  if (!tab) {
    return;
  }
  tab->preferred = fittingSize(tab->page);
  fitPages();
  if (isVisible()) {
    ScreenFit::place(*this, ScreenFit::availableArea(*this), false);  // grown: still inside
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
  const int index = pages_->currentIndex();
  return index >= 0 && index < static_cast<int>(tabs_.size())
             ? tabs_[static_cast<size_t>(index)].title
             : QString();
}

SettingsWindow::Tab* SettingsWindow::findTab(const QString& title) {
  for (Tab& tab : tabs_) {
    if (tab.title == title) {
      return &tab;
    }
  }
  return nullptr;
}

QString SettingsWindow::withMnemonic(const QString& title) const {
  QString taken;
  for (int i = 0; i < tabBar_->count(); ++i) {
    const QKeySequence key = QKeySequence::mnemonic(tabBar_->tabText(i));
    if (!key.isEmpty()) {
      taken += key.toString().right(1).toLower();
    }
  }
  QString shown = title;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    if (shown[i].isLetterOrNumber() && !taken.contains(shown[i].toLower())) {
      return shown.insert(i, QLatin1Char('&'));
    }
  }
  return shown;
}

void SettingsWindow::showPage(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) {
    return;
  }
  pages_->setCurrentWidget(tabs_[static_cast<size_t>(index)].page);
}

void SettingsWindow::stepTab(int by) {
  const int count = static_cast<int>(tabs_.size());
  tabBar_->setCurrentIndex(((tabBar_->currentIndex() + by) % count + count) % count);
}

void SettingsWindow::fitPages() {
  QSize size = isVisible() ? shownSize_ : QSize();
  for (const Tab& tab : tabs_) {
    size = size.expandedTo(tab.preferred);
  }
  shownSize_ = size;
  if (pages_->minimumSize() != size || pages_->maximumSize() != size) {
    pages_->setFixedSize(size);
    pageScroll_->updateGeometry();  // the window asks its scroll area afresh
  }
  layout()->activate();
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
  if (!isVisible()) {
    // Measured afresh for this showing; from now on the window only grows.
    shownSize_ = {};
    fitPages();
  }
  if (!isVisible()) {
    // Centred on the screen of the menu the first time; later where it was, as long
    // as that is still on its screen.
    placeOn(centred_ ? ScreenFit::availableArea(*this) : ScreenFit::availableArea(), !centred_);
    centred_ = true;
  }
  show();
  raise();
  activateWindow();
}

void SettingsWindow::placeOn(const QRect& area, bool centre) {
  // The pages scroll where the screen is shorter (or narrower) than they are: the
  // window's own size follows the pages' up to what the screen leaves for them.
  pageScroll_->setLimit(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  layout()->activate();
  const QSize around = sizeHint() - pageScroll_->sizeHint();  // the tabs above
  const QSize room = area.size().shrunkBy(ScreenFit::frameMargins(*this));
  pageScroll_->setLimit((room - around).expandedTo(QSize(1, 1)));
  layout()->activate();
  ScreenFit::place(*this, area, centre);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // Closing only hides the window; the live view stops until it is shown again.
  scroll_->stopLiveView();
  event->accept();
}

void SettingsWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    scroll_->followLiveView();  // minimised, nobody sees the live view
  }
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    for (size_t i = 0; i < tabs_.size(); ++i) {
      tabBar_->setTabIcon(static_cast<int>(i), TabIcons::icon(tabs_[i].iconName, palette()));
    }
  }
  QWidget::changeEvent(event);
}

}  // namespace oskavel
