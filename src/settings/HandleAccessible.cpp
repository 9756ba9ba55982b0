/*
 * Presents a HandleView widget to assistive technology as one slider. Once installed, the factory
 * wraps such a widget in an interface that keeps no values of its own but asks the view on each
 * query and passes new values back to it. Changes made in the view are reported separately,
 * through announceHandleChange.
 */
#include "settings/HandleAccessible.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QWidget>

namespace oskavel {

namespace {

class HandleViewAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  HandleViewAccessible(QWidget* widget, HandleView& view)
      : QAccessibleWidget(widget, QAccessible::Slider), view_(view) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) {
      // The cast must come before the conversion to void*: the value interface is a second base,
      // and its address differs from that of the whole object.
      return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name:
        // One slider stands for several handles, so the name says which of them is being edited.
        return widget()->accessibleName() + QStringLiteral(": ") + view_.focusedHandleName();
      case QAccessible::Value:
        return view_.focusedHandleName() + QStringLiteral(" ") +
               QString::number(view_.focusedHandleValue()) + QStringLiteral("\u00B0");
      case QAccessible::Description:
        return view_.valueSummary();
      default:
        return QAccessibleWidget::text(t);
    }
  }

  QVariant currentValue() const override { return view_.focusedHandleValue(); }
  void setCurrentValue(const QVariant& value) override {
    // A variant that can't be converted to a number arrives as 0.
    view_.setFocusedHandleValue(value.toDouble());
  }
  QVariant maximumValue() const override { return view_.focusedHandleMaximum(); }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 1.0; }

 private:
  HandleView& view_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // HandleView is not a QObject, so qobject_cast can't find it. Returning null for other objects
  // leaves them to Qt's other factories.
  auto* view = dynamic_cast<HandleView*>(object);
  if (widget && view) {
    return new HandleViewAccessible(widget, *view);
  }
  return nullptr;
}

}  // namespace

void installHandleAccessibility() {
  // The static's initialiser runs once, so repeated calls don't register the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

void announceHandleChange(QWidget* view) {
  if (!QAccessible::isActive()) {
    return;
  }
  auto* handles = dynamic_cast<HandleView*>(view);
  if (!handles) {
    return;
  }
  QAccessibleValueChangeEvent event(view, handles->focusedHandleValue());
  QAccessible::updateAccessibility(&event);
}

}  // namespace oskavel
