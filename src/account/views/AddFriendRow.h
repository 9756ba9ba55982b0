#pragma once

#include <QWidget>
#include <optional>

#include "account/AccountProfile.h"

class QLineEdit;
class QPushButton;

namespace oskavel {

class ActivityLabel;
class OskavelAccount;

// The user's own friend code with "Copy", and the field in which to type a friend's.
class AddFriendRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 8;
  static constexpr int fieldWidth = 120;
  static constexpr int shortestCode = 6;

  explicit AddFriendRow(OskavelAccount& account, QWidget* parent = nullptr);
  void refresh(const std::optional<AccountProfile>& profile, bool busy);

  // Sends the code as typed (the client cleans it) and empties the field.
  void add();
  // "Add Friend" waits for a code of 6 characters or more, blanks at the ends aside.
  static bool longEnough(const QString& code);

  QWidget* ownCode() const { return ownCode_; }
  ActivityLabel* codeText() const { return code_; }
  QPushButton* copyButton() const { return copy_; }
  QLineEdit* field() const { return field_; }
  QPushButton* addButton() const { return add_; }

 private:
  void updateEnabled();

  OskavelAccount& account_;
  QWidget* ownCode_;
  ActivityLabel* code_;
  QPushButton* copy_;
  QLineEdit* field_;
  QPushButton* add_;
  bool busy_ = false;
};

}  // namespace oskavel
