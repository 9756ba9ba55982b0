#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Axis.h"

namespace oskavel {

class GameBridgeServer;

// Lets games on this machine read the chair: a WebSocket server on loopback that
// sends every game the engine's axes about 60 times a second and takes the
// commands "recenter", "pause" and "resume". The sockets live on the bridge's own
// thread ("oskavel.gamebridge"); only the two counts are shared with other threads.
//
// A game is a native program: handshakes that carry a web origin other than a
// loopback one are refused, so that a web page in the user's browser cannot read
// the posture or take the chair from the desktop.
class GameBridge {
 public:
  static constexpr uint16_t port = 8765;
  static constexpr int maxGames = 16;
  static constexpr uint64_t maxMessageBytes = 64 * 1024;
  // A game that lets more than this pile up unsent misses frames until it catches up;
  // one that lets twice as much pile up (answers to its pings too) is dropped.
  static constexpr int64_t maxUnsentBytes = 1 << 20;
  // Connections still in their WebSocket handshake; a newcomer beyond them replaces the
  // oldest. Each has this long to finish.
  static constexpr int maxHandshakes = 32;
  static constexpr int handshakeTimeoutMs = 10000;

  // `listenPort` 0 takes any free port (see `listeningPort`).
  explicit GameBridge(uint16_t listenPort = port);
  // Drops every game and ends the thread; no callback runs after it returns.
  ~GameBridge();
  GameBridge(const GameBridge&) = delete;
  GameBridge& operator=(const GameBridge&) = delete;

  // Starts listening (once per run; there is no restart). Returns when the
  // listener is up or has failed; a failure is logged and leaves the bridge silent.
  void start();
  // Schedules the teardown on the bridge's thread and returns at once: every game
  // is dropped and both counts go to 0.
  void stop();

  // Connected games, and those of them not paused; safe from any thread.
  int clientCount() const;
  int playingCount() const;
  // The port listened on; 0 before `start` or when listening failed.
  uint16_t listeningPort() const;

  // Sends the frame to every game, paused ones included, as one text message.
  // Does nothing, not even scheduling, while no game is connected.
  void broadcast(std::string frame);

  // One axes frame, written compactly; nothing when a number cannot be written
  // as JSON. `wasd` is given only in WASD mode.
  static std::optional<std::string> payload(double t, bool connected, bool muted, bool recentering,
                                            const std::map<Axis, double>& axes,
                                            const std::map<Axis, double>& raw,
                                            const std::optional<std::vector<std::string>>& wasd);

  // Both run on the bridge's thread; set them before `start`.
  std::function<void()> onRecenter;
  std::function<void(int)> onClientsChanged;

 private:
  friend class GameBridgeServer;
  // Called on the bridge's thread with the new counts; reports a change.
  void setCount(int count, int playing);

  struct Shared;
  std::unique_ptr<Shared> shared_;
  uint16_t listenPort_;
};

}  // namespace oskavel
