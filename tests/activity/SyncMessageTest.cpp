/*
 * Checks how sync messages turn into JSON and back. Encoding writes just the fields that are set,
 * and decoding yields either a whole message or nothing, so a caller never sees a half-read one.
 */
#include "activity/SyncMessage.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(SyncMessageTest, ABuiltMessageCarriesOnlyItsType) {
  EXPECT_EQ(SyncMessage("hello").encoded(), R"({"type":"hello"})");
  SyncMessage changed("changed");
  changed.seq = 7;
  EXPECT_EQ(changed.encoded(), R"({"type":"changed","seq":7})");
}

TEST(SyncMessageTest, ReadsEveryFieldOfThePhonesMessages) {
  // The unknown key "extra" is ignored, so a peer may send fields this side doesn't know.
  auto sync = SyncMessage::decode(
      R"({"type":"sync","deviceID":"d","token":"t","since":12,"stride":0.75,"extra":{}})");
  ASSERT_TRUE(sync);
  EXPECT_EQ(sync->type, "sync");
  EXPECT_EQ(sync->deviceID, "d");
  EXPECT_EQ(sync->token, "t");
  EXPECT_EQ(sync->since, 12);
  EXPECT_EQ(sync->stride, 0.75);
  EXPECT_FALSE(sync->code);

  // The code is text because a number would lose its leading zero; a null field reads the same as
  // an absent one.
  auto pair = SyncMessage::decode(R"({"type":"pair","code":"012345","device":null})");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->code, "012345");
  EXPECT_FALSE(pair->device);
}

// One field of the wrong kind rejects the whole message, even when the type is readable. The last
// case isn't valid UTF-8.
TEST(SyncMessageTest, UnreadableMessagesDecodeAsNothing) {
  const char* cases[] = {
      "{}",                                // no type
      R"({"type":3})",                     // type of the wrong kind
      R"({"type":"sync","since":"12"})",   // since as text
      R"({"type":"hello","paired":1})",    // number for a boolean
      R"({"type":"sync","sessions":{}})",  // sessions not a list
      R"(["type","hello"])",               // not an object
      "not json",
      "\xff\xfe",
  };
  for (const char* c : cases) {
    EXPECT_FALSE(SyncMessage::decode(c)) << c;
  }
}

TEST(SyncMessageTest, SessionsTravelWholeWithTheirMinutes) {
  SyncMessage reply("sessions");
  // Second 1000.5 falls in minute 16 (1000.5 / 60 is about 16.7). Halves and quarters are exact in
  // binary, so the decoded message can be compared for equality.
  ChairSession session{"id-1", "SER", Date{1000.5}, Date{1060.5}, {ChairMinute(16)}, "e", 3};
  session.minutes[0].meters = 1.25;
  reply.sessions = std::vector<ChairSession>{session};
  reply.seq = 3;
  reply.more = false;
  auto text = reply.encoded();
  ASSERT_TRUE(text);
  auto back = SyncMessage::decode(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, reply);
}

}  // namespace
}  // namespace oskavel
