/*
 * Tests the channels through which other processes reach the running application: a local socket
 * that passes a later launch's request to the first instance, and a pipe that carries signals to
 * the event loop. Each test uses real sockets or raised signals and then spins the event loop,
 * because delivery happens there. Every socket lives in its own temporary directory, so tests
 * cannot meet each other's instances.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <QFileInfo>
#include <QLocalSocket>

#include "app/SignalPipe.h"
#include "app/SingleInstance.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

TEST(SingleInstance, SecondLaunchHandsItsRequestToTheFirst) {
  TempDir dir;
  const QString name = QString::fromStdString((dir.path() / "oskavel.socket").string());
  SingleInstance first(name);
  std::vector<QStringList> received;
  first.serve([&](const QStringList& request) { received.push_back(request); });
  // The first claim succeeds and its own request is not delivered to itself: the list below holds
  // just one entry after the second launch.
  ASSERT_TRUE(first.claim({}));

  struct stat info {};
  ASSERT_EQ(::stat(name.toLocal8Bit().constData(), &info), 0);
  // The mask keeps the bits for group and others: 0600 leaves 0, while 0660 would leave 060 and
  // fail.
  EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may reach the socket";

  SingleInstance second(name);
  EXPECT_FALSE(second.claim({QStringLiteral("oskavel://auth-callback?code=abc")}));
  spinUntil([&] { return !received.empty(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], QStringList{QStringLiteral("oskavel://auth-callback?code=abc")});

  SingleInstance third(name);
  EXPECT_FALSE(third.claim({}));
  spinUntil([&] { return received.size() == 2; });
  ASSERT_EQ(received.size(), 2u);
  // A launch without arguments still arrives, as an empty request, so the first instance can tell
  // that it was started again.
  EXPECT_TRUE(received[1].isEmpty());
}

// Writes one request as a later launch does and waits until the instance has read it
// (it then closes the connection).
bool handOver(const QString& name, const QString& argument) {
  QLocalSocket later;
  later.connectToServer(name);
  if (!later.waitForConnected(10000)) {
    return false;
  }
  // The argument ends with one newline, and the empty line after it ends the request.
  later.write(argument.toUtf8() + "\n\n");
  return spinUntil([&] { return later.state() == QLocalSocket::UnconnectedState; }, 30000);
}

// The socket listens from the claim on, while the application is still starting: an
// event loop run then (a secret store's, a prompt's) reads what later launches hand
// over, and nothing of it may be lost before the application serves requests.
TEST(SingleInstance, RequestsHandedOverBeforeItServesWaitForIt) {
  TempDir dir;
  const QString name = QString::fromStdString((dir.path() / "oskavel.socket").string());
  SingleInstance first(name);
  ASSERT_TRUE(first.claim({}));
  QStringList sent;
  // Sends two more than can wait. With a bound of 8, requests 0 to 7 would be kept and 8 and 9
  // dropped. Waiting for each connection to close fixes their order.
  for (int i = 0; i < SingleInstance::maxWaitingRequests + 2; ++i) {
    sent << QStringLiteral("oskavel://auth-callback?code=%1").arg(i);
    ASSERT_TRUE(handOver(name, sent.back())) << i;
  }

  std::vector<QStringList> received;
  first.serve([&](const QStringList& request) { received.push_back(request); });
  // No event loop runs between serve() and this check, so the waiting requests must be delivered
  // inside the call itself.
  ASSERT_EQ(received.size(), static_cast<size_t>(SingleInstance::maxWaitingRequests))
      << "the waiting ones at once, up to the bound";
  for (size_t i = 0; i < received.size(); ++i) {
    // The oldest requests are kept, in the order sent; the ones beyond the bound are the latest.
    EXPECT_EQ(received[i], QStringList{sent[static_cast<qsizetype>(i)]});
  }

  ASSERT_TRUE(handOver(name, QStringLiteral("show-menu")));
  ASSERT_EQ(received.size(), static_cast<size_t>(SingleInstance::maxWaitingRequests) + 1);
  EXPECT_EQ(received.back(), QStringList{QStringLiteral("show-menu")}) << "then each as it comes";
}

TEST(SingleInstance, SocketLeftByADeadProcessIsTakenOver) {
  TempDir dir;
  const QString name = QString::fromStdString((dir.path() / "oskavel.socket").string());
  // A bound socket nobody listens on, as a killed process leaves it.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.toLocal8Bit().constData());
  // bind() creates the socket's file, and closing the descriptor does not remove it. The next
  // claim therefore finds a name that exists but accepts no connection.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(QFileInfo::exists(name));
  SingleInstance next(name);
  EXPECT_TRUE(next.claim({}));
}

TEST(SingleInstance, OversizedRequestIsDropped) {
  TempDir dir;
  const QString name = QString::fromStdString((dir.path() / "oskavel.socket").string());
  SingleInstance first(name);
  int requests = 0;
  first.serve([&](const QStringList&) { ++requests; });
  ASSERT_TRUE(first.claim({}));
  QLocalSocket flood;
  flood.connectToServer(name);
  ASSERT_TRUE(flood.waitForConnected(10000));
  // Ten bytes over the limit and without the empty line that would end the request.
  flood.write(QByteArray(SingleInstance::maxMessageBytes + 10, 'x'));
  flood.waitForBytesWritten(10000);
  spinUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; });
  EXPECT_EQ(requests, 0);
}

TEST(SignalPipe, TerminationSignalsArriveOnTheEventLoop) {
  std::vector<int> caught;
  // Both signals would end the process by default, so the pipe has to exist before they are
  // raised.
  SignalPipe pipe([&](int signal) { caught.push_back(signal); }, {SIGHUP, SIGUSR1});
  ::raise(SIGUSR1);
  ::raise(SIGHUP);
  EXPECT_TRUE(caught.empty()) << "handled later, never inside the signal handler";
  spinUntil([&] { return caught.size() == 2; });
  // They arrive in the order raised, not in the order listed for the pipe.
  EXPECT_EQ(caught, (std::vector<int>{SIGUSR1, SIGHUP}));
}

}  // namespace
}  // namespace oskavel
