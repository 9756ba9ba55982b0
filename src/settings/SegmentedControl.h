#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QAbstractButton;

namespace oskavel {

// A row of joined segments of which at most one is selected: the choice of one of a
// few settings. The selected segment is filled with the palette's highlight. Each
// segment is a button of its own: a tab stop that reads as its title to assistive
// technology and is pressed with Space.
class SegmentedControl final : public QWidget {
 public:
  explicit SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

  // None deselects every segment.
  void setSelected(std::optional<int> segment);
  std::optional<int> selected() const;
  // Called when the user picks a segment (not for setSelected).
  std::function<void(int)> onPicked;

  int count() const { return static_cast<int>(buttons_.size()); }
  QAbstractButton& segment(int index) { return *buttons_.at(static_cast<size_t>(index)); }

 private:
  QButtonGroup* group_;
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace oskavel
