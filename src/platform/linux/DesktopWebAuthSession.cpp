#include "platform/linux/DesktopWebAuthSession.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace oskavel {

bool DesktopWebAuthSession::open(const std::string& url) {
  const QUrl page(QString::fromStdString(url), QUrl::StrictMode);
  // Only a web page goes to the browser, never a file or another scheme's handler.
  const QString scheme = page.scheme();
  if (!page.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))) {
    return false;
  }
  return QDesktopServices::openUrl(page);
}

}  // namespace oskavel
