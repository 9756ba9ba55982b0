#include <gtest/gtest.h>

#include <thread>

#include "support/engine/RecordingSink.h"

namespace oskavel::test {
namespace {

TEST(RecordingSinkTest, RecordsEveryCallInOrderWithItsArguments) {
  RecordingSink sink;
  sink.setScreenBounds({-100, 0, 99, 50});
  sink.setCursor({1, 2});
  EXPECT_EQ(sink.screenBounds(), (ScreenBounds{-100, 0, 99, 50}));
  EXPECT_EQ(sink.cursor(), (Point{1, 2}));
  sink.move(5, 6, 4, 4, Button::right);
  sink.button(Button::left, true);
  sink.scroll(-3, 2, Modifiers::cmd());
  sink.zoomKey(ZoomKey::zoomOut);
  sink.key(GameKey::space, false);
  sink.rotate(-1.5, GesturePhase::changed);
  std::vector<SinkCall> expected{ScreenBoundsCall{},
                                 CursorCall{},
                                 MoveCall{5, 6, 4, 4, Button::right},
                                 ButtonCall{Button::left, true},
                                 ScrollCall{-3, 2, Modifiers::cmd()},
                                 ZoomKeyCall{ZoomKey::zoomOut},
                                 KeyCall{GameKey::space, false},
                                 RotateCall{-1.5, GesturePhase::changed}};
  EXPECT_EQ(sink.calls(), expected);
  // The first two entries are the bounds and cursor queries, which do not count as output.
  EXPECT_EQ(sink.outputCalls(), std::vector<SinkCall>(expected.begin() + 2, expected.end()));
  EXPECT_EQ(sink.callsOf<KeyCall>(), (std::vector<KeyCall>{{GameKey::space, false}}));
  EXPECT_EQ(sink.keyCalls(GameKey::space, false), 1);
  EXPECT_EQ(sink.keyCalls(GameKey::space, true), 0);
  // This read adds a call of its own, so it has to come after the comparison with the full list.
  EXPECT_EQ(sink.cursor(), (Point{5, 6})) << "a move leaves the pointer where it went";
  EXPECT_EQ(describe(expected[4]), "scroll(-3, 2, [cmd])");
  EXPECT_EQ(describe(expected[6]), "key(space, up)");
  sink.clear();
  EXPECT_EQ(sink.size(), 0u);
}

TEST(RecordingSinkTest, CursorCanStayPut) {
  RecordingSink sink;
  sink.setCursor({7, 7});
  sink.setMoveUpdatesCursor(false);
  // The move is recorded as usual, but the pointer keeps the position it was given.
  sink.move(1, 1, -6, -6, std::nullopt);
  EXPECT_EQ(sink.cursor(), (Point{7, 7}));
}

TEST(RecordingSinkTest, WaitsForCallsFromAnotherThread) {
  RecordingSink sink;
  std::thread producer([&] {
    for (int i = 0; i < 3; ++i) {
      sink.key(GameKey::w, i % 2 == 0);
    }
  });
  // A failed expectation does not leave the test, so the thread is still joined below.
  EXPECT_TRUE(sink.waitUntil([](const auto& calls) { return calls.size() == 3; },
                             std::chrono::seconds(10)));
  producer.join();
  // With the producer finished there are three calls and no fourth can come, so the wait ends by
  // its timeout and returns false.
  EXPECT_FALSE(sink.waitUntil([](const auto& calls) { return calls.size() == 4; },
                              std::chrono::milliseconds(1)));
}

}  // namespace
}  // namespace oskavel::test
