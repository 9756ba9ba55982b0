// A termination request ends every event loop, the main one and each one inside it,
// whatever is open: also a dialog that refuses to close (Qt's quit() gives up there),
// and an alert that would come after the one it ended.
#include "app/Termination.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTimer>

#include "ui/AlertRunner.h"

namespace oskavel {
namespace {

// A window that says no to being closed, as an alert without a way out did.
class Stubborn final : public QDialog {
 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST(Termination, EndsEveryLoopWhateverIsOpen) {
  bool dialogEnded = false;
  int followingAlert = 0;
  bool timedOut = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  guard.start(20000);

  QTimer::singleShot(0, [&] {
    Stubborn dialog;
    // The request comes while the dialog's own loop runs (as a signal's does).
    QTimer::singleShot(0, &dialog, [] { Termination::request(); });
    dialog.exec();
    dialogEnded = true;
    // What the flow does next returns at once instead of holding the shutdown.
    followingAlert =
        AlertRunner::runInFront({QStringLiteral("Forget \u201COffice\u201D?"),
                                 QString(),
                                 {QStringLiteral("Forget"), QStringLiteral("Cancel")}});
  });
  const int status = QApplication::exec();
  EXPECT_FALSE(timedOut) << "the loops did not end";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(dialogEnded);
  EXPECT_EQ(followingAlert, Alert::secondButton) << "the alert answers its way out";
  EXPECT_TRUE(Termination::requested());
}

}  // namespace
}  // namespace oskavel
