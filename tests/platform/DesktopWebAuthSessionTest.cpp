/*
 * Checks which addresses a DesktopWebAuthSession passes on to the desktop. A recorder registered
 * with QDesktopServices for https and http takes the place of a real browser, so the test can
 * compare what open() returns with what arrived. The handlers are process-wide state, registered
 * before the session is used and taken back at the end.
 */
#include "platform/linux/DesktopWebAuthSession.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <vector>

namespace oskavel {
namespace {

// Stands in for the desktop's browser: Qt hands every https URL to it.
class Browser : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened.push_back(url); }
};

TEST(DesktopWebAuthSession, OpensOnlyWebPagesInTheBrowser) {
  Browser browser;
  // Qt looks the slot up by this name at run time, so it has to stay a slot that takes one QUrl.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");

  DesktopWebAuthSession session;
  EXPECT_TRUE(session.open("https://abc.example.co/auth/v1/authorize?provider=google"));
  EXPECT_TRUE(session.open("http://127.0.0.1:5555/auth/v1/authorize"));
  for (const char* refused : {"file:///etc/passwd", "oskavel://auth-callback?code=x",
                              "javascript:alert(1)", "", "https://exa mple.org/"}) {
    EXPECT_FALSE(session.open(refused)) << refused;
  }
  ASSERT_EQ(browser.opened.size(), 2u);
  EXPECT_EQ(browser.opened[0].toString(),
            QStringLiteral("https://abc.example.co/auth/v1/authorize?provider=google"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

}  // namespace
}  // namespace oskavel

#include "DesktopWebAuthSessionTest.moc"
