#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "activity/PairedDevice.h"
#include "base/Date.h"
#include "ui/RowList.h"

class QPushButton;
class QTimer;

namespace oskavel {

class ActivityLabel;
class ActivityModel;
class Glyph;

// One paired phone: lit while it is connected, when it last synced, and "Forget".
class PhoneRow : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneRow(QWidget* parent = nullptr);
  void setDevice(const PairedDevice& device, bool online, Date now);

  // "Not synced yet", or "Synced " and how long ago.
  static QString syncText(const PairedDevice& device, Date now);

  const std::string& deviceID() const { return id_; }
  Glyph* glyph() const { return glyph_; }
  ActivityLabel* name() const { return name_; }
  ActivityLabel* status() const { return status_; }
  QPushButton* forgetButton() const { return forget_; }

 private:
  std::string id_;
  Glyph* glyph_;
  ActivityLabel* name_;
  ActivityLabel* status_;
  QPushButton* forget_;
};

// The open pairing code, large, with what to do with it and when it expires.
class PairingCodeBox : public QWidget {
  Q_OBJECT

 public:
  explicit PairingCodeBox(QWidget* parent = nullptr);
  void setCode(const std::string& code, Date expires, Date now);
  // "123 456": the first three characters, a space, the last three.
  static QString grouped(const std::string& code);

  ActivityLabel* instruction() const { return instruction_; }
  ActivityLabel* code() const { return code_; }
  ActivityLabel* expiry() const { return expiry_; }
  QPushButton* cancelButton() const { return cancel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ActivityLabel* instruction_;
  ActivityLabel* code_;
  ActivityLabel* expiry_;
  QPushButton* cancel_;
};

// The paired phones, whether this computer can be found, and pairing.
class PhonesSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;

  explicit PhonesSection(ActivityModel& model, QWidget* parent = nullptr);
  void refresh(const ActivityModel& model);

  QWidget* offlineNote() const { return offline_; }
  std::vector<PhoneRow*> rows() const;
  QPushButton* pairButton() const { return pair_; }
  PairingCodeBox* codeBox() const { return codeBox_; }

 Q_SIGNALS:
  // The keyboard moved to what a press opened or closed; the view is to show it.
  void revealRequested(QWidget* part);

 private:
  void tick();

  ActivityModel& model_;
  QWidget* offline_;
  RowList<PhoneRow> rows_;
  QPushButton* pair_;
  PairingCodeBox* codeBox_;
  QTimer* countdown_;  // keeps the expiry text current while a code is open
};

}  // namespace oskavel
