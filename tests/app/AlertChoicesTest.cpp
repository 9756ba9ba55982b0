// Every alert the application shows, as the code that shows it builds it: which
// button Return answers, which one Escape, the close button and the end of the
// application answer, and which icon it carries. Return never does the destructive
// thing, and every alert has its way out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/views/FriendsSection.h"
#include "app/AppAlerts.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateInstaller.h"
#include "platform/MnemonicText.h"
#include "settings/ChairsTab.h"
#include "settings/SettingsLooks.h"
#include "settings/presenters/ChairsTabPresenter.h"
#include "settings/presenters/KeyImportFlow.h"
#include "support/chair/FakeSettingsChair.h"
#include "support/common/TempDir.h"
#include "support/qt/QtPrinters.h"
#include "ui/AlertRunner.h"

namespace oskavel::test {
namespace {

using RunAlert = std::function<int(const Alert&)>;

// The alerts a flow shows, each answered with `answer`; the accessory belongs to the
// flow and is gone once it ends, so it is left out.
std::vector<Alert> alertsOf(const std::function<void(const RunAlert&)>& flow,
                            int answer = Alert::firstButton) {
  std::vector<Alert> shown;
  flow([&](const Alert& alert) {
    shown.push_back(alert);
    // These pointers are cleared in the copy only; the flow keeps its own until it ends.
    shown.back().accessory = nullptr;
    shown.back().focus = nullptr;
    return answer;
  });
  return shown;
}

const std::string office = "0A1B2C3D-4E5F6071-8293A4B5";
const char* const keys =
    "SN=0A1B2C3D-4E5F6071-8293A4B5\nKEY1=000102030405060708090a0b0c0d0e0f\n"
    "KEY2=101112131415161718191a1b1c1d1e1f\n";

// Lets `act` rename or forget the one chair. With `failing` the fake chair refuses both, so the
// flow shows its question at index 0 and the error at index 1.
std::vector<Alert> chairAlerts(bool failing, const std::function<void(ChairsTabPresenter&)>& act) {
  return alertsOf([&](const RunAlert& run) {
    FakeSettingsChair chair;
    chair.chairs = {{office, "Office", "Office", true, "2.4.1"}};
    if (failing) {
      chair.renameError = "Another Oskavel is already called \u201CHome\u201D.";
      chair.forgetError = "keys.json: Permission denied";
    }
    ChairsTabPresenter::Hooks hooks;
    hooks.chair = &chair;
    hooks.runAlert = run;
    ChairsTabPresenter presenter(hooks);
    // Declared after the presenter, so the tab is destroyed before the presenter that made it.
    std::unique_ptr<ChairsTab> tab(presenter.tab());
    act(presenter);
  });
}

// The key import with `text` pasted, the chair answering `result`.
std::vector<Alert> importAlerts(const QString& text, KeyImportResult result) {
  return alertsOf([&](const RunAlert& run) {
    FakeSettingsChair chair;
    chair.importResult = result;
    KeyImportFlow::Hooks hooks;
    hooks.chair = &chair;
    // The text must be in the field before the alert is answered, since the flow reads it
    // afterwards. An alert without such a field, like the one that reports the result, passes
    // straight through.
    hooks.runAlert = [&](const Alert& alert) {
      if (auto* field = qobject_cast<QPlainTextEdit*>(alert.accessory)) {
        field->setPlainText(text);
      }
      return run(alert);
    };
    KeyImportFlow(hooks).run();
  });
}

// Offers 1.2 to an application at 1.0. `installs` decides which of the two offers is made: to
// install, or to open the download page. It is answered with the second button, so that the
// offer's main action is not set going.
std::vector<Alert> offerAlerts(bool installs) {
  return alertsOf(
      [&](const RunAlert& run) {
        UpdateCheckEnvironment environment;
        environment.currentVersion = QStringLiteral("1.0");
        environment.runAlert = run;
        environment.canInstall = [installs] { return installs; };
        UpdateCheck check(environment);
        UpdateManifest manifest;
        manifest.version = QStringLiteral("1.2");
        manifest.url = QStringLiteral("https://127.0.0.1/oskavel-1.2.zip");
        check.offerUpdate(manifest);
      },
      Alert::secondButton);
}

// The installer is pointed at a folder that holds no application, so it ends in an alert.
std::vector<Alert> installerAlerts(const std::filesystem::path& notAnAppFolder) {
  return alertsOf([&](const RunAlert& run) {
    UpdateInstallerEnvironment environment;
    environment.appFolder = notAnAppFolder;
    environment.runAlert = run;
    UpdateInstaller installer(environment);
    installer.install(QUrl(QStringLiteral("https://127.0.0.1/oskavel-1.2.zip")),
                      QStringLiteral("1.2"), QString());
  });
}

// Made while the test runs (the flows need the application object).
struct Row {
  std::string name;
  // Called anew by each test that needs the alert, so a flow runs from its beginning every time.
  std::function<Alert()> make;
  QString defaultTitle;  // what Return answers
  QString escapeTitle;   // what Escape, closing and the end of the application answer
  Alert::Style style;
};

// GoogleTest finds this by argument-dependent lookup and prints a row by its name instead of
// dumping its bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// The `index`th alert a flow shows.
std::function<Alert()> nth(std::function<std::vector<Alert>()> flow, size_t index) {
  // at() throws when the flow shows fewer alerts than expected, so the test fails there instead of
  // reading past the end.
  return [flow, index] { return flow().at(index); };
}

// These stand before the table because namespace-scope objects in one source file are initialised
// in order, and the rows copy them.
const QString ok = QStringLiteral("OK");
const QString cancel = QStringLiteral("Cancel");
using Style = Alert::Style;

// Each row gives the name, how to get the alert, what Return answers, what Escape answers and the
// icon. Where both titles are Cancel, as for deleting the account or forgetting a chair, Return
// backs out as well. In the flows with two alerts, index 0 is the question and index 1 the
// outcome.
const Row rows[] = {
    {"Welcome", [] { return AppAlerts::welcome({}); }, ok, ok, Style::informational},
    {"WelcomeWithoutInputOrKeyServer",
     [] {
       return AppAlerts::welcome({false, false});
     },
     ok, ok, Style::informational},
    {"Help", [] { return AppAlerts::help(); }, ok, ok, Style::informational},
    {"Accessibility",
     [] { return AppAlerts::accessibility("uinput is missing", UinputRule::standard()); }, ok, ok,
     Style::warning},
    {"Notifications", [] { return AppAlerts::notifications(); }, ok, ok, Style::warning},
    {"HistoryKeptAside", [] { return AppAlerts::historyKeptAside("/data/sessions.json.bad"); }, ok,
     ok, Style::warning},
    {"DeleteAccount", [] { return FriendsSection::deleteConfirmation(); }, cancel, cancel,
     Style::warning},
    {"Rename", nth([] { return chairAlerts(false, [](auto& p) { p.renameChair(office); }); }, 0),
     QStringLiteral("Save"), cancel, Style::question},
    {"Forget", nth([] { return chairAlerts(false, [](auto& p) { p.forgetChair(office); }); }, 0),
     cancel, cancel, Style::warning},
    {"RenameFailed",
     nth([] { return chairAlerts(true, [](auto& p) { p.renameChair(office); }); }, 1), ok, ok,
     Style::critical},
    {"ForgetFailed",
     nth([] { return chairAlerts(true, [](auto& p) { p.forgetChair(office); }); }, 1), ok, ok,
     Style::critical},
    {"ImportKeys",
     nth([] { return importAlerts(QString::fromUtf8(keys), KeyImportResult::verified(office)); },
         0),
     QStringLiteral("Import"), cancel, Style::question},
    {"ImportVerified",
     nth([] { return importAlerts(QString::fromUtf8(keys), KeyImportResult::verified(office)); },
         1),
     ok, ok, Style::informational},
    {"ImportMismatch",
     nth(
         [] {
           return importAlerts(QString::fromUtf8(keys),
                               KeyImportResult::mismatch(office, false, true));
         },
         1),
     ok, ok, Style::critical},
    {"ImportWithoutSerial",
     nth([] { return importAlerts(QString::fromUtf8(keys), KeyImportResult::noSerial()); }, 1), ok,
     ok, Style::warning},
    {"NoKeysFound", nth([] { return importAlerts(QStringLiteral("no keys here"), {}); }, 1), ok, ok,
     Style::warning},
    {"UpdateOffer", nth([] { return offerAlerts(true); }, 0), QStringLiteral("Install & Relaunch"),
     QStringLiteral("Later"), Style::question},
    {"UpdateOfferWithoutInstall", nth([] { return offerAlerts(false); }, 0),
     QStringLiteral("Open Download Page"), QStringLiteral("Later"), Style::question},
    {"CantUpdateHere",
     nth(
         [] {
           // The folder lives until the flow has returned its alerts; these are copies and no
           // longer need it.
           TempDir notInstalled;
           return installerAlerts(notInstalled.path());
         },
         0),
     ok, ok, Style::critical},
};

// Finds a button by its plain title, or gives null. The shown text is converted back first,
// because Qt reads an ampersand in a button's text as a shortcut mark and "Install & Relaunch" has
// one of its own.
QPushButton* titled(QMessageBox& box, const QString& title) {
  for (auto* button : box.buttons()) {
    if (MnemonicText::fromShown(button->text()) == title) {
      return qobject_cast<QPushButton*>(button);
    }
  }
  return nullptr;
}

// Runs the alert and ends it with `end` once it is up.
int endWith(const Alert& alert, const std::function<void(QMessageBox&)>& end) {
  // The hook has to be set before the alert runs, because runInFront returns only once the alert
  // has ended. The zero timer fires when the alert's own event loop is turning, and with the box
  // as its context it is dropped if the box goes first.
  AlertRunner::beforeRunHook() = [end](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box, end] { end(box); });
  };
  const int response = AlertRunner::runInFront(alert);
  // Cleared again, so that a later alert is not ended by this callback.
  AlertRunner::beforeRunHook() = nullptr;
  return response;
}

void key(QMessageBox& box, Qt::Key which) {
  QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
  // The key goes to the widget with the focus, as a real one would, or to the box itself when
  // nothing has the focus.
  QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &press);
}

class EveryAlert : public ::testing::TestWithParam<Row> {};

TEST_P(EveryAlert, ReturnEscapeAndClosingAnswerItsChoices) {
  const Row& row = GetParam();
  // One alert serves all the runs below. That works because it carries no accessory, which a first
  // run could have used up.
  const Alert alert = row.make();
  EXPECT_EQ(alert.style, row.style);
  const QStringList titles = alert.titles();
  ASSERT_TRUE(titles.contains(row.defaultTitle)) << titles.join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(titles.contains(row.escapeTitle));
  // A response is the first button's number plus the title's place in the list, so the title at
  // index 1 answers firstButton + 1.
  const int defaultResponse =
      Alert::firstButton + static_cast<int>(titles.indexOf(row.defaultTitle));
  const int escapeResponse = Alert::firstButton + static_cast<int>(titles.indexOf(row.escapeTitle));
  // For a destructive alert Return and Escape must give the same answer, which is the one that
  // backs out.
  if (alert.destructive) {
    EXPECT_EQ(defaultResponse, escapeResponse) << "Return never does the destructive thing";
  }

  EXPECT_EQ(endWith(alert,
                    [&](QMessageBox& box) {
                      EXPECT_EQ(box.defaultButton(), titled(box, row.defaultTitle));
                      EXPECT_EQ(box.escapeButton(), titled(box, row.escapeTitle));
                      key(box, Qt::Key_Return);
                    }),
            defaultResponse)
      << "Return";
  EXPECT_EQ(endWith(alert, [](QMessageBox& box) { key(box, Qt::Key_Escape); }), escapeResponse)
      << "Escape";
  EXPECT_EQ(endWith(alert,
                    [](QMessageBox& box) {
                      // QMessageBox refuses to close when it has no escape button. The event loop
                      // would then run on, so done(0) ends it.
                      if (!box.close()) {
                        box.done(0);  // a refused close fails below instead of hanging
                        ADD_FAILURE() << "the close button was refused";
                      }
                    }),
            escapeResponse)
      << "the close button";
  // reject() ends the dialog without a button having been clicked, and that must still count as
  // the escape answer.
  EXPECT_EQ(endWith(alert, [](QMessageBox& box) { box.reject(); }), escapeResponse)
      << "ended from outside";
}

// No character the desktop's font lacks (emoji such as the check and cross marks show
// as empty boxes with the fonts a desktop installs by default).
TEST_P(EveryAlert, EveryCharacterIsInTheDesktopFont) {
  const Alert alert = GetParam().make();
  const QFontMetrics metrics(QApplication::font());
  // All the text the alert can show, joined into one string, since only the single characters
  // matter here.
  const QString text =
      alert.messageText + alert.informativeText + alert.titles().join(QString()) + alert.news;
  // UCS-4 keeps a character outside the basic plane in one piece; in UTF-16 it would be two
  // surrogates, and no font has glyphs for those.
  for (char32_t character : text.toUcs4()) {
    // A line break is laid out, not drawn, so it needs no glyph.
    if (character != U'\n') {
      EXPECT_TRUE(metrics.inFontUcs4(character))
          << "U+" << std::hex << static_cast<unsigned>(character) << " is not in "
          << QApplication::font().family().toStdString();
    }
  }
}

// Each alert drawn light and dark at ratios 1 and 2, into the build folder to be
// looked at.
TEST_P(EveryAlert, IsDrawnLightAndDark) {
  const Alert alert = GetParam().make();
  for (const Look& look : looks) {
    // Set before the box is made, so that the box is built with these colours from the start.
    QApplication::setPalette(look.palette());
    endWith(alert, [&](QMessageBox& box) {
      for (double ratio : {1.0, 2.0}) {
        // The first arg() fills %1 and %2 together and the second fills %3, where 1.0 is written
        // as "1": the Help alert's file name begins with "alert-Help-" and ends in "@1x.png".
        const QString file =
            QStringLiteral(OSKAVEL_PNG_DIR "/alert-%1-%2@%3x.png")
                .arg(QString::fromStdString(GetParam().name), QString::fromUtf8(look.name))
                .arg(ratio);
        EXPECT_TRUE(renderWidget(box, ratio).save(file)) << file.toStdString();
      }
      // Ends the alert once both pictures are saved; without it endWith would not return.
      box.reject();
    });
  }
  // The palette belongs to the whole application, so the last look would otherwise carry over into
  // the tests that follow.
  QApplication::setPalette(lightPalette());
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Alerts, EveryAlert, ::testing::ValuesIn(rows),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace oskavel::test
