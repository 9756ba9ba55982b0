/*
 * Builds three radio buttons and uses each one's index as its tag, both when a click goes out
 * through `onPick` and when `showSelected` marks the stored choice.
 */
#include "settings/ZoomTab.h"

#include <QLabel>
#include <QRadioButton>

#include "settings/SettingsPage.h"

namespace oskavel {

const char* const ZoomTab::title = "Zoom";

ZoomTab::ZoomTab(QWidget* parent) : QWidget(parent) {
  // Each with its mnemonic; none takes a letter of the window's tabs.
  const char* const choices[] = {"O&ff (open / close legs does nothing)",
                                 "Ctrl+ / Ctrl\u2212 &keys (most apps)",
                                 "Ctrl + sc&roll (Figma, Maps, design tools)"};
  for (int tag = 0; tag < 3; ++tag) {
    auto* radio = new QRadioButton(QString::fromUtf8(choices[tag]), this);
    // `clicked` comes from the user's press and not from `setChecked`, so `showSelected` can run
    // during a refresh without calling `onPick` back. `tag` is captured by value because the loop
    // variable is gone by the time a click arrives.
    connect(radio, &QRadioButton::clicked, this, [this, tag] {
      if (onPick) {
        onPick(tag);
      }
    });
    radios_[static_cast<size_t>(tag)] = radio;
  }
  SettingsPage::stack(
      this,
      {SettingsPage::heading(
           QStringLiteral("Zoom  \u00B7  open your legs to zoom in, close them to zoom out"), this),
       static_cast<QWidget*>(radios_[0]), radios_[1], radios_[2],
       SettingsPage::note(QStringLiteral("Works in Scroll & Zoom mode. If an app doesn't zoom with "
                                         "the keys, try Ctrl\u00A0+\u00A0scroll."),
                          this)});
}

void ZoomTab::showSelected(int tag) {
  for (int i = 0; i < 3; ++i) {
    radios_[static_cast<size_t>(i)]->setChecked(i == tag);
  }
}

}  // namespace oskavel
