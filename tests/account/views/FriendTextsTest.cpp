// The texts and rules of the friends section and the sheet that need no window: the
// ranking's lines, the waiting line, the badge, and what enables "Add Friend", "Save"
// and the sheet's buttons.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QImage>
#include <algorithm>

#include "account/views/AccountBox.h"
#include "account/views/AddFriendRow.h"
#include "account/views/Avatar.h"
#include "account/views/EmailSignInView.h"
#include "account/views/FriendRanking.h"
#include "account/views/FriendRequests.h"
#include "account/views/TextRules.h"

namespace oskavel {
namespace {

using namespace Qt::Literals::StringLiterals;

// The name and id are fixed, so the lines under test depend on the three arguments alone.
// std::nullopt stands for a figure that isn't shared, which is not the same as a shared 0.
FriendWeek entry(std::optional<int64_t> steps, std::optional<int64_t> activeMinutes,
                 bool isMe = false) {
  FriendWeek week;
  week.userId = "u";
  week.displayName = "Noor";
  week.isMe = isMe;
  week.steps = steps;
  week.activeMinutes = activeMinutes;
  return week;
}

TEST(FriendTexts, RankingLinesReadAsTheyShould) {
  struct Case {
    const char* what;
    FriendWeek week;
    QString steps;
    QString minutes;
    QString name;
  };
  // Missing steps read as private, while zero and below read as none yet; in both cases the
  // minutes line stays empty. Minutes are split into hours from 60 on: 95 gives 1 h 35 min, and
  // 120 keeps its "0 min".
  const Case cases[] = {
      {"private, nothing shared",
       entry(std::nullopt, std::nullopt),
       u"Activity private"_s,
       {},
       u"Noor"_s},
      {"no steps yet", entry(0, 0), u"No steps yet"_s, {}, u"Noor"_s},
      {"negative steps", entry(-4, -1), u"No steps yet"_s, {}, u"Noor"_s},
      {"one step, one minute", entry(1, 1), u"1 step"_s, u"1 min moving"_s, u"Noor"_s},
      {"grouped", entry(12345, 95), u"12,345 steps"_s, u"1 h 35 min moving"_s, u"Noor"_s},
      {"the user's own line", entry(2, 120, true), u"2 steps"_s, u"2 h 0 min moving"_s,
       u"Noor (you)"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FriendRanking::stepsText(c.week), c.steps);
    EXPECT_EQ(FriendRanking::minutesText(c.week), c.minutes);
    EXPECT_EQ(FriendRanking::nameText(c.week), c.name);
  }
}

TEST(FriendTexts, WaitingLineCountsTheUsersOwnRequests) {
  EXPECT_EQ(FriendRequests::waitingText(0), QString());
  EXPECT_EQ(FriendRequests::waitingText(1), u"1 request is waiting for an answer."_s);
  EXPECT_EQ(FriendRequests::waitingText(3), u"3 requests are waiting for an answer."_s);
}

TEST(FriendTexts, BadgeTakesTheFirstCharacterUpperCasedAndTheHueRoundTheWheel) {
  EXPECT_EQ(Avatar::initial(u"\u00E9lodie"_s), u"\u00C9"_s);
  // The letter and its accent are two code points but one character, so both must be taken; the
  // first code point alone would lose the accent.
  EXPECT_EQ(Avatar::initial(u"e\u0301lodie"_s), u"E\u0301"_s) << "an accent typed apart";
  EXPECT_EQ(Avatar::initial(u"\U0001F600 Sam"_s), u"\U0001F600"_s);
  EXPECT_EQ(Avatar::initial(QString()), QString());
  // Hues wrap at 360, negative ones included: -90 + 360 = 270.
  EXPECT_EQ(Avatar::color(0), Avatar::color(360));
  EXPECT_EQ(Avatar::color(-90), Avatar::color(270));
  const QColor red = Avatar::color(0);
  EXPECT_NEAR(red.hsvHueF(), 0.0, 1e-3);
  EXPECT_NEAR(red.hsvSaturationF(), 0.55, 1e-3);
  EXPECT_NEAR(red.valueF(), 0.85, 1e-3);
  EXPECT_EQ(red.alpha(), 255);
}

TEST(FriendTexts, TheBadgesLetterReadsOnEveryHue) {
  // These 360 whole degrees cover the wheel, as hues repeat after 359. The letter's colour depends
  // on the hue: white on blue, dark on yellow.
  for (int hue = 0; hue < 360; ++hue) {
    EXPECT_GE(Avatar::contrast(Avatar::letterColor(hue), Avatar::color(hue)), 4.5) << hue;
  }
  EXPECT_EQ(Avatar::letterColor(240), QColor(Qt::white)) << "blue";
  EXPECT_LT(Avatar::letterColor(60).lightnessF(), 0.2) << "yellow";

  // As painted: the letter on yellow is the dark one.
  Avatar badge(u"Wanda"_s, 60);
  // Twice the badge's size at a pixel ratio of 2, so the badge fills the picture and is drawn in
  // finer detail.
  QImage picture(badge.size() * 2, QImage::Format_ARGB32);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  badge.render(&picture);
  int darkest = 255;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      // The untouched background is transparent black, with a grey value of 0, and would pass as
      // the darkest pixel; only opaque ones count. The yellow itself has a grey of about 198, so a
      // value below 80 must come from the letter.
      if (pixel.alpha() == 255) {
        darkest = std::min(darkest, qGray(pixel.rgb()));
      }
    }
  }
  EXPECT_LT(darkest, 80);
}

TEST(FriendTexts, AddFriendWaitsForSixCharactersBlanksAside) {
  EXPECT_FALSE(AddFriendRow::longEnough(u"ABCDE"_s));
  EXPECT_TRUE(AddFriendRow::longEnough(u"  AB12CD\t"_s));
  EXPECT_FALSE(AddFriendRow::longEnough(u"  AB1  "_s));
  // The line break sits inside the text and counts as a character, which brings the five letters
  // to six.
  EXPECT_TRUE(AddFriendRow::longEnough(u"AB\nCDE"_s)) << "a line break is not trimmed";
}

TEST(FriendTexts, SaveWaitsForANewNameThatIsNotBlank) {
  const QString ada = u"Ada"_s;
  EXPECT_FALSE(AccountBox::canSave(u" \t "_s, nullptr));
  EXPECT_TRUE(AccountBox::canSave(u"Ada"_s, nullptr)) << "no profile loaded";
  EXPECT_FALSE(AccountBox::canSave(u"Ada"_s, &ada));
  // Names are compared exactly as typed, so a trailing blank makes a new name.
  EXPECT_TRUE(AccountBox::canSave(u"Ada "_s, &ada)) << "the same name with a trailing space";
}

TEST(FriendTexts, TypedTextIsMeasuredAsTheReaderSeesIt) {
  // Only spaces and tabs go. The line break stops the trimming at the end, so the space before it
  // stays too.
  EXPECT_EQ(TextRules::trimBlanks(u" \tab \n"_s), u"ab \n"_s);
  // Four code points make two characters here: two for the flag, and a letter with its accent.
  EXPECT_EQ(TextRules::graphemes(u"\U0001F1E8\U0001F1ED"
                                 u"e\u0301"_s),
            2)
      << "a flag, an é";
  EXPECT_EQ(TextRules::digits(u"1 2-3 4a5 6"_s), 6);
  EXPECT_EQ(TextRules::digits(u"12345a"_s), 5);
  EXPECT_EQ(TextRules::digits(u"\u0661\u0662"_s), 2) << "Arabic-Indic digits count";
}

TEST(FriendTexts, SheetAcceptsAnyAddressWithAnAtSignAndAFullStop) {
  EXPECT_TRUE(EmailSignInView::validEmail(u"a@b.c"_s));
  EXPECT_TRUE(EmailSignInView::validEmail(u".@"_s)) << "anywhere, in any order";
  EXPECT_FALSE(EmailSignInView::validEmail(u"ada@example"_s));
  EXPECT_FALSE(EmailSignInView::validEmail(u"ada.example.org"_s));
  // Unlike trimBlanks, this also removes line breaks at the ends.
  EXPECT_EQ(EmailSignInView::normalisedEmail(u" \n Ada@Example.ORG \t"_s), u"ada@example.org"_s);
}

}  // namespace
}  // namespace oskavel
