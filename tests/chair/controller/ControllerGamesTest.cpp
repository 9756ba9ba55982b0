// A game on the controller's bridge: a real WebSocket client takes the chair over.
#include <QCoreApplication>
#include <QUrl>
#include <QWebSocket>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ControllerRig.h"

namespace oskavel {
namespace {

using Kind = OskavelController::Status::Kind;

TEST(ControllerGames, APlayingGameGetsTheAxesAndTheKeysInsteadOfTheDesktop) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.engine.setMode(Mode::wasd);
  rig.start();
  auto ready = [&] {
    bool ok = false;
    rig.controller->withEngine([&](Engine& e) { ok = !e.isRecentering() && !e.isMuted(); });
    return ok && rig.statusIs(Kind::running);
  };
  ASSERT_TRUE(rig.waitUntil(ready));

  QWebSocket game;
  std::vector<nlohmann::json> frames;
  QObject::connect(&game, &QWebSocket::textMessageReceived, [&](const QString& text) {
    frames.push_back(nlohmann::json::parse(text.toStdString(), nullptr, false));
  });
  game.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(rig.controller->gameBridgePort())));
  int changes = rig.changes;
  // The bridge's count changes first and reaches onChange after, on the bridge's thread.
  ASSERT_TRUE(rig.waitUntil([&] {
    QCoreApplication::processEvents();
    return rig.controller->gamesPlaying() == 1 && rig.changes > changes;
  })) << "the bridge's count change reaches onChange";
  EXPECT_EQ(rig.controller->gameClients(), 1);

  rig.leanTo({20, 0, 0, 20, 0, 0, 0});
  ASSERT_TRUE(rig.waitUntil([&] {
    QCoreApplication::processEvents();
    return !frames.empty() && frames.back().is_object() &&
           frames.back().value("wasd", nlohmann::json()) == nlohmann::json::array({"w"});
  }));
  const auto& frame = frames.back();
  EXPECT_EQ(frame["type"], "axes");
  EXPECT_EQ(frame["connected"], true);
  EXPECT_GT(frame["axes"]["pitch"].get<double>(), 0);
  EXPECT_EQ(rig.sink->keyCalls(GameKey::w, true), 0);  // the desktop got nothing

  // Paused, the game leaves the chair to the desktop.
  game.sendTextMessage(QStringLiteral(R"({"cmd":"pause"})"));
  ASSERT_TRUE(rig.waitUntil([&] {
    QCoreApplication::processEvents();
    return rig.controller->gamesPlaying() == 0;
  }));
  EXPECT_TRUE(rig.waitUntil([&] { return rig.sink->keyCalls(GameKey::w, true) == 1; }));

  // A game's recenter takes a new neutral pose, which first lifts what is held.
  game.sendTextMessage(QStringLiteral(R"({"cmd":"recenter"})"));
  EXPECT_TRUE(rig.waitUntil([&] {
    QCoreApplication::processEvents();
    return rig.sink->keyCalls(GameKey::w, false) == 1;
  }));
  game.close();
}

}  // namespace
}  // namespace oskavel
