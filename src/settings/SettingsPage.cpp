/*
 * Builds the widgets and layouts a settings page is made of and keeps no state: the helpers hand
 * back new widgets under the parent they are given, and stack() lays the finished views out in the
 * page. withoutMnemonic() undoes what withMnemonic() writes.
 */
#include "settings/SettingsPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/SettingsLook.h"

namespace oskavel {

void SettingsPage::stack(QWidget* page, std::initializer_list<QWidget*> views) {
  page->setFixedWidth(width);
  auto* layout = new QVBoxLayout(page);
  // The side insets leave 460 - 2 * 24 = 412, which is textWidth, so a note fills the column
  // exactly.
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(10);
  for (QWidget* view : views) {
    layout->addWidget(view, 0, Qt::AlignLeft);
  }
  // Takes up spare height, so the views stay at the top of a page taller than they need.
  layout->addStretch(1);
}

QLabel* SettingsPage::note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFixedWidth(textWidth);
  label->setFont(SettingsLook::smallFont(label->font()));
  label->setForegroundRole(QPalette::PlaceholderText);  // the secondary text colour
  return label;
}

QWidget* SettingsPage::described(QWidget* control, const QString& text, QWidget* parent) {
  auto* group = new QWidget(parent);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  control->setParent(group);
  layout->addWidget(control, 0, Qt::AlignLeft);
  QLabel* label = note(text, group);
  const QStyle* style = control->style();
  // Where a check box's text starts: with a 16 wide indicator and a spacing of 6, the note moves
  // in by 22 and narrows to 390, ending at the same right edge as other notes.
  const int indent = style->pixelMetric(QStyle::PM_IndicatorWidth) +
                     style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  label->setFixedWidth(textWidth - indent);
  label->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(indent, 0, 0, 0);
  row->addWidget(label);
  layout->addLayout(row);
  return group;
}

QWidget* SettingsPage::row(std::initializer_list<QWidget*> views, QWidget* parent) {
  auto* line = new QWidget(parent);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (QWidget* view : views) {
    view->setParent(line);
    layout->addWidget(view);
  }
  layout->addStretch(1);
  return line;
}

QLabel* SettingsPage::plain(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QLabel* SettingsPage::heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(SettingsLook::boldFont(label->font()));
  return label;
}

QPushButton* SettingsPage::button(const QString& title, std::function<void()> action,
                                  QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setAutoDefault(false);
  // The button is also the connection's context, so the action lives no longer than the button.
  QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
    if (action) {
      action();
    }
  });
  return button;
}

QString SettingsPage::withMnemonic(const QString& text, QChar key) {
  QString marked = text;
  // Must come before the mark is inserted, or the mark itself would be doubled into a literal
  // ampersand.
  marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
  const qsizetype at = marked.indexOf(key, 0, Qt::CaseInsensitive);
  // Without the key in the text there is no mnemonic, only the doubling.
  if (at >= 0) {
    marked.insert(at, QLatin1Char('&'));
  }
  return marked;
}

QString SettingsPage::withoutMnemonic(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A lone ampersand at the very end marks nothing and is kept.
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
      ++i;  // "&&" is one ampersand; "&x" is x
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace oskavel
