/*
 * Checks the updater's release notes, its version text and the alert it shows in front of other
 * windows. The notes tests pass JSON straight to the lookup or read the notes that ship with the
 * application. The alert test presses real buttons: a hook that runs while the message box is up
 * queues the press, and the returned code is compared.
 */
#include "app/Updater.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

namespace oskavel {
namespace {

TEST(Updater, BulletsPutEachNoteOnItsOwnLine) {
  EXPECT_EQ(Updater::bullets({QStringLiteral("Faster"), QStringLiteral("Safer")}),
            QStringLiteral("•  Faster\n•  Safer"));
  EXPECT_EQ(Updater::bullets({}), QString());
}

TEST(Updater, CurrentVersionIsTheBuildsVersion) {
  // Raising the application's version means changing this text as well.
  EXPECT_EQ(Updater::currentVersion(), QStringLiteral("0.1.0"));
}

TEST(Updater, NotesMatchTheFirstReleaseWithTheSameVersionText) {
  const QByteArray json = R"([
    {"version": "1.2.0", "notes": ["zero"]},
    {"version": "1.2", "notes": ["first"], "date": "ignored"},
    {"version": "1.2", "notes": ["second"]},
    {"version": 3, "notes": ["not text"]}
  ])";
  // Versions are compared as text, so "1.2" skips the "1.2.0" entry, and of the two "1.2" entries
  // the earlier one wins.
  EXPECT_EQ(Updater::notesFor(QStringLiteral("1.2"), json), QStringList{QStringLiteral("first")});
  EXPECT_EQ(Updater::notesFor(QStringLiteral("1.2.0"), json), QStringList{QStringLiteral("zero")});
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.3"), json).isEmpty());
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.2"), "{not json").isEmpty());
  // Valid JSON whose top level isn't an array gives an empty list, just as broken JSON does.
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.2"), R"({"version":"1.2"})").isEmpty());
}

TEST(Updater, ShippedNotesCoverTheRunningVersion) {
  EXPECT_FALSE(Updater::bundledNotes().isEmpty());
  EXPECT_TRUE(Updater::bundledNotes(QStringLiteral("0.0.1")).isEmpty());
}

struct AlertCase {
  const char* name;
  QStringList buttons;
  int press;  // index of the button pressed, or -1 for Escape
  int response;
};

TEST(Updater, RunInFrontAnswersByButtonPosition) {
  const AlertCase cases[] = {
      {"first", {QStringLiteral("Recenter"), QStringLiteral("Cancel")}, 0, Alert::firstButton},
      {"second", {QStringLiteral("Recenter"), QStringLiteral("Cancel")}, 1, Alert::secondButton},
      {"third",
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
       2,
       Alert::thirdButton},
      {"escape cancels",
       {QStringLiteral("Remove"), QStringLiteral("Cancel")},
       -1,
       Alert::secondButton},
      {"lone OK", {}, 0, Alert::firstButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool onTop = false;
    // runInFront blocks until the box is answered, so the press has to be arranged from inside it.
    Updater::beforeRunHook() = [&](QMessageBox& box) {
      onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box.isVisible();
      const QString title = c.press < 0           ? QString()
                            : c.buttons.isEmpty() ? QStringLiteral("OK")
                                                  : c.buttons[c.press];
      // The title is copied because the timer fires after this hook has returned. Making the box
      // the timer's context drops the call if the box is gone.
      QTimer::singleShot(0, &box, [&box, title] {
        if (title.isEmpty()) {
          box.reject();
          return;
        }
        for (auto* button : box.buttons()) {
          if (button->text() == title) {
            button->click();
          }
        }
      });
    };
    Alert alert{QStringLiteral("Recenter now?"), QStringLiteral("Sit still."), c.buttons};
    EXPECT_EQ(Updater::runInFront(alert), c.response);
    EXPECT_TRUE(onTop);
  }
  // The hook outlives the test and captures its locals by reference, so it must be cleared before
  // they go.
  Updater::beforeRunHook() = nullptr;
}

}  // namespace
}  // namespace oskavel
