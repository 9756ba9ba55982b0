#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace oskavel {

class ActivityLabel;
class OskavelAccount;
class Switch;

// The title line of a box that opens and closes: a chevron and the title, the whole
// width clickable. Checked while the box is open.
class DisclosureHeader : public QAbstractButton {
  Q_OBJECT

 public:
  explicit DisclosureHeader(const QString& title, QWidget* parent = nullptr);
  // Where the title starts: the box's content lines up with it.
  int indent() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// "Account": the display name, the sharing switch, the e-mail address, "Sign Out" and
// "Delete Account…"; closed until the user opens it.
class AccountBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int above = 6;
  static constexpr int nameLabelWidth = 60;
  static constexpr int nameFieldWidth = 240;

  explicit AccountBox(OskavelAccount& account, QWidget* parent = nullptr);

  // The enabling rules and the switch from the client's state; the name field is left
  // as typed (see followProfile).
  void refresh();
  // Puts the profile's name in the field, replacing unsaved edits; nothing without a
  // profile.
  void followProfile();

  bool isOpen() const;
  // Saves the name as typed (the client trims and shortens it).
  void save();
  // "Save" waits for a name that is not blank and differs from the profile's.
  static bool canSave(const QString& name, const QString* profileName);

  DisclosureHeader* header() const { return header_; }
  QWidget* content() const { return content_; }
  QLineEdit* nameField() const { return name_; }
  QPushButton* saveButton() const { return save_; }
  Switch* shareSwitch() const { return share_; }
  ActivityLabel* shareNote() const { return note_; }
  ActivityLabel* email() const { return email_; }
  QPushButton* signOutButton() const { return signOut_; }
  QPushButton* deleteButton() const { return delete_; }

 Q_SIGNALS:
  // "Delete Account…": the section asks for confirmation first.
  void deleteRequested();

 private:
  void updateSave();

  OskavelAccount& account_;
  DisclosureHeader* header_;
  QWidget* content_;
  QLineEdit* name_;
  QPushButton* save_;
  Switch* share_;
  ActivityLabel* note_;
  ActivityLabel* email_;
  QPushButton* signOut_;
  QPushButton* delete_;
};

}  // namespace oskavel
