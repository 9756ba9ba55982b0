/*
 * Turns the command line and a few environment values into plain data, without printing or exiting
 * itself. parse() returns an action, with a text when the launch should only print something, and
 * otherwise the demo and login flags, the addresses and the options for a relaunch. request() then
 * reduces that result to what a running instance is sent. The environment helpers take the raw
 * value, null when unset, so they need no environment of their own.
 */
#include "app/AppArguments.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <charconv>
#include <string_view>

#include "app/update/Updater.h"

namespace oskavel {

namespace {

// Qt's own command-line options, which QApplication takes from the same command line:
// known here so they are no error, and hidden from the help.
struct QtOption {
  const char* name;
  // Has to agree with how Qt reads the option: if this were false for "style", the "fusion" in
  // "-style fusion" would be taken for an address.
  bool takesValue;
};
// Names stand without dashes, since the parser adds them itself and the relaunch options put one
// in front.
constexpr QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"display", true},
    {"geometry", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"name", true},
    {"title", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

}  // namespace

AppArguments AppArguments::parse(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-platform" as Qt spells it; "-h" and "-v" still name --help and --version.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(
      QStringLiteral("Turns a balance chair into an input device and activity tracker."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows these options and exits."));
  const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Shows the version and exits."));
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Plays a demo instead of reading a chair."));
  const QCommandLineOption login(
      QStringLiteral("login"),
      QStringLiteral("Counts this start as one at login (the autostart entry passes it)."));
  parser.addOption(help);
  parser.addOption(versionOption);
  parser.addOption(demo);
  parser.addOption(login);
  for (const QtOption& qt : qtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name), QString());
    if (qt.takesValue) {
      option.setValueName(QStringLiteral("value"));
    }
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument(
      QStringLiteral("address"),
      QStringLiteral("An oskavel: address to open, handed to the running Oskavel."),
      QStringLiteral("[address...]"));

  AppArguments result;
  const QString program =
      arguments.isEmpty() ? QStringLiteral("oskavel") : QFileInfo(arguments.first()).fileName();
  // parse() reports a bad option by returning false, where process() would exit. Errors come
  // first, so an unknown option fails even beside --help, and --version wins over --help.
  if (!parser.parse(arguments)) {
    result.action = Action::fail;
    result.text = program + QStringLiteral(": ") + parser.errorText();
    return result;
  }
  if (parser.isSet(versionOption)) {
    result.action = Action::showVersion;
    result.text = QStringLiteral("Oskavel ") + Updater::currentVersion();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = Action::showHelp;
    // Without an application object Qt cannot know the program's name.
    result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    return result;
  }
  result.demo = parser.isSet(demo);
  result.login = parser.isSet(login);
  result.addresses = parser.positionalArguments();
  // Empty when the option is absent; when it is repeated, the last value counts.
  result.platform = parser.value(QStringLiteral("platform"));
  // Rebuilt from the parsed result rather than copied, so "-demo" comes out as "--demo" and the
  // addresses stay out.
  for (const QCommandLineOption* option : {&demo, &login}) {
    if (parser.isSet(*option)) {
      result.options << QStringLiteral("--") + option->names().first();
    }
  }
  for (const QtOption& qt : qtOptions) {
    const QString name = QString::fromLatin1(qt.name);
    if (!qt.takesValue && parser.isSet(name)) {
      result.options << QLatin1Char('-') + name;
    }
    // Name and value become two entries, so "-style=fusion" turns into "-style" and "fusion". A
    // repeated option keeps all its values, in order.
    if (qt.takesValue) {
      for (const QString& value : parser.values(name)) {
        result.options << QLatin1Char('-') + name << value;
      }
    }
  }
  return result;
}

// The list is never empty: addresses win over the login flag, and a plain launch asks for the
// menu.
QStringList AppArguments::request() const {
  if (!addresses.isEmpty()) {
    return addresses;
  }
  return {login ? QString::fromLatin1(loginRequest) : QStringLiteral("show-menu")};
}

bool AppArguments::demoFromEnvironment(const char* value) {
  // Any other text turns the demo on, even "false".
  return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

uint16_t AppArguments::portFromEnvironment(const char* value, uint16_t usual) {
  if (value == nullptr) {
    return usual;
  }
  const std::string_view text(value);
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The whole text must be a number: "8080" passes, while "80x" stops before the end and "-1" or
  // an empty text does not parse. The range check comes before the cast, which would turn 70000
  // into 4464.
  if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535) {
    return usual;
  }
  return static_cast<uint16_t>(port);
}

}  // namespace oskavel
