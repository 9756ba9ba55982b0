#include "ui/AlertBox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/MnemonicText.h"
#include "ui/AlertIcons.h"
#include "ui/WhatsNewView.h"

namespace oskavel {

namespace {

QLabel* messageLabel(QMessageBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QLabel* informativeLabel(QMessageBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
}

// Paints the icon into its label at the label's own pixel ratio, so it is drawn for
// the screen it is on (a pixmap made in advance is sharp at one ratio only).
class IconPainter final : public QObject {
 public:
  IconPainter(QLabel* label, QIcon icon) : QObject(label), icon_(std::move(icon)) {
    label->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) {
      return false;
    }
    auto* label = static_cast<QLabel*>(watched);
    QPainter painter(label);
    icon_.paint(&painter, label->contentsRect(), Qt::AlignCenter);
    return true;
  }

 private:
  QIcon icon_;
};

// Puts `view` in a row of its own under the texts, above the buttons, starting where
// the texts start.
void addUnderText(QMessageBox& box, QWidget* view) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* buttonBox = box.findChild<QDialogButtonBox*>();
  QWidget* text = informativeLabel(box);
  if (!text) {
    text = messageLabel(box);
  }
  if (!grid || !buttonBox || !text || grid->indexOf(text) < 0) {
    return;
  }
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(text), &row, &column, &rowSpan, &columnSpan);
  int buttonRow = 0;
  int buttonColumn = 0;
  int buttonRowSpan = 0;
  int buttonColumnSpan = 0;
  grid->getItemPosition(grid->indexOf(buttonBox), &buttonRow, &buttonColumn, &buttonRowSpan,
                        &buttonColumnSpan);
  grid->removeWidget(buttonBox);
  grid->addWidget(view, buttonRow, column, 1, grid->columnCount() - column,
                  Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(buttonBox, buttonRow + 1, buttonColumn, buttonRowSpan, buttonColumnSpan);
}

}  // namespace

int AlertBox::minimumTextWidth(const QFont& font) {
  // About fifty characters, but a large font wraps sooner rather than pushing the
  // alert past a small screen.
  return std::clamp(QFontMetrics(font).averageCharWidth() * 50, whatsNewWidth, maxTextWidth);
}

AlertBox::AlertBox(QMessageBox& box, const Alert& alert) : box_(box), alert_(alert) {
  box.setWindowTitle(QStringLiteral("Oskavel"));
  // Texts may come from a server or a file: never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(alert.messageText);
  if (!alert.informativeText.isEmpty()) {
    box.setInformativeText(alert.informativeText);
  }
  const QIcon icon = AlertIcons::icon(alert.style);
  const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  // The pixmap gives the label its size; the painter draws it.
  box.setIconPixmap(icon.pixmap(QSize(side, side)));
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
    new IconPainter(label, icon);
  }

  if (QLabel* heading = messageLabel(box)) {
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
  }
  QLabel* body = informativeLabel(box);
  if (body) {
    body->setTextFormat(Qt::PlainText);
    body->setOpenExternalLinks(false);
  }
  (body ? body : messageLabel(box))->setMinimumWidth(minimumTextWidth(box.font()));

  const QStringList titles = alert.titles();
  const int escape = alert.escapeIndex();
  for (int i = 0; i < titles.size(); ++i) {
    QMessageBox::ButtonRole role = QMessageBox::ActionRole;
    if (i == escape) {
      role = QMessageBox::RejectRole;
    } else if (i == 0) {
      role = alert.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole;
    }
    // A title's "&" is shown as written, not taken for a mnemonic.
    buttons_.push_back(box.addButton(MnemonicText::asWritten(titles[i]), role));
  }
  box.setEscapeButton(buttons_[static_cast<size_t>(escape)]);
  box.setDefaultButton(buttons_[static_cast<size_t>(alert.defaultIndex())]);

  if (!alert.news.isEmpty()) {
    addUnderText(box, whatsNewView(alert.news, minimumTextWidth(box.font())));
  }
  if (alert.accessory) {
    addUnderText(box, alert.accessory);
  }
}

int AlertBox::response() const {
  const auto* clicked = box_.clickedButton();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i] == clicked) {
      return Alert::firstButton + static_cast<int>(i);
    }
  }
  return alert_.escapeResponse();
}

void AlertBox::releaseAccessory() {
  if (alert_.accessory) {
    alert_.accessory->hide();
    alert_.accessory->setParent(nullptr);
  }
}

}  // namespace oskavel
