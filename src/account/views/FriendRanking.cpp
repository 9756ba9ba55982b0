/*
 * Shows a week's entries as numbered rows, with a hint below while there are fewer than two.
 * refresh() gives the row list one function that makes a row and one that fills it; filling goes
 * through FriendRow::set(), which takes its texts from the static functions of FriendRanking. A
 * click on a row's button goes the other way, to the account, with the id the row holds at that
 * moment.
 */
#include "account/views/FriendRanking.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "account/OskavelAccount.h"
#include "account/views/Avatar.h"
#include "account/views/TextRules.h"
#include "activity/format/Fmt.h"
#include "ui/ActivityLabel.h"
#include "ui/LinkButton.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

FriendRow::FriendRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  rank_ = new ActivityLabel(Text::callout, Tone::secondary);
  rank_->setFixedWidth(rankWidth);
  rank_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(rank_);
  avatar_ = new Avatar;
  row->addWidget(avatar_);
  name_ = new ActivityLabel(Text::callout);  // a name from the backend: plain text
  // The name takes the width left over and is shortened when it does not fit, so a long one cannot
  // push the columns after it out of line.
  name_->setElided(true);
  row->addWidget(name_, 1);
  minutes_ = new ActivityLabel(Text::callout, Tone::secondary);
  row->addWidget(minutes_);
  steps_ = new ActivityLabel(Text::callout);
  steps_->setFixedWidth(stepsWidth);
  steps_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(steps_);
  remove_ = new LinkButton(QStringLiteral("Remove"));
  QSizePolicy keepRoom = remove_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  remove_->setSizePolicy(keepRoom);
  row->addWidget(remove_);
}

// Rows are filled again with other people's entries, so everything that depends on the entry is
// set here each time, including the normal weight after a bold one.
void FriendRow::set(int rank, const FriendWeek& entry) {
  userId_ = entry.userId;
  const QString name = TextRules::oneLine(QString::fromStdString(entry.displayName));
  rank_->showText(QString::number(rank));
  avatar_->set(name, entry.hue);
  QFont face = name_->font();
  face.setWeight(entry.isMe ? QFont::DemiBold : QFont::Normal);
  name_->setFont(face);
  name_->showText(FriendRanking::nameText(entry));
  minutes_->showText(FriendRanking::minutesText(entry));
  steps_->showText(FriendRanking::stepsText(entry));
  remove_->setVisible(!entry.isMe);
  // Names the person, since a screen reader would otherwise announce the same word on every line.
  remove_->setAccessibleName(QStringLiteral("Remove ") + name);
}

FriendRanking::FriendRanking(OskavelAccount& account, QWidget* parent)
    : QWidget(parent), account_(account), rows_(plainColumn(spacing)) {
  auto* column = plainColumn(spacing);
  setLayout(column);
  column->addLayout(rows_.layout());
  hint_ = new ActivityLabel(Text::body, Tone::secondary);
  hint_->setText(
      QStringLiteral("Add a friend with their friend code to see how your weeks compare."));
  hint_->setWordWrap(true);
  column->addWidget(hint_);
}

QString FriendRanking::nameText(const FriendWeek& entry) {
  const QString name = TextRules::oneLine(QString::fromStdString(entry.displayName));
  return entry.isMe ? name + QStringLiteral(" (you)") : name;
}

QString FriendRanking::stepsText(const FriendWeek& entry) {
  // A missing value and zero mean different things: no value says the activity is not shared, zero
  // says nothing was walked yet.
  if (!entry.steps) {
    return QStringLiteral("Activity private");
  }
  if (*entry.steps <= 0) {
    return QStringLiteral("No steps yet");
  }
  return Fmt::integer(*entry.steps) +
         (*entry.steps == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

QString FriendRanking::minutesText(const FriendWeek& entry) {
  if (!entry.activeMinutes || *entry.activeMinutes < 1) {
    return {};
  }
  // The formatter is given seconds: 95 minutes become 5700 and read "1 h 35 min moving".
  return Fmt::minutes(static_cast<double>(*entry.activeMinutes) * 60) + QStringLiteral(" moving");
}

// The place is the position in the list plus one, so the order of the entries decides it and equal
// step counts still get different numbers.
void FriendRanking::refresh(const std::vector<FriendWeek>& week) {
  rows_.show(
      week.size(),
      [this] {
        auto* row = new FriendRow(this);
        // Connected once, when the row is made. The id is read at the click and not captured here,
        // so it matches whoever the row shows by then.
        connect(row->removeButton(), &QPushButton::clicked, this, [this, row] {
          const std::string id = row->userId();  // the row may be reused by the reload
          account_.remove(id);
        });
        return row;
      },
      [&week](FriendRow& row, size_t i) { row.set(static_cast<int>(i + 1), week[i]); });
  // The user's own line counts too: a list of one still shows the hint, a list of two hides it.
  hint_->setVisible(week.size() <= 1);
}

std::vector<FriendRow*> FriendRanking::rows() const {
  return rows_.shown();
}

}  // namespace oskavel
