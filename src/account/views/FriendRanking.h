#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "account/FriendWeek.h"
#include "ui/RowList.h"

class QPushButton;

namespace oskavel {

class ActivityLabel;
class Avatar;
class OskavelAccount;

// One line of the week's ranking: place, badge, name, minutes moving, steps, and
// "Remove" for a friend (kept as room on the user's own line, so the columns align).
class FriendRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int rankWidth = 18;
  static constexpr int stepsWidth = 110;

  explicit FriendRow(QWidget* parent = nullptr);
  void set(int rank, const FriendWeek& entry);

  const std::string& userId() const { return userId_; }
  ActivityLabel* rank() const { return rank_; }
  Avatar* avatar() const { return avatar_; }
  ActivityLabel* name() const { return name_; }
  ActivityLabel* minutes() const { return minutes_; }
  ActivityLabel* steps() const { return steps_; }
  QPushButton* removeButton() const { return remove_; }

 private:
  std::string userId_;
  ActivityLabel* rank_;
  Avatar* avatar_;
  ActivityLabel* name_;
  ActivityLabel* minutes_;
  ActivityLabel* steps_;
  QPushButton* remove_;
};

// The week's comparison in the backend's order, the user's own line included, and a
// hint while there is nobody to compare with.
class FriendRanking : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 6;

  explicit FriendRanking(OskavelAccount& account, QWidget* parent = nullptr);
  void refresh(const std::vector<FriendWeek>& week);

  std::vector<FriendRow*> rows() const;
  ActivityLabel* hint() const { return hint_; }

  // "Activity private" without steps, "No steps yet" for none, else "12,345 steps".
  static QString stepsText(const FriendWeek& entry);
  // "1 h 35 min moving" for active minutes of 1 or more, else empty.
  static QString minutesText(const FriendWeek& entry);
  // The name, with " (you)" on the user's own line.
  static QString nameText(const FriendWeek& entry);

 private:
  OskavelAccount& account_;
  RowList<FriendRow> rows_;
  ActivityLabel* hint_;
};

}  // namespace oskavel
