#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "settings/WifiTabTexts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace oskavel {

// The "Wi-Fi" tab: this computer's network, the chair's Wi-Fi state and what it last
// reported, whether its data reaches this computer, and the set-up (network name,
// password, "Set Up Wi-Fi"), check, turn-off and "Copy Details". The owner does the
// work behind the buttons and shows the state back with show().
class WifiTab final : public QWidget {
 public:
  explicit WifiTab(QWidget* parent = nullptr);

  std::function<void()> onSetUp;  // the button, and Return in the name or password field
  std::function<void()> onCheck;
  std::function<void()> onTurnOff;
  std::function<void()> onCopy;
  std::function<void()> onShowName;
  std::function<void()> onNamePicked;  // a network chosen from the list
  std::function<void()> onNameEdited;  // editing of the name ended

  void show(const WifiTabTexts::View& view);
  // The result line as it stands, and a new text for it.
  const WifiTabTexts::Line& result() const { return result_; }
  void setResult(const WifiTabTexts::Line& line);

  // The network list (replaces every item; the typed name stays).
  void setNetworks(const std::vector<std::string>& names);
  std::vector<std::string> networks() const;
  // The name field's text, and a new one.
  QString name() const;
  void setName(const QString& name);
  QString password() const;
  void setPassword(const QString& password);
  void setCopyTitle(const QString& title);

  QLabel& macLabel() { return *mac_; }
  QLabel& statusLabel() { return *status_; }
  QLabel& detailLabel() { return *detail_; }
  QLabel& chairLabel() { return *chair_; }
  QLabel& reachLabel() { return *reach_; }
  QPushButton& checkButton() { return *check_; }
  QPushButton& offButton() { return *off_; }
  QComboBox& nameField() { return *nameField_; }
  QLineEdit& passwordField() { return *password_; }
  QLabel& sameNote() { return *sameNote_; }
  QPushButton& setUpButton() { return *setUp_; }
  QLabel& cableNote() { return *cableNote_; }
  QLabel& resultLabel() { return *resultLabel_; }
  QPushButton& copyButton() { return *copy_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showLine(QLabel& label, const WifiTabTexts::Line& line);
  void tint(QLabel& label, WifiTabTexts::Tone tone);
  void tintAll();

  QLabel* mac_ = nullptr;
  QPushButton* showName_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* chair_ = nullptr;
  QLabel* reach_ = nullptr;
  QPushButton* check_ = nullptr;
  QPushButton* off_ = nullptr;
  QWidget* actions_ = nullptr;  // the row of the two
  QLabel* band_ = nullptr;
  QComboBox* nameField_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* sameNote_ = nullptr;
  QPushButton* setUp_ = nullptr;
  QLabel* cableNote_ = nullptr;
  QLabel* resultLabel_ = nullptr;
  QPushButton* copy_ = nullptr;
  WifiTabTexts::View view_;
  WifiTabTexts::Line result_;
};

}  // namespace oskavel
