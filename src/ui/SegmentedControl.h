#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace oskavel {

// One segment of a segmented control: a checkable button that draws its part of the
// shared track. Screen readers see a radio button whose action chooses it as a click
// does.
class SegmentButton : public QAbstractButton {
  Q_OBJECT

 public:
  SegmentButton(const QString& text, QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row of mutually exclusive choices on one rounded track, like a tab bar without
// pages. The arrow keys move between the segments.
class SegmentedControl : public QWidget {
  Q_OBJECT

 public:
  SegmentedControl(const QStringList& segments, QWidget* parent = nullptr);

  // -1 selects no segment.
  void setCurrentIndex(int index);
  int currentIndex() const;
  const std::vector<SegmentButton*>& segments() const { return segments_; }

  // Called when the user picks a segment.
  std::function<void(int)> onSelect;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<SegmentButton*> segments_;
};

}  // namespace oskavel
