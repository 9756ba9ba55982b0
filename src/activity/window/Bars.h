#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activity/ChairDay.h"
#include "ui/ActivityStyle.h"

namespace oskavel {

// A bar chart of days, oldest on the left, with a caption that names the day under
// the pointer (or the keyboard's choice) and otherwise the largest value, over an
// axis from the first day to "Today". The bar under the pointer keeps its colour;
// the others fade. Once the pointer leaves, the "Max" caption is back; the arrow keys'
// choice stays while the chart has the focus and the keyboard is used.
class Bars : public QWidget {
  Q_OBJECT

 public:
  static constexpr int rowGap = 4;
  static constexpr double minimumBar = 3;
  static constexpr double radius = 3;

  explicit Bars(QWidget* parent = nullptr);

  // `value` gives a day's bar value, `label` the caption's text of a value.
  void setDays(std::vector<ChairDay> days, const std::function<double(const ChairDay&)>& value,
               ActivityStyle::Tone color, std::function<QString(double)> label);

  const std::vector<ChairDay>& days() const { return days_; }
  const std::vector<double>& values() const { return values_; }
  ActivityStyle::Tone color() const { return color_; }
  // The largest value, at least 1.
  double top() const;
  // "Wed, 5 Mar: 1,234" for the hovered day ("rest day" for none), else "Max 1,234".
  QString caption() const;
  // The day under the pointer; kept when the days are replaced.
  const std::optional<std::string>& hover() const { return hover_; }
  void setHover(std::optional<std::string> dayKey);
  // What a bar's value reads as: its label, or "rest day" at 0.
  QString valueText(size_t index) const;
  QString dayText(size_t index) const;

  // Geometry, in the widget's coordinates.
  QRectF barArea() const;
  QRectF barRect(size_t index) const;
  // The bar's column from the top of the bar area: where the pointer picks it.
  QRectF columnRect(size_t index) const;
  std::optional<size_t> indexAt(const QPointF& point) const;
  // The chosen bar is the keyboard's, and ringed: only while the chart has focus and
  // the pointer has not moved over it since the last key.
  bool showsKeyboardChoice() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::optional<size_t> hoveredIndex() const;
  int captionHeight() const;
  int axisHeight() const;
  void announce();

  std::vector<ChairDay> days_;
  std::vector<double> values_;
  ActivityStyle::Tone color_ = ActivityStyle::Tone::cool;
  std::function<QString(double)> label_;
  std::optional<std::string> hover_;
  bool keyboardChoice_ = false;
};

}  // namespace oskavel
