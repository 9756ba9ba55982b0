#pragma once

#include <QString>

namespace oskavel {

// Qt reads "&" in the text of a menu item, a button or a tab as the mark of the
// letter that follows (its keyboard mnemonic), so "Scroll & Zoom" would show as
// "Scroll _Zoom". Texts meant as written go through `asWritten`; `fromShown` gives
// such a text back from the widget.
namespace MnemonicText {

inline QString asWritten(QString text) {
  text.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return text;
}

inline QString fromShown(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

}  // namespace MnemonicText

}  // namespace oskavel
