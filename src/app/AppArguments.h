#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace oskavel {

// The command line: "--demo", "--login", "--help", "--version", and the addresses (such as the
// browser's "oskavel://auth-callback..." redirect) a launch hands to the running
// Oskavel. Qt's own options ("-platform", "-style"...) are accepted and left to Qt.
struct AppArguments {
  enum class Action {
    run,          // start, or hand `request` to the running instance
    showVersion,  // print `text` to standard output and exit with 0
    showHelp,     // print `text` to standard output and exit with 0
    fail,         // print `text` to standard error and exit with 1
  };

  Action action = Action::run;
  bool demo = false;
  // Started by the desktop's autostart entry: the launch counts as one at login.
  bool login = false;
  // The positional arguments, in order.
  QStringList addresses;
  // Qt's "-platform" value, when given.
  QString platform;
  // The options as given (Qt's too), without the addresses: what the updated copy is
  // started with, so a relaunch keeps "--demo" and the rest but opens no address twice.
  QStringList options;
  QString text;

  // `arguments` as main() gets them, the program first.
  static AppArguments parse(const QStringList& arguments);

  // What a later launch hands to the running instance: the addresses; without any,
  // a login launch's loginRequest (which changes nothing there) or else a request to
  // show the menu.
  QStringList request() const;
  static constexpr const char* loginRequest = "--login";

  // VARNEL_DEMO asks for demo mode when set to neither empty nor "0".
  static bool demoFromEnvironment(const char* value);

  // OSKAVEL_GAME_BRIDGE_PORT and OSKAVEL_CHAIR_UDP_PORT move the game bridge and the
  // chair's Wi-Fi listener off their usual ports, so that a second copy (a test's) can
  // run beside the user's: a decimal port from 1 to 65535; unset or anything else
  // keeps `usual`.
  static uint16_t portFromEnvironment(const char* value, uint16_t usual);
  static constexpr const char* gameBridgePortVariable = "OSKAVEL_GAME_BRIDGE_PORT";
  static constexpr const char* chairUdpPortVariable = "OSKAVEL_CHAIR_UDP_PORT";
};

}  // namespace oskavel
