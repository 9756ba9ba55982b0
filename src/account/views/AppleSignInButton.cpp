#include "account/views/AppleSignInButton.h"

#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <cmath>

namespace oskavel {

namespace {

// The mark as an icon that is drawn afresh at every size and scale, in the colours
// of the button's text for each of its states.
class MarkIcon : public QIconEngine {
 public:
  MarkIcon(QColor normal, QColor disabled) : normal_(normal), disabled_(disabled) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    // At the leading edge: the rest of the box is the gap before the words.
    const double height = std::min<double>(rect.height(), rect.width() / 0.82);
    const QRectF box(rect.left(), rect.top() + (rect.height() - height) / 2, height * 0.82, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mode == QIcon::Disabled ? disabled_ : normal_);
    painter->drawPath(AppleSignInButton::mark(box));
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap pixmap(size * scale);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }
  QIconEngine* clone() const override { return new MarkIcon(normal_, disabled_); }

 private:
  QColor normal_;
  QColor disabled_;
};

}  // namespace

AppleSignInButton::AppleSignInButton(std::function<void()> action, QWidget* parent)
    : QPushButton(parent), action_(std::move(action)) {
  setText(QStringLiteral("Sign in with Apple"));
  setAutoDefault(true);
  drawMark();
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) {
      action_();
    }
  });
}

void AppleSignInButton::drawMark() {
  // As tall as the letters, so the button is as high as one with words only, with a
  // space's room between the mark and the words.
  const int height = fontMetrics().ascent();
  setIconSize(QSize(static_cast<int>(std::lround(height * 0.82)) +
                        fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                    height));
  const QPalette& pal = palette();
  setIcon(QIcon(new MarkIcon(pal.color(QPalette::Active, QPalette::ButtonText),
                             pal.color(QPalette::Disabled, QPalette::ButtonText))));
}

void AppleSignInButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
    drawMark();
  }
  QPushButton::changeEvent(event);
}

QPainterPath AppleSignInButton::mark(const QRectF& box) {
  // Drawn on a unit square 0.82 wide and 1 high: two lobes with a notch at the
  // bottom, a bite out of the right side, and a leaf above.
  QPainterPath body;
  // The outline runs clockwise from the dip at the top: right side, right lobe, the notch at
  // (0.41, 0.94), left lobe and back. 0.41 is the middle of the 0.82 width.
  body.moveTo(0.41, 0.29);
  body.cubicTo(0.50, 0.23, 0.76, 0.18, 0.80, 0.47);
  body.cubicTo(0.83, 0.76, 0.68, 0.98, 0.57, 0.98);
  body.cubicTo(0.49, 0.98, 0.48, 0.94, 0.41, 0.94);
  body.cubicTo(0.34, 0.94, 0.33, 0.98, 0.25, 0.98);
  body.cubicTo(0.14, 0.98, -0.01, 0.76, 0.02, 0.47);
  body.cubicTo(0.06, 0.18, 0.32, 0.23, 0.41, 0.29);
  body.closeSubpath();
  QPainterPath bite;
  bite.addEllipse(QPointF(0.90, 0.52), 0.15, 0.17);
  QPainterPath leaf;
  leaf.moveTo(0.41, 0.24);
  leaf.cubicTo(0.40, 0.11, 0.49, 0.02, 0.60, 0.0);
  leaf.cubicTo(0.61, 0.12, 0.52, 0.22, 0.41, 0.24);
  leaf.closeSubpath();
  QPainterPath apple = body.subtracted(bite).united(leaf);

  QTransform place;
  // QTransform applies the later call to the points first, so they are scaled and then moved. The
  // height serves both axes to keep the proportions; the box's width is not used.
  place.translate(box.left(), box.top());
  place.scale(box.height(), box.height());
  return place.map(apple);
}

}  // namespace oskavel
