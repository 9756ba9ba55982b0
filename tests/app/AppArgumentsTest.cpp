/*
 * Feeds whole argument lists to AppArguments::parse and checks the action, flags, addresses,
 * options and text that come back, without starting a process. It also checks request(), the words
 * a later launch hands to the Oskavel already running, and the two functions that turn an
 * environment value into a demo flag or a port. The tests are mostly tables of input and expected
 * result, and a failure prints the case's name or its input.
 */
#include "app/AppArguments.h"

#include <gtest/gtest.h>

#include "app/update/Updater.h"

namespace oskavel {
namespace {

using Action = AppArguments::Action;

// The expected form of the redirect. The cases pass the same address as plain text, so a change
// here needs the same change there.
const QString callback = QStringLiteral("oskavel://auth-callback?code=abc");

// Puts a program path in front of the words, as argv has it. line({}) is therefore a list of one
// entry, not an empty list.
QStringList line(std::initializer_list<const char*> words) {
  QStringList arguments{QStringLiteral("/usr/bin/oskavel")};
  for (const char* word : words) {
    arguments << QString::fromUtf8(word);
  }
  return arguments;
}

// Qt's own options must not be taken for addresses: -style uses up the next word and -reverse
// none, so "-style Fusion -reverse x" leaves just x.
TEST(AppArguments, RunsWithTheDemoFlagTheAddressesAndQtsOwnOptions) {
  const struct {
    const char* name;
    QStringList arguments;
    bool demo;
    QStringList addresses;
    QString platform;
  } cases[] = {
      {"nothing", line({}), false, {}, {}},
      {"demo", line({"--demo"}), true, {}, {}},
      {"a sign-in redirect", line({"oskavel://auth-callback?code=abc"}), false, {callback}, {}},
      {"demo and an address",
       line({"--demo", "oskavel://auth-callback?code=abc"}),
       true,
       {callback},
       {}},
      {"two addresses", line({"a", "b"}), false, {QStringLiteral("a"), QStringLiteral("b")}, {}},
      {"Qt's platform", line({"-platform", "offscreen"}), false, {}, QStringLiteral("offscreen")},
      {"Qt's style before an address",
       line({"-style", "Fusion", "-reverse", "x"}),
       false,
       {QStringLiteral("x")},
       {}},
  };
  for (const auto& c : cases) {
    const AppArguments parsed = AppArguments::parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::run) << c.name;
    EXPECT_EQ(parsed.demo, c.demo) << c.name;
    EXPECT_EQ(parsed.addresses, c.addresses) << c.name;
    // QString counts null and empty as equal, so {} matches a platform that was not given.
    EXPECT_EQ(parsed.platform, c.platform) << c.name;
  }
}

// Addresses are dropped and a joined value is split: "--style=Fusion x -reverse" becomes -style,
// Fusion, -reverse. With the address kept, the new copy would handle the same redirect a second
// time.
TEST(AppArguments, AnUpdatedCopyIsStartedWithTheOptionsButNoAddress) {
  const struct {
    const char* name;
    QStringList arguments;
    QStringList options;
  } cases[] = {
      {"nothing", line({}), {}},
      {"demo", line({"--demo"}), {QStringLiteral("--demo")}},
      {"demo, a sign-in redirect and Qt's platform",
       line({"--demo", "oskavel://auth-callback?code=abc", "-platform", "offscreen"}),
       {QStringLiteral("--demo"), QStringLiteral("-platform"), QStringLiteral("offscreen")}},
      {"login", line({"--login"}), {QStringLiteral("--login")}},
      {"Qt's style and a flag of Qt's",
       line({"--style=Fusion", "x", "-reverse"}),
       {QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-reverse")}},
  };
  for (const auto& c : cases) {
    const AppArguments parsed = AppArguments::parse(c.arguments);
    EXPECT_EQ(parsed.options, c.options) << c.name;
    // What it is started with reads as the same run, without the addresses.
    const AppArguments again = AppArguments::parse(QStringList{c.arguments.first()} + c.options);
    EXPECT_EQ(again.demo, parsed.demo) << c.name;
    EXPECT_EQ(again.login, parsed.login) << c.name;
    EXPECT_EQ(again.platform, parsed.platform) << c.name;
    EXPECT_TRUE(again.addresses.isEmpty()) << c.name;
  }
}

// Addresses go over as they are; without one the request is the single word show-menu, and --demo
// is left behind.
TEST(AppArguments, ALaterLaunchHandsOverItsAddressesOrAsksForTheMenu) {
  EXPECT_EQ(AppArguments::parse(line({"--demo"})).request(),
            QStringList{QStringLiteral("show-menu")});
  EXPECT_EQ(AppArguments::parse(line({"oskavel://auth-callback?code=abc"})).request(),
            QStringList{callback});
}

TEST(AppArguments, TheAutostartEntrysLaunchCountsAsALogin) {
  const AppArguments login = AppArguments::parse(line({"--login"}));
  EXPECT_EQ(login.action, Action::run);
  EXPECT_TRUE(login.login);
  EXPECT_FALSE(AppArguments::parse(line({})).login);
  // With Oskavel already running it asks for nothing there, not even the menu.
  EXPECT_EQ(login.request(), QStringList{QStringLiteral("--login")});
  // An address wins over --login, which is then not handed over.
  EXPECT_EQ(AppArguments::parse(line({"--login", "oskavel://auth-callback?code=abc"})).request(),
            QStringList{callback});
}

TEST(AppArguments, VersionAndHelpAnswerWithoutRunning) {
  for (const char* flag : {"--version", "-v"}) {
    const AppArguments parsed = AppArguments::parse(line({flag}));
    EXPECT_EQ(parsed.action, Action::showVersion) << flag;
    EXPECT_EQ(parsed.text, QStringLiteral("Oskavel ") + Updater::currentVersion()) << flag;
  }
  for (const char* flag : {"--help", "-h"}) {
    // The --demo after the flag shows that help is answered even beside an option of a normal run.
    const AppArguments parsed = AppArguments::parse(line({flag, "--demo"}));
    EXPECT_EQ(parsed.action, Action::showHelp) << flag;
    EXPECT_TRUE(parsed.text.startsWith(QStringLiteral("Usage: oskavel [options] [address...]")))
        << parsed.text.toStdString();
    for (const char* shown : {"--demo", "--login", "--version", "--help", "address"}) {
      EXPECT_TRUE(parsed.text.contains(QLatin1String(shown))) << shown;
    }
    // The bare word is looked for, so no description in the help text may use it either.
    EXPECT_FALSE(parsed.text.contains(QLatin1String("platform"))) << "Qt's options stay hidden";
  }
}

// --demonstrate begins with --demo and still fails, so option names are not matched by their
// beginning. A good option in front does not save the run: with --demo --verbose the action is
// fail.
TEST(AppArguments, AnUnknownOrIncompleteOptionFails) {
  const struct {
    QStringList arguments;
    const char* text;
  } cases[] = {
      {line({"--demonstrate"}), "oskavel: Unknown option 'demonstrate'."},
      {line({"--demo", "--verbose"}), "oskavel: Unknown option 'verbose'."},
      {line({"-platform"}), "oskavel: Missing value after '-platform'."},
  };
  for (const auto& c : cases) {
    const AppArguments parsed = AppArguments::parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::fail) << c.text;
    EXPECT_EQ(parsed.text.toStdString(), c.text);
  }
}

// Null stands for a variable that is not set. The value is not read as a number: yes turns the
// demo on just as 1 does.
TEST(AppArguments, TheEnvironmentAsksForDemoUnlessEmptyOrZero) {
  const struct {
    const char* value;
    bool demo;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(AppArguments::demoFromEnvironment(c.value), c.demo)
        << (c.value ? c.value : "(unset)");
  }
}

// The second argument is the usual port. A value counts if it is digits from end to end and lies
// in 1 to 65535. The range has to be checked before narrowing to uint16_t, where 65536 would
// become 0. A space on either side, a sign or a hex prefix gives 8765.
TEST(AppArguments, APortOverrideIsADecimalPortOrElseTheUsualOne) {
  const struct {
    const char* value;
    uint16_t port;
  } cases[] = {{nullptr, 8765}, {"", 8765},       {"0", 8765},     {"20001", 20001},
               {"1", 1},        {"65535", 65535}, {"65536", 8765}, {"-1", 8765},
               {" 80", 8765},   {"80 ", 8765},    {"0x50", 8765},  {"http", 8765}};
  for (const auto& c : cases) {
    EXPECT_EQ(AppArguments::portFromEnvironment(c.value, 8765), c.port)
        << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace oskavel
