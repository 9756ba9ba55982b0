// The update's progress window, drawn offscreen; its pictures land in the build folder.
#include "app/update/UpdateProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "settings/SettingsLooks.h"
#include "support/qt/QtPrinters.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

TEST(UpdateProgressDialog, ShowsTheStepTheAmountAndOffersCancel) {
  UpdateProgressDialog progress;
  int cancels = 0;
  progress.onCancel = [&] { ++cancels; };
  progress.setStep(QStringLiteral("Downloading Oskavel 2.0 <b>now</b>…"));
  progress.setReceived(12 * 1024 * 1024, 30 * 1024 * 1024);
  QProgressDialog& dialog = progress.dialog();
  // The dialog need not be visible right after setStep(), so the test lets events run until it is.
  ASSERT_TRUE(spinUntil([&] { return dialog.isVisible(); }));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(dialog.isModal()) << "the application goes on while it shows";

  auto* label = dialog.findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  // Plain text keeps the <b> in the step visible as typed instead of being taken for markup.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(),
            QStringLiteral("Downloading Oskavel 2.0 <b>now</b>…\n12.0 MB of 30.0 MB"));
  auto* bar = dialog.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  // The bar counts in KiB: 30 MB is 30 × 1024 = 30720 steps. QProgressBar holds an int, which a
  // count in bytes would overflow from 2 GiB on.
  EXPECT_EQ(bar->maximum(), 30 * 1024);
  EXPECT_EQ(bar->value(), 12 * 1024);
  // In both appearances, as a screen of scale 2 shows it.
  for (const test::Look& look : test::looks) {
    dialog.setPalette(look.palette());
    test::renderWidget(dialog, 2).save(QStringLiteral(OSKAVEL_PNG_DIR "/update-progress-%1.png")
                                           .arg(QString::fromLatin1(look.name)));
  }

  // Without a size the bar runs busy; the next step starts without an amount.
  progress.setReceived(5000, -1);
  // A total of -1 stands for an unknown size. With minimum and maximum both 0, QProgressBar shows
  // its busy indicator.
  EXPECT_EQ(bar->maximum(), 0);
  progress.setStep(QStringLiteral("Installing Oskavel 2.0…"));
  EXPECT_EQ(label->text(), QStringLiteral("Installing Oskavel 2.0…"));
  test::renderWidget(dialog, 2).save(
      QStringLiteral(OSKAVEL_PNG_DIR "/update-progress-installing.png"));

  // Cancel and Escape both ask to stop.
  auto* cancel = dialog.findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  cancel->click();
  EXPECT_EQ(cancels, 1);
  // Shown again so that Escape meets an open dialog, whatever the click did to it.
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes straight to the dialog, so the test doesn't depend on the offscreen window having
  // the keyboard focus.
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_EQ(cancels, 2);
}

TEST(UpdateProgressDialog, AStepThatEndsSoonShowsNothing) {
  // With a delay of 60 s before it shows, the dialog must stay hidden even after events have been
  // processed.
  auto progress = std::make_unique<UpdateProgressDialog>(60s);
  progress->setStep(QStringLiteral("Checking for updates…"));
  QApplication::processEvents();
  EXPECT_FALSE(progress->dialog().isVisible());
  // Destroys the view while its delay is still running, as happens when a step ends early.
  progress.reset();
}

}  // namespace
}  // namespace oskavel
