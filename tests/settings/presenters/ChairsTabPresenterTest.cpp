// The Oskavels tab through the application: the saved chairs from the controller,
// rename and forget through their alerts, the key buttons, and the menu's way in.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "settings/ChairsTab.h"
#include "settings/SettingsWindow.h"
#include "settings/presenters/ChairsTabPresenter.h"
#include "settings/presenters/SettingsAppFixture.h"

namespace oskavel::test {
namespace {

// The tests press the tab's real buttons and step the status timer by hand, with fakes standing
// behind the application. State set on the fake chair reaches an open tab at the next
// timerFired(), and what the tab asks of the chair comes back as strings in `calls`. Alerts are
// recorded by title in `alerts` and by text in `informative`, while `answer` picks the button.
// These lists grow during a test, so the checks read the last entry or compare sizes.
const std::string office = "0A1B2C3D-4E5F6071-8293A4B5";
const std::string spare = "FFFFFFFF-4E5F6071-8293A4B5";

class ChairsTabTest : public ::testing::Test, public SettingsAppFixture {
 protected:
  // The chairs are filled in before Settings opens, so the tab shows them without a timer pass.
  // One chair is connected and has a name; the other is unplugged and has just the label "Oskavel
  // 2". The returned tab belongs to the running application and must not be used after `app` is
  // reset.
  ChairsTab& open() {
    launch();
    chair().chairs = {{office, "Office", "Office", true, "2.4.1"},
                      {spare, std::nullopt, "Oskavel 2", false, std::nullopt}};
    chair().chairStatus = ChairStatus::Kind::running;
    app->openSettings(QStringLiteral("Oskavels"));
    return app->settingsPresenter()->chairsTab();
  }
};

TEST_F(ChairsTabTest, TheListIsRebuiltOnlyWhenWhatItShowsChanged) {
  launch();
  app->openSettings(QStringLiteral("Oskavels"));
  SettingsPresenter& settings = *app->settingsPresenter();
  ChairsTab& tab = settings.chairsTab();
  EXPECT_EQ(settings.window().selectedTab(), QStringLiteral("Oskavels"));
  EXPECT_EQ(tab.rowTexts(), QStringList{QStringLiteral("None yet. Plug in Oskavel to add it.")});
  EXPECT_EQ(tab.firmwareLabel().text(), QStringLiteral("Not connected"));

  chair().chairs = {{office, "Office", "Office", false, std::nullopt}};
  app->timerFired();
  // The leading spaces stand where a connected chair has its check mark.
  EXPECT_EQ(tab.rowTexts(), QStringList{QStringLiteral("     Office")});
  // Taken after the first row has appeared, so the next two passes with equal data must leave the
  // count as it is.
  const int rebuilt = tab.rebuilds();
  app->timerFired();
  app->timerFired();
  EXPECT_EQ(tab.rebuilds(), rebuilt) << "an unchanged list keeps its rows";

  // Connection, firmware and status change together before one pass, which must cost one rebuild
  // and not one for each field.
  chair().chairs[0].connected = true;
  chair().chairs[0].firmware = "2.4.1";
  chair().chairStatus = ChairStatus::Kind::running;
  app->timerFired();
  EXPECT_EQ(tab.rebuilds(), rebuilt + 1);
  EXPECT_EQ(tab.rowTexts(), QStringList{QStringLiteral("\u2713  Office   2.4.1")});
  // The row takes its version from the saved chair, the label from the chair's own firmware value.
  // That one is still unset here, so the row already says 2.4.1 while the label is reading.
  EXPECT_EQ(tab.firmwareLabel().text(), QStringLiteral("Firmware: reading\u2026"));
  EXPECT_EQ(tab.autoRecenterLabel().text(),
            QStringLiteral("Auto-recenter: waiting for the first check"));
  chair().firmware = "2.4.1";
  app->timerFired();
  EXPECT_EQ(tab.firmwareLabel().text(), QStringLiteral("Firmware 2.4.1"));

  chair().chairs.clear();
  app->timerFired();
  EXPECT_EQ(tab.rowTexts(), QStringList{QStringLiteral("None yet. Plug in Oskavel to add it.")});
}

TEST_F(ChairsTabTest, RenameAsksWithTheNameAndPassesTheTypedText) {
  ChairsTab& tab = open();
  std::vector<std::tuple<QString, QString, QString>> asked;  // the field's text and placeholder
  // The line edit in the accessory marks the rename question. The padded text typed here shows
  // whether the tab passes it on untouched.
  answer = [&](const Alert& alert) {
    if (auto* field = qobject_cast<QLineEdit*>(alert.accessory)) {
      asked.emplace_back(field->text(), field->placeholderText(),
                         alert.buttons.join(QLatin1Char('|')));
      EXPECT_EQ(alert.focus, field);
      field->setText(QStringLiteral("  Home  "));
    }
    return Alert::firstButton;
  };
  // click() runs the whole rename before it returns, the alert included, so the results can be
  // read on the next line.
  tab.renameButton(office)->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_tuple(QStringLiteral("Office"), QStringLiteral("Office"),
                                      QStringLiteral("Save|Cancel")));
  EXPECT_EQ(alerts.back(), "Rename \u201COffice\u201D");
  EXPECT_EQ(informative.back(),
            "A name like \u201COffice\u201D or \u201CHome\u201D tells your Oskavels apart.");
  // Three spaces follow "to": one belongs to the fake's wording and two were typed.
  EXPECT_EQ(chair().calls.back(), "rename " + office + " to   Home  ") << "the controller trims";

  tab.renameButton(spare)->click();
  EXPECT_EQ(std::get<0>(asked.back()), QString()) << "a chair without a name starts empty";

  answer = [](const Alert&) { return Alert::secondButton; };
  // The size is compared because the last entry would still be an earlier rename and could not
  // show that nothing was added.
  const size_t calls = chair().calls.size();
  tab.renameButton(office)->click();
  EXPECT_EQ(chair().calls.size(), calls) << "Cancel changes nothing";
}

TEST_F(ChairsTabTest, TheStoresErrorsBecomeTheAlertsText) {
  ChairsTab& tab = open();
  // The fake refuses the rename with this text. The click then raises two alerts, the question and
  // the error, and the last one is checked.
  chair().renameError = "Another Oskavel is already called \u201Coskavel 2\u201D.";
  tab.renameButton(office)->click();
  EXPECT_EQ(alerts.back(), "Could not save the name");
  EXPECT_EQ(informative.back(), *chair().renameError);

  // This forget succeeds, so the question itself is the last alert. Once forgetError is set below,
  // the same click ends with the error instead.
  tab.forgetButton(spare)->click();
  EXPECT_EQ(alerts[alerts.size() - 1], "Forget \u201COskavel 2\u201D?");
  EXPECT_EQ(informative.back(),
            "This removes its keys from this computer. The next time it's plugged in, Oskavel gets "
            "them again from the internet (or you can import them).");
  EXPECT_EQ(chair().calls.back(), "forget " + spare);

  chair().forgetError = "keys.json: Permission denied";
  tab.forgetButton(spare)->click();
  EXPECT_EQ(alerts.back(), "Could not forget this Oskavel");
  EXPECT_EQ(informative.back(), "keys.json: Permission denied");
}

TEST_F(ChairsTabTest, TheKeyButtonsFollowTheStatus) {
  ChairsTab& tab = open();
  // isVisibleTo() tells whether the button would show if the tab did, so the check does not depend
  // on the window being on screen.
  EXPECT_FALSE(tab.getKeysButton().isVisibleTo(&tab));
  // The status alone changes nothing on the tab; the timer pass after it brings the change over.
  chair().chairStatus = ChairStatus::Kind::wrongKeys;
  app->timerFired();
  EXPECT_TRUE(tab.getKeysButton().isVisibleTo(&tab));
  EXPECT_EQ(tab.firmwareLabel().text(), QStringLiteral("Not connected"));
  EXPECT_TRUE(tab.autoRecenterLabel().text().isEmpty());
  tab.getKeysButton().click();
  EXPECT_EQ(controller->retries, 1);
  tab.readAgainButton().click();
  EXPECT_EQ(chair().calls.back(), "refreshFirmwareVersion");
}

TEST_F(ChairsTabTest, ImportKeysFromTheMenuOrTheTabOpensTheDialog) {
  launch();
  // The menu's status is kept apart from the chairStatus that the tab follows.
  controller->chair.status = MenuSnapshot::Status::needsKeys;
  const auto items = StatusMenu::build(app->menuSnapshot());
  const auto import = std::find_if(items.begin(), items.end(), [](const MenuItem& entry) {
    return entry.title == "Import Keys\u2026";
  });
  // Fatal, because the lines below dereference the iterator.
  ASSERT_NE(import, items.end());
  EXPECT_TRUE(import->enabled());

  std::vector<QStringList> buttons;
  answer = [&](const Alert& alert) {
    // Counting just the alerts with a text editor keeps other alerts out of `buttons`.
    if (qobject_cast<QPlainTextEdit*>(alert.accessory)) {
      buttons.push_back(alert.buttons);
    }
    // The second button is Cancel: the list checked below is Import, Cancel, Choose File.
    return Alert::secondButton;
  };
  app->perform(import->action);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0], (QStringList{QStringLiteral("Import"), QStringLiteral("Cancel"),
                                     QStringLiteral("Choose File\u2026")}));
  EXPECT_EQ(alerts.back(), "Import Oskavel Keys");

  app->openSettings(QStringLiteral("Oskavels"));
  app->settingsPresenter()->chairsTab().importButton().click();
  EXPECT_EQ(buttons.size(), 2u);
  EXPECT_TRUE(chair().calls.empty()) << "Cancel imports nothing";
}

// Where no key server is set up, nothing promises one: the tab's note, the forget
// alert, the import dialog and the welcome say how keys come in, and no button or
// menu item offers to get them.
TEST_F(ChairsTabTest, WithoutAKeyServerTheTextsSayHowKeysComeIn) {
  struct Case {
    const char* name;
    std::string host;
    const char* note;
    const char* forget;
    const char* import;   // a part of the import dialog's text
    const char* welcome;  // a part of the welcome's text
  };
  const Case cases[] = {
      {"with a key server", "keys.example.org",
       "Each Oskavel gets its keys from the internet the first time it's plugged in. If that "
       "doesn't work, import them.",
       "This removes its keys from this computer. The next time it's plugged in, Oskavel gets "
       "them again from the internet (or you can import them).",
       "normally gets them from keys.example.org by itself", "it just needs the internet once"},
      {"without one", "",
       "Each Oskavel needs its own two keys: ask Varnel for the keys for its serial number, then "
       "import them.",
       "This removes its keys from this computer. To use it again, import its keys once more.",
       "Each Oskavel has its own two keys: ask Varnel",
       "ask Varnel for the keys for its serial number, then choose Import Keys\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From the second row on, the application of the row before is still running. It is told to
    // terminate before it is destroyed, and open() then launches a new one with this row's host.
    if (app) {
      app->applicationWillTerminate();
      app.reset();
    }
    // Emptied so that back() cannot find a text left by the row before.
    alerts.clear();
    informative.clear();
    keyServerHost = c.host;
    ChairsTab& tab = open();
    EXPECT_EQ(tab.keysNoteLabel().text().toStdString(), c.note);

    // Cancelling is enough, since the questions' texts are what is compared; the chair stays in
    // the list.
    answer = [](const Alert&) { return Alert::secondButton; };
    tab.forgetButton(spare)->click();
    EXPECT_EQ(informative.back(), c.forget);
    tab.importButton().click();
    EXPECT_EQ(alerts.back(), "Import Oskavel Keys");
    EXPECT_NE(informative.back().find(c.import), std::string::npos) << informative.back();
    app->showWelcome();
    EXPECT_EQ(alerts.back(), "Oskavel is running");
    EXPECT_NE(informative.back().find(c.welcome), std::string::npos) << informative.back();

    // The tab reads the first status and the menu the second, so both are set for the two checks
    // below.
    chair().chairStatus = ChairStatus::Kind::needsKeys;
    controller->chair.status = MenuSnapshot::Status::needsKeys;
    app->timerFired();
    // The host decides both offers: with "keys.example.org" the button and the menu item appear,
    // with an empty host neither does.
    const bool server = !c.host.empty();
    EXPECT_EQ(tab.getKeysButton().isVisibleTo(&tab), server);
    const auto items = StatusMenu::build(app->menuSnapshot());
    const bool offered = std::any_of(items.begin(), items.end(), [](const MenuItem& entry) {
      return entry.title == "Get Keys Automatically";
    });
    EXPECT_EQ(offered, server);
  }
}

}  // namespace
}  // namespace oskavel::test
