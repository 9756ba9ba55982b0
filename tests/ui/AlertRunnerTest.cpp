#include "ui/AlertRunner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace oskavel {
namespace {

struct AlertCase {
  const char* name;
  QStringList buttons;
  int press;  // index of the button pressed, or -1 for Escape
  int response;
};

TEST(AlertRunner, RunInFrontAnswersByButtonPosition) {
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
    AlertRunner::beforeRunHook() = [&](QMessageBox& box) {
      onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box.isVisible();
      const QString title = c.press < 0           ? QString()
                            : c.buttons.isEmpty() ? QStringLiteral("OK")
                                                  : c.buttons[c.press];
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
    EXPECT_EQ(AlertRunner::runInFront(alert), c.response);
    EXPECT_TRUE(onTop);
  }
  AlertRunner::beforeRunHook() = nullptr;
}

TEST(AlertRunner, TextsFromOutsideShowAsWrittenNeverAsMarkup) {
  // What a hostile feed or file could put in a title: markup, a link, an image that
  // never ends.
  const QString message =
      QStringLiteral("Update available: Oskavel <b>9</b><img src=\"/dev/zero\">");
  const QString informative = QStringLiteral("<a href=\"file:///etc\">Click</a> &amp; more");
  std::vector<std::pair<QString, Qt::TextFormat>> shown;
  AlertRunner::beforeRunHook() = [&](QMessageBox& box) {
    for (auto* label : box.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) {
        shown.emplace_back(label->text(), label->textFormat());
      }
    }
    QTimer::singleShot(0, &box, [&box] { box.buttons().front()->click(); });
  };
  AlertRunner::runInFront(Alert{message, informative, {}});
  AlertRunner::beforeRunHook() = nullptr;
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& [text, format] : shown) {
    EXPECT_TRUE(text == message || text == informative) << text.toStdString();
    EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
  }
}

// What an alert with release notes showed, measured while it was up; its picture
// goes to the build folder.
struct NewsShown {
  bool found = false;
  QSize size;
  int scrollRange = -1;
};

NewsShown showNews(const QString& news, const QString& file) {
  NewsShown shown;
  AlertRunner::beforeRunHook() = [&](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box, &shown, file] {
      for (auto* widget : box.findChildren<QWidget*>()) {
        if (widget->accessibleName() == QStringLiteral("What's new in this version")) {
          shown.found = true;
          shown.size = widget->size();
        }
      }
      if (auto* notes = box.findChild<QTextBrowser*>()) {
        shown.scrollRange = notes->verticalScrollBar()->maximum();
      }
      box.grab().toImage().save(file);
      box.accept();
    });
  };
  Alert alert{QStringLiteral("Update available: Oskavel 1.2"),
              QStringLiteral("You have 1.0. Install the update and relaunch now?"),
              {QStringLiteral("Install & Relaunch"), QStringLiteral("Later"),
               QStringLiteral("Open Download Page")}};
  alert.news = news;
  AlertRunner::runInFront(alert);
  AlertRunner::beforeRunHook() = nullptr;
  return shown;
}

TEST(AlertRunner, ReleaseNotesShowUnderTheirTitleAndScrollWhenLong) {
  const QString shortNotes = QStringLiteral(
      "1.1\n•  Scrolling follows the chair more closely, and a long note wraps its lines "
      "behind its bullet\n\n1.2\n•  The Activity window shows the week");
  auto shown = showNews(shortNotes, QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-notes.png"));
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.size.width(), 340);
  EXPECT_LT(shown.size.height(), 180 + 24);
  EXPECT_EQ(shown.scrollRange, 0) << "short notes fit without scrolling";

  QStringList many;
  for (int i = 1; i <= 30; ++i) {
    many << QStringLiteral("•  Note number %1").arg(i);
  }
  shown = showNews(many.join(QLatin1Char('\n')),
                   QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-long-notes.png"));
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.size.height(), 180 + 24);
  EXPECT_GT(shown.scrollRange, 0) << "long notes scroll";

  EXPECT_FALSE(
      showNews(QString(), QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-no-notes.png")).found);

  // In a dark palette too (the picture is for looking at).
  const QPalette light = QApplication::palette();
  QPalette dark(QColor(0x32, 0x32, 0x36), QColor(0x26, 0x26, 0x2a));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  QApplication::setPalette(dark);
  EXPECT_TRUE(
      showNews(shortNotes, QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-notes-dark.png")).found);
  QApplication::setPalette(light);
}

}  // namespace
}  // namespace oskavel
