// The Oskavels tab's dialogs as the application shows them (through the alert in
// front of every window), drawn light and dark at device pixel ratios 1 and 2; the
// pictures are written to the build folder to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "settings/ChairsTab.h"
#include "settings/SettingsLooks.h"
#include "settings/presenters/ChairsTabPresenter.h"
#include "settings/presenters/KeyImportFlow.h"
#include "support/chair/FakeSettingsChair.h"
#include "ui/AlertRunner.h"

namespace oskavel::test {
namespace {

// Each test arms a look at the coming alert and then calls the code that opens it. That call
// blocks in the alert until the armed work has checked the box, drawn it and rejected it, so
// arming has to come first. The hook outlives the fixture it captures, which is why it is cleared
// after each test. `drawn` counts the dialogs that were really reached, so a test whose alert does
// not open fails on the count.
class ChairDialogsRender : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override { QApplication::setPalette(GetParam().palette()); }
  void TearDown() override { AlertRunner::beforeRunHook() = nullptr; }

  // Draws the next alert into the build folder as `name`, then closes it with
  // Cancel; `check` looks at it first.
  void drawNextAlert(const QString& name, std::function<void(QMessageBox&)> check) {
    // The hook stays set until the next call replaces it or TearDown clears it, so `name` and
    // `check` are captured by copy and outlive this call.
    AlertRunner::beforeRunHook() = [this, name, check](QMessageBox& box) {
      // The zero timer moves the work out of the hook and into the event loop that the open alert
      // runs. With the box as its context, the timer does not fire if the box is gone first.
      QTimer::singleShot(0, &box, [this, &box, name, check] {
        // A failed ASSERT inside `check` returns from that lambda alone; the drawing and the
        // closing below still happen.
        check(box);
        for (double ratio : {1.0, 2.0}) {
          const QImage image = renderWidget(box, ratio);
          // For "rename" at ratio 2.0 the name ends in "@2x.png", as a whole number prints without
          // decimals. The look's name keeps the light and dark pictures apart.
          const QString file = QStringLiteral(OSKAVEL_PNG_DIR "/dialog-%1-%2@%3x.png")
                                   .arg(name, QString::fromUtf8(GetParam().name))
                                   .arg(ratio);
          EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
        ++drawn;
        // Without this the alert would wait for a person and the test would hang.
        box.reject();
      });
    };
  }

  FakeSettingsChair chair;
  int drawn = 0;
};

TEST_P(ChairDialogsRender, TheImportDialogStartsWithTheKeysOnTheClipboard) {
  const QString keys = QStringLiteral(
      "SN=0A1B2C3D-4E5F6071-8293A4B5\nKEY1=000102030405060708090a0b0c0d0e0f\n"
      "KEY2=101112131415161718191a1b1c1d1e1f\n");
  // The flow fills its field from the clipboard, so the keys have to be there before it runs.
  QGuiApplication::clipboard()->setText(keys);
  drawNextAlert(QStringLiteral("import-keys"), [&](QMessageBox& box) {
    EXPECT_EQ(box.text(), QStringLiteral("Import Oskavel Keys"));
    EXPECT_TRUE(box.informativeText().contains(QStringLiteral("keys.example.org by itself")));
    auto* field = box.findChild<QPlainTextEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->toPlainText(), keys);
    EXPECT_EQ(field->size(), QSize(440, 110));
    // The system's fixed-pitch font, as asked for: which face that resolves to (and
    // whether fontconfig calls it fixed) depends on the fonts this machine has.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(field->font().families(), fixed.families());
    EXPECT_EQ(field->font().family(), fixed.family());
    EXPECT_EQ(field->font().styleHint(), fixed.styleHint());
    EXPECT_EQ(box.focusWidget(), field) << "the field starts with the keyboard";
    QStringList titles;
    for (auto* button : box.buttons()) {
      titles << button->text();
    }
    // The order of the buttons depends on the platform's style, so the titles are compared sorted.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Choose File\u2026"),
                                   QStringLiteral("Import")}));
  });
  KeyImportFlow::Hooks hooks;
  hooks.chair = &chair;
  hooks.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  hooks.keyServerHost = "keys.example.org";
  KeyImportFlow(hooks).run();
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(chair.calls.empty()) << "Cancel imports nothing";
}

TEST_P(ChairDialogsRender, RenameAndForgetAskFirst) {
  chair.chairs = {{"0A1B2C3D-4E5F6071-8293A4B5", "Office", "Office", true, "2.4.1"}};
  ChairsTabPresenter::Hooks hooks;
  hooks.chair = &chair;
  hooks.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  ChairsTabPresenter chairs(hooks);
  // The presenter hands out a bare pointer and the test owns the tab. Declared after the
  // presenter, it is destroyed before it.
  std::unique_ptr<ChairsTab> owned(chairs.tab());

  drawNextAlert(QStringLiteral("rename"), [](QMessageBox& box) {
    EXPECT_EQ(box.text(), QStringLiteral("Rename \u201COffice\u201D"));
    auto* field = box.findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Office"));
    EXPECT_EQ(box.focusWidget(), field) << "the field starts with the keyboard";
  });
  chairs.renameChair("0A1B2C3D-4E5F6071-8293A4B5");
  drawNextAlert(QStringLiteral("forget"), [](QMessageBox& box) {
    EXPECT_EQ(box.text(), QStringLiteral("Forget \u201COffice\u201D?"));
    EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("Cancel"))
        << "Return never forgets: forgetting takes a deliberate press";
    EXPECT_EQ(box.escapeButton()->text(), QStringLiteral("Cancel"));
  });
  chairs.forgetChair("0A1B2C3D-4E5F6071-8293A4B5");
  EXPECT_EQ(drawn, 2);
  EXPECT_TRUE(chair.calls.empty()) << "both cancelled";
}

INSTANTIATE_TEST_SUITE_P(Looks, ChairDialogsRender, ::testing::ValuesIn(looks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oskavel::test
