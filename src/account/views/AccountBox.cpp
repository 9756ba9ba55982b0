/*
 * Builds the account box and keeps its controls in step with the account client. User actions go
 * out as client calls or, for deletion, as a signal; nothing is written into the profile here. The
 * owner calls refresh after the client's state changes, and followProfile when the name field
 * should take over the stored name. They are separate so that a refresh can't wipe out a name
 * being typed. Both end in updateSave, which also runs on every edit of the name.
 */
#include "account/views/AccountBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "account/OskavelAccount.h"
#include "account/views/TextRules.h"
#include "ui/ActivityLabel.h"
#include "ui/Switch.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

DisclosureHeader::DisclosureHeader(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  setCheckable(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

// Must equal the x at which paintEvent draws the title: a chevron box as wide as the font is high,
// plus a gap of 4. With a font height of 16 both come to 20.
int DisclosureHeader::indent() const {
  return fontMetrics().height() + 4;
}

// The width is the chevron box, the gap of 4 and the title, with 2 to spare.
QSize DisclosureHeader::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.height() + 6 + metrics.horizontalAdvance(text()), metrics.height() + 6};
}

void DisclosureHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPalette& colors = palette();
  const double size = fontMetrics().height();
  const QRectF chevronBox(0, (height() - size) / 2, size, size);

  if (hasFocus()) {
    QColor ring = colors.color(QPalette::Highlight);
    ring.setAlphaF(0.8f);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The focus ring ends just past the title, although the whole width of the header takes
    // clicks.
    const double textRight = chevronBox.right() + 4 + fontMetrics().horizontalAdvance(text()) + 4;
    painter.drawRoundedRect(QRectF(0.75, 0.75, textRight, height() - 1.5), 4, 4);
  }

  // A chevron pointing right while closed, down while open.
  QPainterPath chevron;
  // The chevron scales with the font. The y axis points down, so in the open state the middle
  // point, at plus half an arm, is the lowest.
  const double arm = size * 0.2;
  const QPointF c = chevronBox.center();
  if (isChecked()) {
    chevron.moveTo(c.x() - arm, c.y() - arm / 2);
    chevron.lineTo(c.x(), c.y() + arm / 2);
    chevron.lineTo(c.x() + arm, c.y() - arm / 2);
  } else {
    chevron.moveTo(c.x() - arm / 2, c.y() - arm);
    chevron.lineTo(c.x() + arm / 2, c.y());
    chevron.lineTo(c.x() - arm / 2, c.y() + arm);
  }
  painter.setPen(
      QPen(ActivityStyle::secondary(colors), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(chevron);

  painter.setPen(colors.color(QPalette::WindowText));
  painter.drawText(QRectF(chevronBox.right() + 4, 0, width() - chevronBox.right() - 4, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
}

AccountBox::AccountBox(OskavelAccount& account, QWidget* parent)
    : QWidget(parent), account_(account) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new DisclosureHeader(QStringLiteral("Account"));
  column->addWidget(header_);

  content_ = new QWidget;
  auto* inside = new QVBoxLayout(content_);
  // Under the title, past the chevron, as the box's own.
  inside->setContentsMargins(header_->indent(), above, 0, 0);
  inside->setSpacing(spacing);

  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(8);
  auto* nameLabel = new ActivityLabel(Text::body);
  nameLabel->setText(QStringLiteral("Name"));
  nameLabel->setFixedWidth(nameLabelWidth);
  nameRow->addWidget(nameLabel);
  name_ = new QLineEdit;
  name_->setPlaceholderText(QStringLiteral("Your name"));
  name_->setMaximumWidth(nameFieldWidth);
  nameLabel->setBuddy(name_);
  name_->setAccessibleName(QStringLiteral("Name"));
  nameRow->addWidget(name_, 1);
  save_ = new QPushButton(QStringLiteral("Save"));
  save_->setAutoDefault(true);
  save_->setAccessibleName(QStringLiteral("Save name"));
  nameRow->addWidget(save_);
  nameRow->addStretch(0);
  inside->addLayout(nameRow);

  share_ = new Switch(QStringLiteral("Share my activity with friends"));
  inside->addWidget(share_);
  note_ = new ActivityLabel(Text::caption, Tone::secondary);
  note_->setText(
      QStringLiteral("When on, friends see your steps and minutes moving this week. When off, "
                     "they see only your name. Never your sessions, your email or anything "
                     "from Apple Health."));
  note_->setWordWrap(true);
  inside->addWidget(note_);

  auto* sessionRow = new QHBoxLayout;
  sessionRow->setSpacing(8);
  email_ = new ActivityLabel(Text::caption, Tone::secondary);
  email_->setElided(true);
  sessionRow->addWidget(email_, 1);
  signOut_ = new QPushButton(QStringLiteral("Sign Out"));
  signOut_->setAutoDefault(true);
  sessionRow->addWidget(signOut_);
  delete_ = new QPushButton(QStringLiteral("Delete Account\u2026"));
  delete_->setAutoDefault(true);
  sessionRow->addWidget(delete_);
  inside->addLayout(sessionRow);
  column->addWidget(content_);
  // Matches the header, which starts unchecked: toggled fires only on a change, so nothing else
  // would hide the content at the start.
  content_->hide();

  connect(header_, &QAbstractButton::toggled, content_, &QWidget::setVisible);
  connect(name_, &QLineEdit::textChanged, this, &AccountBox::updateSave);
  connect(name_, &QLineEdit::returnPressed, this, &AccountBox::save);
  connect(save_, &QPushButton::clicked, this, &AccountBox::save);
  // Uses clicked, which setChecked doesn't emit, so filling the switch from the profile never
  // sends an update back to the client.
  connect(share_, &QCheckBox::clicked, this, [this](bool on) {
    // The click shows until the client answers; from then on the switch reads the
    // profile again (see refresh), which a failed change leaves as it was.
    account_.updateProfile(std::nullopt, on);
  });
  connect(signOut_, &QPushButton::clicked, this, [this] { account_.signOut(); });
  connect(delete_, &QPushButton::clicked, this, &AccountBox::deleteRequested);
}

bool AccountBox::isOpen() const {
  return header_->isChecked();
}

// A null profile name means there is no profile, and then any name that isn't blank will do. The
// comparison takes the name untrimmed: with "Ann" stored, "Ann" can't be saved, while "Ann " can.
bool AccountBox::canSave(const QString& name, const QString* profileName) {
  if (TextRules::trimBlanks(name).isEmpty()) {
    return false;
  }
  return !profileName || name != *profileName;
}

// Passes no sharing value, as the switch passes no name, so each control changes its own setting.
// Return in the field comes here directly, without asking canSave.
void AccountBox::save() {
  account_.updateProfile(name_->text(), std::nullopt);
}

// Setting a different text emits textChanged, which runs updateSave, so the button needs no
// separate call here.
void AccountBox::followProfile() {
  if (const auto& profile = account_.profile()) {
    name_->setText(QString::fromStdString(profile->displayName));
  }
}

// Safe to repeat, as it only reads the client's state.
void AccountBox::refresh() {
  const auto& profile = account_.profile();
  {
    // Keeps toggled from reaching listeners while the switch is being filled in. Without a profile
    // the switch shows on.
    const QSignalBlocker quiet(share_);
    share_->setChecked(profile ? profile->shareActivity : true);
  }
  const auto& session = account_.session();
  email_->showText(session && session->email
                       ? TextRules::oneLine(QString::fromStdString(*session->email))
                       : QString());
  // The stored name may have changed while the typed one did not, in which case textChanged never
  // fires and the button would keep its old state.
  updateSave();
}

void AccountBox::updateSave() {
  const auto& profile = account_.profile();
  // This copy must outlive the canSave call, which receives a pointer to it.
  const QString profileName = profile ? QString::fromStdString(profile->displayName) : QString();
  save_->setEnabled(canSave(name_->text(), profile ? &profileName : nullptr));
}

}  // namespace oskavel
