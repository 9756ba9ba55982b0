/*
 * Shows the user's friend code for copying and sends a friend's code to the account client. The
 * owner passes in the profile and the busy state through refresh; typing and refresh both lead to
 * updateEnabled, which alone decides whether the button can be pressed. The outcome of adding a
 * friend isn't handled here, as add returns without waiting for an answer.
 */
#include "account/views/AddFriendRow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "account/OskavelAccount.h"
#include "account/views/TextRules.h"
#include "ui/ActivityLabel.h"
#include "ui/FlowRow.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

AddFriendRow::AddFriendRow(OskavelAccount& account, QWidget* parent)
    : QWidget(parent), account_(account) {
  // The field and its button keep to the trailing edge while the own code leaves them
  // room, and go below it in a narrow window.
  auto* row = new FlowRow(spacing);
  setLayout(row);

  ownCode_ = new QWidget;
  auto* own = new QHBoxLayout(ownCode_);
  own->setContentsMargins(0, 0, 0, 0);
  own->setSpacing(spacing);
  auto* label = new ActivityLabel(Text::body, Tone::secondary);
  label->setText(QStringLiteral("Your friend code:"));
  own->addWidget(label);
  code_ = new ActivityLabel(Text::body);  // from the backend: plain text
  QFont mono = code_->font();
  mono.setFamilies({QStringLiteral("monospace")});
  mono.setStyleHint(QFont::Monospace);
  mono.setWeight(QFont::DemiBold);
  code_->setFont(mono);
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  own->addWidget(code_);
  copy_ = new QPushButton(QStringLiteral("Copy"));
  copy_->setAutoDefault(true);
  copy_->setAccessibleName(QStringLiteral("Copy your friend code"));
  own->addWidget(copy_);
  row->addWidget(ownCode_);

  auto* entry = new QWidget;
  auto* entryRow = new QHBoxLayout(entry);
  entryRow->setContentsMargins(0, 0, 0, 0);
  entryRow->setSpacing(spacing);
  field_ = new QLineEdit;
  field_->setPlaceholderText(QStringLiteral("Friend's code"));
  field_->setAccessibleName(QStringLiteral("Friend's code"));
  field_->setFixedWidth(fieldWidth);
  field_->setMaxLength(64);
  entryRow->addWidget(field_);
  add_ = new QPushButton(QStringLiteral("Add Friend"));
  add_->setAutoDefault(true);
  entryRow->addWidget(add_);
  row->addTrailing(entry);

  connect(copy_, &QPushButton::clicked, this, [this] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
      clipboard->clear();
      clipboard->setText(code_->text());
    }
  });
  connect(field_, &QLineEdit::textChanged, this, &AddFriendRow::updateEnabled);
  // Return sends whatever is typed, without the button's conditions.
  connect(field_, &QLineEdit::returnPressed, this, &AddFriendRow::add);
  connect(add_, &QPushButton::clicked, this, &AddFriendRow::add);
  // The field starts empty and has emitted no change yet, so the button has to be disabled by
  // hand.
  updateEnabled();
}

// Counts characters as the reader sees them, after trimming: " ABC123 " has 6 and passes, "ABC12"
// has 5 and doesn't.
bool AddFriendRow::longEnough(const QString& code) {
  return TextRules::graphemes(TextRules::trimBlanks(code)) >= shortestCode;
}

// The text is read before the field is emptied. Clearing it emits textChanged, which disables the
// button until another code is typed.
void AddFriendRow::add() {
  const QString code = field_->text();
  account_.addFriend(code);
  field_->clear();
}

// Without a profile the own code is hidden and its label keeps the old text; the entry field stays
// visible.
void AddFriendRow::refresh(const std::optional<AccountProfile>& profile, bool busy) {
  ownCode_->setVisible(profile.has_value());
  if (profile) {
    code_->showText(TextRules::oneLine(QString::fromStdString(profile->friendCode)));
  }
  // Stored because updateEnabled also runs on each keystroke, when no busy value is passed in.
  busy_ = busy;
  updateEnabled();
}

void AddFriendRow::updateEnabled() {
  add_->setEnabled(!busy_ && longEnough(field_->text()));
}

}  // namespace oskavel
