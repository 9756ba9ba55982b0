/*
 * Checks that lines written through Log come out as Qt log messages under the category of their
 * service, and that Qt's filter rules then decide which of them are shown. A message handler
 * collects what passes the filter into a list that the tests compare. The handler, the log sink
 * and the rules are all process-wide, so the fixture sets them up before each test and takes them
 * back afterwards.
 */
#include "platform/LogCategories.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <string>
#include <tuple>
#include <vector>

namespace oskavel {
namespace {

using Message = std::tuple<std::string, QtMsgType, std::string>;  // category, type, text

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a
// reference to the fixture.
std::vector<Message> messages;
void keep(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // The context may come without a category, and building a std::string from a null pointer is not
  // allowed.
  messages.emplace_back(context.category ? context.category : "", type, text.toStdString());
}

// The lines of the core and of the Qt parts as the message handler gets them, under
// the rules a user would put in QT_LOGGING_RULES.
class LogCategoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages.clear();
    // The handler that was there before is kept so that TearDown can put it back.
    previous_ = qInstallMessageHandler(keep);
    LogCategories::routeCoreLog();
  }
  void TearDown() override {
    qInstallMessageHandler(previous_);
    Log::setSink(nullptr);
    QLoggingCategory::setFilterRules(QString());
  }

 private:
  QtMessageHandler previous_ = nullptr;
};

TEST_F(LogCategoriesTest, CoreLinesReachTheirServicesCategory) {
  Log::warning(LogService::activity, "Oskavel could not save sessions.json: full");
  Log::write(LogService::app, LogLevel::info, "status item shown");
  EXPECT_EQ(messages, (std::vector<Message>{{"oskavel.activity", QtWarningMsg,
                                             "Oskavel could not save sessions.json: full"},
                                            {"oskavel.app", QtInfoMsg, "status item shown"}}));
}

TEST_F(LogCategoriesTest, RulesSwitchAServiceOffAndItsDebugLinesOn) {
  // Each case sends the same four lines and lists the categories that get through, in the order
  // they were sent. Without rules the chair's debug line is held back, which leaves three; the
  // last rule lets it through as the fourth.
  struct Case {
    const char* rules;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"", {"oskavel.sync", "oskavel.gamebridge", "oskavel.usage"}},
      {"oskavel.sync.warning=false", {"oskavel.gamebridge", "oskavel.usage"}},
      {"oskavel.*=false", {}},
      {"oskavel.chair.debug=true",
       {"oskavel.sync", "oskavel.gamebridge", "oskavel.usage", "oskavel.chair"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
    // Cleared for each case, or the lines of the case before would be counted again.
    messages.clear();
    qCWarning(oskavelSync) << "Oskavel sync failed: gone";
    qCWarning(oskavelGameBridge) << "Oskavel game bridge failed: gone";
    Log::warning(LogService::usage, "Oskavel could not save usage.json: full");
    Log::write(LogService::chair, LogLevel::debug, "Chair link up: /dev/ttyACM0");
    std::vector<std::string> shown;
    for (const auto& message : messages) {
      shown.push_back(std::get<0>(message));
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(LogCategoriesTest, EveryServiceHasACategoryOfItsName) {
  for (LogService service :
       {LogService::activity, LogService::app, LogService::chair, LogService::gamebridge,
        LogService::input, LogService::sync, LogService::usage}) {
    // Compares the text, not the pointers, as the two names come from different places.
    EXPECT_STREQ(LogCategories::of(service).categoryName(), Log::categoryName(service));
    EXPECT_FALSE(LogCategories::of(service).isDebugEnabled()) << "debug is off by default";
    EXPECT_TRUE(LogCategories::of(service).isInfoEnabled());
  }
}

}  // namespace
}  // namespace oskavel
