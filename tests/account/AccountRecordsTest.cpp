/*
 * Checks how account records turn into JSON and back, and how the saved session lives in the
 * Keychain. Decoding is strict about required keys and their types, while optional values may be
 * missing or null and are left out when written. The Keychain tests put an in-memory store beneath
 * AccountKeychain and look at both, so they cover the stored item as well as what load() returns.
 */
#include <gtest/gtest.h>

#include "account/AccountError.h"
#include "account/AccountKeychain.h"
#include "account/AccountProfile.h"
#include "account/AuthSession.h"
#include "account/FriendRequest.h"
#include "account/FriendWeek.h"
#include "support/platform/MemoryKeychain.h"

namespace oskavel {
namespace {

using nlohmann::json;

// The half second in the expiry is exact in a double, so a round trip that loses fractions would
// show up in the comparisons.
AuthSession sampleSession(std::optional<std::string> email = "ada@example.org") {
  return AuthSession{"access-1", "refresh-1", AuthSession::fromReferenceSeconds(788918400.5),
                     "9b2f3c1e-0000-4000-8000-000000000001", std::move(email)};
}

TEST(AuthSession, ExpiryIsStoredAsSecondsSince2001) {
  const json coded = sampleSession();
  EXPECT_DOUBLE_EQ(coded["expiresAt"].get<double>(), 788918400.5);
  // 788918400 s after 2001-01-01 is 2026-01-01 00:00:00 UTC, 1767225600 s after 1970.
  EXPECT_DOUBLE_EQ(sampleSession().expiresAt.time_since_epoch().count(), 1767225600.5);
}

TEST(AuthSession, SessionWithoutEmailLeavesTheKeyOutAndReadsBackAsNone) {
  const json coded = sampleSession(std::nullopt);
  // The key is left out altogether, not written as null.
  EXPECT_FALSE(coded.contains("email"));
  EXPECT_EQ(coded.get<AuthSession>(), sampleSession(std::nullopt));
  EXPECT_EQ(json(sampleSession()).get<AuthSession>(), sampleSession());
}

TEST(AuthSession, ReadsASessionStoredByEarlierVersions) {
  // The expiry is a whole number here and there is no email key; both must still decode, or users
  // with such an item would be signed out.
  const auto stored =
      json::parse(R"({"accessToken":"a","refreshToken":"r","expiresAt":788918400,"userId":"u"})");
  const auto session = stored.get<AuthSession>();
  EXPECT_EQ(session.accessToken, "a");
  EXPECT_EQ(AuthSession::referenceSeconds(session.expiresAt), 788918400.0);
  EXPECT_EQ(session.email, std::nullopt);
}

struct BadRecord {
  const char* name;
  const char* json;
};

TEST(AccountRecords, RowsWithAMissingOrMistypedRequiredKeyFailToDecode) {
  // Left to itself, nlohmann::json converts 3.5 to the integer 3 without complaint, so the decoder
  // has to check the types on its own.
  const BadRecord profiles[] = {
      {"no share_activity", R"({"id":"u","display_name":"A","hue":3,"friend_code":"C"})"},
      {"hue as text",
       R"({"id":"u","display_name":"A","hue":"3","friend_code":"C","share_activity":true})"},
      {"hue fractional",
       R"({"id":"u","display_name":"A","hue":3.5,"friend_code":"C","share_activity":true})"},
      {"sharing as number",
       R"({"id":"u","display_name":"A","hue":3,"friend_code":"C","share_activity":1})"},
  };
  for (const auto& c : profiles) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(json::parse(c.json).get<AccountProfile>());
  }
  EXPECT_ANY_THROW(
      json::parse(R"({"user_id":"u","display_name":"A","hue":true})").get<FriendRequest>());
  EXPECT_ANY_THROW(json::parse(R"({"user_id":"u","hue":1,"is_me":false})").get<FriendWeek>());
  // steps is optional, but that covers only a missing or null value. Text in its place makes the
  // whole row fail.
  EXPECT_ANY_THROW(
      json::parse(R"({"user_id":"u","display_name":"A","hue":1,"is_me":false,"steps":"9"})")
          .get<FriendWeek>());
  EXPECT_ANY_THROW(
      json::parse(R"({"accessToken":"a","refreshToken":"r","userId":"u"})").get<AuthSession>());
}

TEST(AccountRecords, ProfileDecodesFromItsSnakeCaseRow) {
  const auto profile =
      json::parse(
          R"({"id":"u","display_name":"Ada","hue":210,"friend_code":"K7Q2","share_activity":false})")
          .get<AccountProfile>();
  EXPECT_EQ(profile, (AccountProfile{"u", "Ada", 210, "K7Q2", false}));
  EXPECT_EQ(json(profile).get<AccountProfile>(), profile);
}

TEST(AccountRecords, FriendWeekWithOnlyTheRequiredKeysHasNoCountsNorAvatar) {
  // steps is null here while the other counts are missing; both must read as no value.
  const auto week =
      json::parse(R"({"user_id":"u","display_name":"B","hue":4,"is_me":true,"steps":null})")
          .get<FriendWeek>();
  EXPECT_EQ(week, (FriendWeek{"u", "B", 4, std::nullopt, true, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt}));
  EXPECT_EQ(week.id(), "u");
  const json coded = week;
  EXPECT_FALSE(coded.contains("steps"));
  EXPECT_FALSE(coded.contains("avatar_url"));
  // All optional fields are set to different values, so two swapped keys would break the round
  // trip.
  const FriendWeek full{"v", "C", 5, "https://a/b.png", false, 120, 30, 4000, 3};
  EXPECT_EQ(json(full).get<FriendWeek>(), full);
}

TEST(AccountError, MessageAloneHasNoCodeAndStatusZero) {
  const AccountError error("Not signed in.");
  EXPECT_EQ(error.code, std::nullopt);
  EXPECT_EQ(error.status, 0);
  EXPECT_FALSE(error.transport);
}

TEST(AccountKeychain, SavingTwiceLeavesOneItemHoldingTheSecondSession) {
  MemoryKeychain keychain;
  AccountKeychain store(keychain);
  EXPECT_EQ(store.load(), std::nullopt);
  store.save(sampleSession());
  auto second = sampleSession();
  second.accessToken = "access-2";
  store.save(second);
  EXPECT_EQ(store.load(), second);
  // Saving replaces the item under the same account name, so old tokens do not pile up beside the
  // new ones.
  const auto items = keychain.accounts("ch.oskavel.account");
  EXPECT_EQ(items.value, std::vector<std::string>{"session"});
  // Reads the raw item past AccountKeychain, which shows that the stored bytes are the session's
  // plain JSON.
  EXPECT_EQ(json::parse(keychain.item("ch.oskavel.account", "session")->data).get<AuthSession>(),
            second);
  store.remove();
  EXPECT_EQ(store.load(), std::nullopt);
}

TEST(AccountKeychain, UndecodableItemLoadsAsNoneAndStaysUntilReplaced) {
  MemoryKeychain keychain;
  // Put in directly, since save() could not write such an item: the token is a number, so decoding
  // fails.
  keychain.add("ch.oskavel.account", "session", "{\"accessToken\":1}", "", "");
  AccountKeychain store(keychain);
  EXPECT_EQ(store.load(), std::nullopt);
  // load() only reads. An item it cannot decode is left in place, and the save below then replaces
  // it.
  EXPECT_TRUE(keychain.item("ch.oskavel.account", "session").has_value());
  store.save(sampleSession());
  EXPECT_EQ(store.load(), sampleSession());
}

TEST(AccountKeychain, WithoutASecretServiceNothingIsStoredAndNothingFails) {
  MemoryKeychain keychain;
  keychain.failWith(KeychainStatus::notAvailable);
  AccountKeychain store(keychain);
  // save() and remove() neither throw nor return a failure to the caller, so the account code runs
  // on without storage.
  store.save(sampleSession());
  EXPECT_EQ(store.load(), std::nullopt);
  store.remove();
  // The store works again before the check, so a missing item means that nothing was written, not
  // that the lookup failed.
  keychain.failWith(KeychainStatus::ok);
  EXPECT_FALSE(keychain.item("ch.oskavel.account", "session").has_value());
}

}  // namespace
}  // namespace oskavel
