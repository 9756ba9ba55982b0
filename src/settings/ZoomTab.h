#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QRadioButton;

namespace oskavel {

// The "Zoom" tab: how opening and closing the legs zooms, one of three radios by
// tag: 0 off, 1 the zoom keys, 2 Ctrl + scroll. The owner stores the pick and shows
// the stored choice back with showSelected.
class ZoomTab final : public QWidget {
 public:
  explicit ZoomTab(QWidget* parent = nullptr);

  // Called with the tag of the radio the user chose.
  std::function<void(int tag)> onPick;
  void showSelected(int tag);
  QRadioButton& radio(int tag) { return *radios_.at(static_cast<size_t>(tag)); }

  static const char* const title;

 private:
  std::array<QRadioButton*, 3> radios_{};
};

}  // namespace oskavel
