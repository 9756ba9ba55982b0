/*
 * Runs alerts through AlertRunner as real message boxes and checks what they answer, how they are
 * laid out and how their text and icons are drawn. A test builds an Alert and hands it to runWith
 * or showAndMeasure with a callback, which works on the open box and ends it. The run blocks until
 * then, so findings go from the callback into locals and are compared afterwards. The
 * application's font and palette are shared by the tests, so a test that changes them sets them
 * again at its end.
 */
#include "ui/AlertRunner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/MnemonicText.h"
#include "settings/SettingsLooks.h"
#include "support/qt/QtPrinters.h"
#include "ui/AlertBox.h"
#include "ui/AlertIcons.h"

namespace oskavel {
namespace {

using test::Look;
using test::renderWidget;

// Runs `alert` in front and calls `inside` with its box once it is up; `inside`
// ends it (a click, a key, a close).
int runWith(const Alert& alert, std::function<void(QMessageBox&)> inside) {
  // The hook gets the box before it runs, when nothing is laid out or visible yet, so it queues
  // the real work. A timer of 0 ms fires from the event loop that the running alert spins, with
  // the box up by then. `inside` is captured by value because the timer runs after the hook has
  // returned. With the box as the timer's context, the call is dropped if the box goes first.
  AlertRunner::beforeRunHook() = [inside](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box, inside] { inside(box); });
  };
  // Blocks here until `inside` has ended the box; a callback that leaves it open keeps the test
  // waiting.
  const int response = AlertRunner::runInFront(alert);
  // The hook outlives this call, and the callbacks capture locals of their tests by reference.
  // Clearing it keeps a later alert from calling into a test that has finished.
  AlertRunner::beforeRunHook() = nullptr;
  return response;
}

// Finds a button by the title the alert gave it. Qt reads an ampersand in a button's text as a
// mnemonic marker, so the shown text is turned back into the plain title before comparing, which
// matters for "Install & Relaunch". The first match wins; nullptr means that no button has the
// title.
QAbstractButton* buttonTitled(QMessageBox& box, const QString& title) {
  for (auto* button : box.buttons()) {
    if (MnemonicText::fromShown(button->text()) == title) {
      return button;
    }
  }
  return nullptr;
}

// Sends the key straight to a widget, so the result does not depend on the window system giving
// the box the keyboard. It goes to the focused widget, or to the box when nothing has the focus. A
// key that the widget ignores is passed up to its parents by Qt, which is how Escape gets from a
// button to the box. sendEvent delivers at once, so the key has been handled on return.
void press(QMessageBox& box, Qt::Key key) {
  QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &down);
}

// What the icon label paints, without the window's background behind it.
QImage iconOf(QLabel& label, double ratio) {
  // The size is in device pixels: a label of 48 by 48 at ratio 2 gives an image of 96 by 96.
  // Setting the ratio on the image lets the label still paint in its own 48 by 48 coordinates.
  QImage image((QSizeF(label.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels, so it is cleared before anything is drawn over it.
  image.fill(Qt::transparent);
  // Leaving out DrawWindowBackground keeps the pixels around the icon transparent, so the image
  // can be compared with an icon painted on an empty image.
  label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The order matters: an alert answers by position, and the offers below name index 1, "Later", as
// their cancel button.
const QStringList offerButtons = {QStringLiteral("Install & Relaunch"), QStringLiteral("Later"),
                                  QStringLiteral("Open Download Page")};

TEST(AlertRunner, RunInFrontAnswersByButtonPosition) {
  struct Case {
    const char* name;
    QStringList buttons;
    // Counts into alert.titles(), not into `buttons`, which is empty for the lone OK.
    int press;  // index of the button pressed
    int response;
  };
  const Case cases[] = {
      {"first", {QStringLiteral("Recenter"), QStringLiteral("Cancel")}, 0, Alert::firstButton},
      {"second", {QStringLiteral("Recenter"), QStringLiteral("Cancel")}, 1, Alert::secondButton},
      {"third",
       {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
       2,
       Alert::thirdButton},
      {"lone OK", {}, 0, Alert::firstButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool onTop = false;
    Alert alert{QStringLiteral("Recenter now?"), QStringLiteral("Sit still."), c.buttons};
    // titles() is asked because it also has an entry when the alert names no buttons: the "lone
    // OK" case presses index 0 of an empty list of buttons.
    const QString title = alert.titles()[c.press];
    EXPECT_EQ(runWith(alert,
                      [&](QMessageBox& box) {
                        // Read while the box is up and checked after the run. It starts as false,
                        // so a callback that never ran fails the test too.
                        onTop =
                            box.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box.isVisible();
                        buttonTitled(box, title)->click();
                      }),
              c.response);
    EXPECT_TRUE(onTop);
  }
}

// Return answers the default button and Escape, the window's close button and an
// alert ended from outside (as the end of the application ends it) the cancel-like
// one: the second button, the one named, the only one; a destructive alert takes
// Return to its cancel-like choice too.
TEST(AlertRunner, ReturnEscapeAndClosingAnswerTheChoicesTheAlertNames) {
  struct Case {
    const char* name;
    QStringList buttons;
    // Index of the button that Escape and closing answer; -1 leaves the choice to the alert.
    int cancelButton;
    bool destructive;
    // The titles expected on the default and the escape button. They are the same one for the
    // destructive alert and for the notice with its single button.
    const char* defaultTitle;
    const char* escapeTitle;
  };
  const Case cases[] = {
      {"confirmation",
       {QStringLiteral("Save"), QStringLiteral("Cancel")},
       -1,
       false,
       "Save",
       "Cancel"},
      {"destructive",
       {QStringLiteral("Forget"), QStringLiteral("Cancel")},
       -1,
       true,
       "Cancel",
       "Cancel"},
      {"update offer", offerButtons, 1, false, "Install & Relaunch", "Later"},
      {"import",
       {QStringLiteral("Import"), QStringLiteral("Cancel"), QStringLiteral("Choose File")},
       -1,
       false,
       "Import",
       "Cancel"},
      {"notice", {}, -1, false, "OK", "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Alert alert{QStringLiteral("Message"), QStringLiteral("Informative."), c.buttons};
    alert.cancelButton = c.cancelButton;
    alert.destructive = c.destructive;
    const QStringList titles = alert.titles();
    // Titles are turned into responses by position. For "update offer", "Later" is at index 1, so
    // Escape has to answer firstButton + 1, while Return answers firstButton + 0.
    const int defaultResponse =
        Alert::firstButton + static_cast<int>(titles.indexOf(QString::fromUtf8(c.defaultTitle)));
    const int escapeResponse =
        Alert::firstButton + static_cast<int>(titles.indexOf(QString::fromUtf8(c.escapeTitle)));

    // The first of four runs of the same alert, one for each way to end it: Return, Escape, the
    // window's close and a plain reject. The buttons' roles are looked at before the key is sent,
    // since the key ends the box.
    const int returned = runWith(alert, [&](QMessageBox& box) {
      ASSERT_NE(box.defaultButton(), nullptr);
      EXPECT_EQ(MnemonicText::fromShown(box.defaultButton()->text()),
                QString::fromUtf8(c.defaultTitle));
      ASSERT_NE(box.escapeButton(), nullptr) << "every alert has an escape button";
      EXPECT_EQ(MnemonicText::fromShown(box.escapeButton()->text()),
                QString::fromUtf8(c.escapeTitle));
      press(box, Qt::Key_Return);
    });
    EXPECT_EQ(returned, defaultResponse) << "Return";
    EXPECT_EQ(runWith(alert, [](QMessageBox& box) { press(box, Qt::Key_Escape); }), escapeResponse)
        << "Escape";
    bool closed = false;
    EXPECT_EQ(runWith(alert,
                      [&](QMessageBox& box) {
                        // close() tells whether the window accepted it. The value is kept for
                        // after the run, where a refusal is reported apart from a wrong response.
                        closed = box.close();
                        if (!closed) {
                          box.done(0);  // so a refused close does not hang the test
                        }
                      }),
              escapeResponse)
        << "the close button";
    EXPECT_TRUE(closed) << "an alert never refuses the window's close button";
    // reject() ends the dialog with no button clicked, so the response has to come from the
    // alert's escape choice and not from a pressed button.
    EXPECT_EQ(runWith(alert, [](QMessageBox& box) { box.reject(); }), escapeResponse)
        << "ended without a button";
  }
}

// What an alert showed, measured while it was up.
struct Shown {
  // The defaults stand for "not found". A part missing from the box leaves its field as it is
  // here, and the test's expectation then fails.
  QString title;
  bool headingBold = false;
  Qt::TextFormat textFormat = Qt::AutoText;
  int boxWidth = 0;
  int textWidth = 0;
  // -1 because 0 would be a real position at the box's left edge.
  int textLeft = -1;
  int accessoryLeft = -1;
  QRect news;       // the release notes' view, in the box
  QRect newsTitle;  // its title and its text, in the box
  QRect newsText;
  QRect buttons;  // the button row, in the box
  // Largest value of the notes' scroll bar: 0 when all the text fits, more when it scrolls, -1
  // when there is no text view.
  int scrollRange = -1;
  bool found = false;  // the release notes' view
};

// Shows the alert once, measures it and rejects it; the response is dropped. With a file name it
// also saves pictures at ratios 1 and 2. Positions are in the box's coordinates, so they can be
// compared with each other however deep the widgets are nested.
Shown showAndMeasure(const Alert& alert, const QString& file = {}) {
  Shown shown;
  runWith(alert, [&](QMessageBox& box) {
    shown.title = box.windowTitle();
    shown.boxWidth = box.width();
    // The labels are found by the object names that Qt's own QMessageBox gives them. A label that
    // is not found counts as not bold.
    auto* heading = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    shown.headingBold = heading && heading->font().bold();
    if (auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
      shown.textFormat = text->textFormat();
      shown.textWidth = text->width();
      shown.textLeft = text->mapTo(&box, QPoint()).x();
    }
    if (alert.accessory) {
      // Taken during the run, while the accessory sits in the box; mapTo needs the box to be one
      // of its parents.
      shown.accessoryLeft = alert.accessory->mapTo(&box, QPoint()).x();
    }
    auto inBox = [&box](QWidget* widget) {
      return QRect(widget->mapTo(&box, QPoint()), widget->size());
    };
    // The notes' view is recognised by its accessible name, the one a screen reader gets, so
    // changing that text in the view means changing it here.
    for (auto* widget : box.findChildren<QWidget*>()) {
      if (widget->accessibleName() == QStringLiteral("What's new in this version")) {
        shown.found = true;
        shown.news = inBox(widget);
        for (auto* label : widget->findChildren<QLabel*>()) {
          shown.newsTitle = inBox(label);
        }
      }
    }
    // The notes' text is the box's text browser. When the alert has no news, the scroll range and
    // the rectangle keep their defaults.
    if (auto* notes = box.findChild<QTextBrowser*>()) {
      shown.scrollRange = notes->verticalScrollBar()->maximum();
      shown.newsText = inBox(notes);
    }
    if (auto* row = box.findChild<QDialogButtonBox*>()) {
      shown.buttons = inBox(row);
    }
    if (!file.isEmpty()) {
      for (double ratio : {1.0, 2.0}) {
        const QString name =
            ratio == 1.0 ? file
                         : QString(file).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
        EXPECT_TRUE(renderWidget(box, ratio).save(name)) << name.toStdString();
      }
    }
    // Ends the run once everything is measured and saved; the box must still be up for all the
    // steps above.
    box.reject();
  });
  return shown;
}

// An update offer with the given release notes; empty notes give an offer without the notes' view.
Alert offer(const QString& news) {
  Alert alert{QStringLiteral("Update available: Oskavel 1.2"),
              QStringLiteral("You have 1.0. Install the update and relaunch now?"), offerButtons};
  alert.style = Alert::Style::question;
  alert.cancelButton = 1;
  alert.news = news;
  return alert;
}

// Two versions with one bullet each. The first bullet is long, so it has to wrap, yet the whole
// stays below the height at which the view starts to scroll.
const QString shortNotes = QStringLiteral(
    "1.1\n\u2022  Scrolling follows the chair more closely, and a long note wraps its lines "
    "behind its bullet\n\n1.2\n\u2022  The Activity window shows the week");

TEST(AlertRunner, ReleaseNotesShowUnderTheirTitleAndScrollWhenLong) {
  auto shown =
      showAndMeasure(offer(shortNotes), QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-notes.png"));
  ASSERT_TRUE(shown.found);
  // The view is 340 wide, and its text grows with the notes up to a height of 180. Short notes
  // stay below that, so their scroll range is 0.
  EXPECT_EQ(shown.news.width(), 340);
  EXPECT_LT(shown.newsText.height(), 180);
  EXPECT_EQ(shown.scrollRange, 0) << "short notes fit without scrolling";

  // Thirty lines are more than 180 pixels can show, so the text stops at exactly that height and
  // scrolls.
  QStringList many;
  for (int i = 1; i <= 30; ++i) {
    many << QStringLiteral("\u2022  Note number %1").arg(i);
  }
  shown = showAndMeasure(offer(many.join(QLatin1Char('\n'))),
                         QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-long-notes.png"));
  ASSERT_TRUE(shown.found);
  EXPECT_EQ(shown.newsText.height(), 180);
  EXPECT_GT(shown.scrollRange, 0) << "long notes scroll";

  EXPECT_FALSE(
      showAndMeasure(offer({}), QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-no-notes.png"))
          .found);
}

// However large the font, the notes' title sits above their text and the view
// above the buttons, lined up with the alert's text.
TEST(AlertRunner, ReleaseNotesAreLaidOutSoNothingOverlaps) {
  // Kept so that it can be put back at the end; the font belongs to the whole application and
  // would change the layout in later tests.
  const QFont normal = QApplication::font();
  for (double points : {normal.pointSizeF(), 16.0, 22.0}) {
    SCOPED_TRACE(points);
    QFont font = normal;
    // The usual size first, then two larger ones. The alert is built after setFont, so it is laid
    // out with the new size from the start.
    font.setPointSizeF(points);
    QApplication::setFont(font);
    const auto shown = showAndMeasure(offer(shortNotes),
                                      QStringLiteral(OSKAVEL_PNG_DIR "/update-offer-notes-%1pt.png")
                                          .arg(static_cast<int>(points)));
    // Without the view its rectangles would be empty, and the comparisons below would say nothing
    // about the layout.
    ASSERT_TRUE(shown.found);
    EXPECT_LE(shown.newsTitle.bottom(), shown.newsText.top()) << "the title over its notes";
    EXPECT_LE(shown.news.bottom(), shown.buttons.top()) << "the notes over the buttons";
    EXPECT_TRUE(shown.news.contains(shown.newsText));
    EXPECT_EQ(shown.news.left(), shown.textLeft) << "lined up with the text";
    EXPECT_LE(shown.textLeft + shown.textWidth, shown.boxWidth) << "the text is not cut off";
    EXPECT_LE(shown.news.right(), shown.boxWidth) << "the notes are not cut off";
    EXPECT_GE(shown.news.width(), shown.newsTitle.width());
  }
  QApplication::setFont(normal);
}

// Text at a reading width (no five-line column beside a short heading), the heading
// bold and not the window's title, texts from outside shown as written, and an
// accessory that starts where the text starts.
TEST(AlertRunner, TheTextReadsAtAReadingWidthUnderABoldHeading) {
  // The alert has no buttons of its own, and its text ends in a tag. With the format PlainText,
  // the tag is shown letter by letter.
  Alert result{QStringLiteral("Import Keys"),
               QStringLiteral("Keys for Office saved. They'll be checked the next time this "
                              "Oskavel is connected. <b>not bold</b>"),
               {}};
  auto shown = showAndMeasure(result);
  EXPECT_EQ(shown.title, QStringLiteral("Oskavel"));
  EXPECT_TRUE(shown.headingBold);
  EXPECT_EQ(shown.textFormat, Qt::PlainText);
  // Two lower limits: one that follows the font and a fixed 340, so a small font cannot make the
  // column narrow.
  EXPECT_GE(shown.textWidth, AlertBox::minimumTextWidth(QApplication::font()));
  EXPECT_GE(shown.textWidth, 340);

  // The test owns the field and the alert gets a bare pointer. During the run the field is placed
  // in the box, so it has to come back without a parent: a widget with a parent is deleted by it,
  // and the unique_ptr would then delete it a second time.
  auto field = std::make_unique<QLineEdit>(QStringLiteral("Office"));
  // A fixed width keeps the field from stretching over the row, so its left edge shows how it was
  // placed.
  field->setFixedSize(260, 24);
  Alert rename{QStringLiteral("Rename \u201COffice\u201D"),
               QStringLiteral("A name like \u201COffice\u201D or \u201CHome\u201D tells your "
                              "Oskavels apart."),
               {QStringLiteral("Save"), QStringLiteral("Cancel")}};
  rename.style = Alert::Style::question;
  rename.accessory = field.get();
  shown = showAndMeasure(rename);
  // Both positions start at -1, so without this check two missing widgets would count as lined up.
  EXPECT_GE(shown.textLeft, 0);
  EXPECT_EQ(shown.accessoryLeft, shown.textLeft);
  EXPECT_EQ(field->parent(), nullptr) << "handed back to the caller";
}

// What a hostile feed could put in an offer's title (markup, an image that never ends)
// and a server in its text shows as written, in both labels.
TEST(AlertRunner, TitleAndTextFromOutsideShowAsWrittenNeverAsMarkup) {
  const QString message =
      QStringLiteral("Update available: Oskavel <b>9</b><img src=\"/dev/zero\">");
  const QString informative = QStringLiteral("<a href=\"file:///etc\">Click</a> &amp; more");
  std::vector<std::pair<QString, Qt::TextFormat>> shown;
  runWith(Alert{message, informative, {}}, [&](QMessageBox& box) {
    // Goes through all labels instead of looking two up by name, so markup could not slip in
    // through some other label. Labels without text, such as one that shows a picture, are passed
    // over.
    for (auto* label : box.findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) {
        shown.emplace_back(label->text(), label->textFormat());
      }
    }
    // With no buttons named, the first button is the lone OK.
    box.buttons().front()->click();
  });
  // Exactly the heading and the text. Fewer would mean that one was not shown, more that something
  // else was.
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& [text, format] : shown) {
    EXPECT_TRUE(text == message || text == informative) << text.toStdString();
    EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
  }
}

// Each style has its own icon (blue for news and questions, amber for a warning, red
// for a failure), painted for the pixel ratio it is drawn at, so it is as sharp at 2x
// as the icon itself.
TEST(AlertRunner, EachStyleHasItsIconSharpAtEveryRatio) {
  struct Case {
    Alert::Style style;
    const char* name;
    // The icon's main colour, checked at one point inside the shape.
    QColor fill;
  };
  const Case cases[] = {
      {Alert::Style::informational, "information", QColor(0x35, 0x84, 0xe4)},
      {Alert::Style::question, "question", QColor(0x35, 0x84, 0xe4)},
      {Alert::Style::warning, "warning", QColor(0xf6, 0xd3, 0x2d)},
      {Alert::Style::critical, "error", QColor(0xe0, 0x1b, 0x24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Look& look : test::looks) {
      // Set before the alert is built, so box and icon are drawn in this look. The icon's colour
      // is expected to be the same in every look.
      QApplication::setPalette(look.palette());
      Alert alert{QStringLiteral("Could not forget this Oskavel"),
                  QStringLiteral("keys.json: Permission denied"),
                  {QStringLiteral("Forget"), QStringLiteral("Cancel")}};
      alert.style = c.style;
      runWith(alert, [&](QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        for (double ratio : {1.0, 2.0}) {
          // Rendered twice from the same label. A picture made for ratio 1 and stretched would
          // differ from the one painted at ratio 2.
          const QImage shown = iconOf(*label, ratio);
          // The same icon painted straight at that ratio.
          QImage painted(shown.size(), QImage::Format_ARGB32_Premultiplied);
          // Size, format and ratio match iconOf, since images of another size or format do not
          // compare as equal.
          painted.setDevicePixelRatio(ratio);
          painted.fill(Qt::transparent);
          {
            // The block ends the painter before the image is compared, so that all drawing is
            // finished.
            QPainter p(&painted);
            // Centred in the label's contents, where the label itself is expected to draw it.
            AlertIcons::icon(c.style).paint(&p, label->contentsRect(), Qt::AlignCenter);
          }
          EXPECT_EQ(shown, painted) << "drawn at ratio " << ratio;
          // Inside the shape, clear of its mark.
          const int side = std::min(label->contentsRect().width(), label->contentsRect().height());
          // A little left of the centre and well below it. For contents of 48 by 48 the centre is
          // (23, 23) and the offset (-9, 17), which gives (14, 40); at ratio 2 the pixel read is
          // (28, 80).
          const QPoint inside = label->contentsRect().center() + QPoint(-side / 5, side * 37 / 100);
          // rgb() leaves the alpha out, so this compares the colour alone.
          EXPECT_EQ(shown.pixelColor(inside * ratio).rgb(), c.fill.rgb());
        }
        // One pair of pictures for each style and look, named after both so that none overwrites
        // another.
        const QString file = QStringLiteral(OSKAVEL_PNG_DIR "/alert-%1-%2.png")
                                 .arg(QString::fromUtf8(c.name), QString::fromUtf8(look.name));
        EXPECT_TRUE(renderWidget(box, 1).save(file));
        EXPECT_TRUE(renderWidget(box, 2).save(
            QString(file).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"))));
        box.reject();
      });
    }
  }
  // Leaves the light palette for the tests that follow, whichever look came last.
  QApplication::setPalette(test::lightPalette());
}

}  // namespace
}  // namespace oskavel
