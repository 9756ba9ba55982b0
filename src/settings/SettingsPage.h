#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QLabel;
class QPushButton;
class QWidget;

namespace oskavel {

// The layout every tab but Scroll shares: a page of controls stacked top to bottom,
// 460 points wide, and its notes, headings and buttons.
struct SettingsPage {
  static constexpr int width = 460;
  static constexpr int textWidth = 412;

  // Lays `views` out in `page` (leading-aligned, 10 apart, insets 20 / 24) and fixes
  // the page's width; the window sizes the tab to the page's fitting size.
  static void stack(QWidget* page, std::initializer_list<QWidget*> views);
  // A wrapping line in the small font and the secondary text colour.
  static QLabel* note(const QString& text, QWidget* parent);
  // A switch with its note right under it, the note in line with the switch's text.
  static QWidget* described(QWidget* control, const QString& text, QWidget* parent);
  // The views side by side, 8 apart, leading-aligned.
  static QWidget* row(std::initializer_list<QWidget*> views, QWidget* parent);
  // A label that shows its text as written, never as markup: chair and network names
  // are the user's, or any access point's, own text.
  static QLabel* plain(const QString& text, QWidget* parent);
  // A heading in the bold font.
  static QLabel* heading(const QString& text, QWidget* parent);
  static QPushButton* button(const QString& title, std::function<void()> action, QWidget* parent);

  // `text` with its mnemonic on the first `key` in it, of either case ("Set &Up Wi-Fi"
  // for U); ampersands of the text itself are doubled.
  static QString withMnemonic(const QString& text, QChar key);
  // The text as read: "&&" an ampersand, "&x" x.
  static QString withoutMnemonic(const QString& text);
};

}  // namespace oskavel
