/*
 * Lists the paired phones and runs the pairing dialogue, with the model as the source of both.
 * refresh() fills one row per device and shows either the pair button or the code box, depending
 * on whether the model has an open code. Presses go to the model alone, and the widgets follow at
 * the next refresh(). While a code is open, a timer renews its expiry text between refreshes.
 */
#include "activity/window/PhonesSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "activity/format/Fmt.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/FocusHandOver.h"
#include "activity/window/Glyph.h"
#include "ui/ActivityLabel.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

PhoneRow::PhoneRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  glyph_ = new Glyph(Glyph::Kind::phone, Tone::secondary);
  row->addWidget(glyph_);
  auto* text = new QVBoxLayout;
  text->setSpacing(1);
  name_ = new ActivityLabel(Text::body);  // the phone's own name: plain text
  name_->setElided(true);
  status_ = new ActivityLabel(Text::caption, Tone::secondary);
  text->addWidget(name_);
  text->addWidget(status_);
  row->addLayout(text);
  row->addStretch(1);
  forget_ = new QPushButton(QStringLiteral("Forget"));
  forget_->setAutoDefault(true);
  row->addWidget(forget_);
}

QString PhoneRow::syncText(const PairedDevice& device, Date now) {
  // A device without a sync time is handled first, since the optional may only be read when it
  // holds one.
  if (!device.lastSync) {
    return QStringLiteral("Not synced yet");
  }
  return QStringLiteral("Synced ") + Fmt::relative(*device.lastSync, now);
}

void PhoneRow::setDevice(const PairedDevice& device, bool online, Date now) {
  // Kept for the "Forget" handler, which asks the row for its device when pressed. A reused row
  // thus acts on the phone it shows now, not on the one it was made for.
  id_ = device.id;
  glyph_->setTone(online ? Tone::accent : Tone::secondary);
  name_->showText(QString::fromStdString(device.name));
  status_->showText(syncText(device, now));
  // The visible text is the same on each row, so the phone's name is added for screen readers.
  forget_->setAccessibleName(QStringLiteral("Forget ") + QString::fromStdString(device.name));
}

PairingCodeBox::PairingCodeBox(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(6);
  instruction_ = new ActivityLabel(Text::body, Tone::secondary);
  instruction_->setText(
      QStringLiteral("In Oskavel on your iPhone, choose this computer and type:"));
  instruction_->setWordWrap(true);
  column->addWidget(instruction_);
  code_ = new ActivityLabel(Text::body);
  code_->setFont(ActivityStyle::code(font()));
  // The keyboard can reach (and copy) the code as well: pairing puts the focus on it.
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  column->addWidget(code_);
  auto* footer = new QHBoxLayout;
  expiry_ = new ActivityLabel(Text::caption, Tone::secondary);
  footer->addWidget(expiry_);
  footer->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setAutoDefault(true);
  cancel_->setAccessibleName(QStringLiteral("Cancel pairing"));
  footer->addWidget(cancel_);
  column->addLayout(footer);
}

QString PairingCodeBox::grouped(const std::string& code) {
  const QString text = QString::fromStdString(code);
  // Three characters or fewer stay as they are. With six, the two halves cover the code exactly:
  // "123456" becomes "123 456".
  if (text.size() <= 3) {
    return text;
  }
  return text.left(3) + QLatin1Char(' ') + text.right(3);
}

// Runs on refresh and again on each tick; with an unchanged code only the expiry text differs.
void PairingCodeBox::setCode(const std::string& code, Date expires, Date now) {
  code_->showText(grouped(code));
  // Carries the code without the space, which is there only for the eye.
  code_->setAccessibleName(QStringLiteral("Pairing code ") + QString::fromStdString(code));
  expiry_->showText(QStringLiteral("Expires ") + Fmt::relative(expires, now));
}

// Qt paints a widget before its children, so the box lies behind the labels and the button.
void PairingCodeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ActivityStyle::paintBox(painter, QRectF(rect()), palette(), 0.1);
}

// The model is kept as a reference because the timer and the button handlers use it between
// refreshes, so it has to outlive the section. Both the pair button and the code box start
// unhidden, and refresh() must run once to choose between them.
PhonesSection::PhonesSection(ActivityModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(plainColumn(spacing)), countdown_(new QTimer(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  auto* title = new ActivityLabel(Text::headline);
  title->setText(QStringLiteral("iPhone & Apple Health"));
  column->addWidget(title);
  auto* about = new ActivityLabel(Text::body, Tone::secondary);
  about->setText(
      QStringLiteral("Oskavel on your iPhone adds your Oskavel steps to Apple Health. It syncs "
                     "over your Wi\u2011Fi when both are on the same network."));
  about->setWordWrap(true);
  column->addWidget(about);

  offline_ = new QWidget;
  auto* offlineRow = new QHBoxLayout(offline_);
  offlineRow->setContentsMargins(0, 0, 0, 0);
  offlineRow->setSpacing(6);
  offlineRow->addWidget(new Glyph(Glyph::Kind::wifiOff, Tone::warning));
  auto* offlineText = new ActivityLabel(Text::body, Tone::warning);
  offlineText->setText(QStringLiteral("Not visible on the network yet"));
  offlineRow->addWidget(offlineText);
  offlineRow->addStretch(1);
  column->addWidget(offline_);

  column->addLayout(rows_.layout());

  auto* pairRow = new QHBoxLayout;
  pair_ = new QPushButton;
  pair_->setAutoDefault(true);
  pairRow->addWidget(pair_);
  pairRow->addStretch(1);
  column->addLayout(pairRow);
  codeBox_ = new PairingCodeBox;
  column->addWidget(codeBox_);

  connect(pair_, &QPushButton::clicked, this, [this] { model_.pair(); });
  connect(codeBox_->cancelButton(), &QPushButton::clicked, this,
          [this] { model_.cancelPairing(); });
  countdown_->setInterval(1000);
  connect(countdown_, &QTimer::timeout, this, &PhonesSection::tick);
}

void PhonesSection::refresh(const ActivityModel& model) {
  offline_->setVisible(!model.listening());
  const auto& devices = model.devices();
  const Date now = model.now();
  rows_.show(
      devices.size(),
      [this] {
        auto* row = new PhoneRow(this);
        // Connected where the row is made, not where it is filled: a reused row would otherwise
        // gain another connection with each refresh, and one press would forget several times.
        connect(row->forgetButton(), &QPushButton::clicked, this, [this, row] {
          const std::string id = row->deviceID();  // the row may be reused by the reload
          model_.forget(id);
        });
        return row;
      },
      [&](PhoneRow& row, size_t i) {
        // A phone is lit when its id is among the online ones; the time is the one read above, so
        // all rows count from the same moment.
        row.setDevice(devices[i], model.online().count(devices[i].id) > 0, now);
      });

  const auto& code = model.code();
  pair_->setText(devices.empty() ? QStringLiteral("Pair iPhone\u2026")
                                 : QStringLiteral("Pair Another iPhone\u2026"));
  // A pressed "Pair" hands the keyboard to the code it opened, and the code's box
  // back to the button when it goes, so the focus does not wander off.
  QWidget* coming = code ? static_cast<QWidget*>(codeBox_) : pair_;
  // Exactly one of the two is left visible. The casts give both branches a common pointer type,
  // which the conditional operator needs.
  QWidget* going = code ? static_cast<QWidget*>(pair_) : codeBox_;
  // Has to be known before the widgets change, since hiding the focused one would already have
  // moved the focus.
  const bool handOver = going->isVisible() && holdsFocus(going);
  coming->show();
  // The code label takes the focus rather than its box, as the label is what allows selecting and
  // copying by keyboard. It can do so only once the box is shown, hence after coming->show().
  if (handOver) {
    (code ? static_cast<QWidget*>(codeBox_->code()) : pair_)->setFocus(Qt::OtherFocusReason);
    Q_EMIT revealRequested(coming);
  }
  going->hide();
  if (code) {
    // Filled at once, as the first tick comes a second later.
    codeBox_->setCode(code->code, code->expires, now);
    // Starting a running QTimer again begins its interval anew, so refreshes less than a second
    // apart would keep putting the tick off.
    if (!countdown_->isActive()) {
      countdown_->start();
    }
  } else {
    countdown_->stop();
  }
}

// Only renews the texts. If the code has gone by now, the box stays as it is, because closing it
// and moving the focus belong to refresh().
void PhonesSection::tick() {
  if (const auto& code = model_.code()) {
    codeBox_->setCode(code->code, code->expires, model_.now());
  }
}

std::vector<PhoneRow*> PhonesSection::rows() const {
  return rows_.shown();
}

}  // namespace oskavel
