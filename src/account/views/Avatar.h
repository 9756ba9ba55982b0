#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace oskavel {

// A person's badge: a circle in their hue with the first letter of their name, in
// white or black, whichever reads better on that hue.
// Drawn, never loaded: nothing from the network is decoded to show it.
class Avatar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int diameter = 22;

  Avatar(const QString& name, int64_t hue, QWidget* parent = nullptr);
  explicit Avatar(QWidget* parent = nullptr) : Avatar(QString(), 0, parent) {}

  void set(const QString& name, int64_t hue);
  const QString& name() const { return name_; }
  int64_t hue() const { return hue_; }

  // Hue in degrees of the colour wheel (any integer, 360 reads as 0), saturation 0.55,
  // brightness 0.85.
  static QColor color(int64_t hue);
  // The letter's colour on that hue: whichever of white and black reads better.
  static QColor letterColor(int64_t hue);
  // The contrast ratio of two colours, 1 to 21.
  static double contrast(const QColor& a, const QColor& b);
  // The first character as the reader sees it, upper-cased: "é" gives "É"; empty for
  // an empty name.
  static QString initial(const QString& name);

  QSize sizeHint() const override { return {diameter, diameter}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  int64_t hue_;
  QString initial_;
};

}  // namespace oskavel
