// Every reader of JSON from outside (files, messages, server replies, stored items)
// refuses a text nested deeper than the limit, even where the deep part sits under a
// key the reader would otherwise pass over, and never follows it down the stack.
#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>

#include "account/AccountKeychain.h"
#include "activity/PairedDevice.h"
#include "activity/SessionLog.h"
#include "activity/SyncMessage.h"
#include "activity/SyncWire.h"
#include "app/update/UpdateManifest.h"
#include "app/update/Updater.h"
#include "base/StrictJson.h"
#include "chair/keys/JSONFileSecrets.h"
#include "chair/keys/KeychainSecrets.h"
#include "chair/keyserver/KeyServerReply.h"
#include "engine/gamebridge/GameCommand.h"
#include "support/platform/MemoryKeychain.h"
#include "usage/UsageFile.h"

namespace oskavel {
namespace {

// A reader fed a text of its own kind with `value` under a key it does not know,
// `around` levels deep; true when it takes the text.
struct Reader {
  const char* name;
  // Counts the brackets that enclose the value. In paired.json the value sits in an object inside
  // an array, so it is 2; in a plain object it is 1.
  int around;
  std::function<bool(const std::string& value)> reads;
};

QByteArray bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Stores the text as the one item of a fresh in-memory keychain and lets `load` read it back. The
// keychain lives only for this call, so `load` must not keep a reference to it.
bool fromKeychain(const char* account, const std::string& data,
                  const std::function<bool(MemoryKeychain&)>& load) {
  auto keychain = std::make_shared<MemoryKeychain>();
  keychain->add("service", account, data, "", "");
  return load(*keychain);
}

// Written without braces, so that the same members fit both the object nested under a serial in
// keys.json and the single object in the secret store.
const std::string keys =
    R"("key1":"00112233445566778899aabbccddeeff","key2":"ffeeddccbbaa99887766554433221100")";

// Each text is complete apart from the unknown key, so that the depth of the value decides whether
// it is taken. The reading at the limit proves this: a missing or malformed field would make that
// check fail.
const Reader readers[] = {
    {"phone-sync message", 1,
     [](const std::string& v) {
       return SyncWire::decode<SyncMessage>(R"({"type":"hello","x":)" + v + "}").has_value();
     }},
    {"paired.json", 2,
     [](const std::string& v) {
       return SyncWire::decode<std::vector<PairedDevice>>(
                  R"([{"id":"p","name":"n","tokenHash":"00","pairedAt":1.5,"x":)" + v + "}]")
           .has_value();
     }},
    {"sessions.json", 1,
     [](const std::string& v) {
       return SessionLog::decode(R"({"sessions":[],"seq":1,"x":)" + v + "}").has_value();
     }},
    {"usage.json", 1,
     [](const std::string& v) {
       return UsageFile::decode(
                  R"({"days":{},"history":{},"sightings":{},"reminderDays":[],"chairMarks":[],)"
                  R"("x":)" +
                  v + "}")
           .has_value();
     }},
    {"keys.json", 2,
     [](const std::string& v) {
       // This reader reports a refusal by throwing, which is turned into false here. A result
       // without any entry counts as not read either.
       try {
         return !JSONFileSecrets::decode(R"({"AB":{)" + keys + R"(,"x":)" + v + "}}").empty();
       } catch (const JSONFileSecrets::DecodeError&) {
         return false;
       }
     }},
    {"a chair's keys in the secret store", 1,
     [](const std::string& v) {
       return fromKeychain("AB", "{" + keys + R"(,"x":)" + v + "}", [](MemoryKeychain& keychain) {
         // KeychainSecrets takes shared ownership, but fromKeychain already owns this keychain.
         // The deleter that does nothing prevents a second deletion when `secrets` goes out of
         // scope.
         KeychainSecrets secrets(std::shared_ptr<Keychain>(&keychain, [](Keychain*) {}), "service");
         return secrets.get("AB").has_value();
       });
     }},
    {"the account session in the secret store", 1,
     [](const std::string& v) {
       return fromKeychain(
           AccountKeychain::account,
           R"({"accessToken":"a","refreshToken":"r","expiresAt":1.5,"userId":"u","x":)" + v + "}",
           [](MemoryKeychain& keychain) {
             return AccountKeychain(keychain, "service").load().has_value();
           });
     }},
    {"game-bridge command", 1,
     [](const std::string& v) {
       return parseGameCommand(R"({"cmd":"recenter","x":)" + v + "}").has_value();
     }},
    {"key-server reply", 1,
     [](const std::string& v) {
       const KeyServerReply reply{
           false, 200,
           R"({"serial":"A","nonce":"00112233445566778899aabbccddeeff","expires":1,"token":"t",)"
           R"("x":)" +
               v + "}",
           std::nullopt};
       // The interpretation is a variant, so only the alternative holding a challenge counts as
       // having read the reply.
       return std::holds_alternative<KeyChallenge>(reply.interpret<KeyChallenge>());
     }},
    {"update manifest", 1,
     [](const std::string& v) {
       return UpdateManifest::decode(bytes(R"({"version":"1.2","url":"u","x":)" + v + "}"))
           .has_value();
     }},
    {"release notes", 2,
     [](const std::string& v) {
       return Updater::decodeReleases(bytes(R"([{"version":"1.2","notes":[],"x":)" + v + "}]"))
           .has_value();
     }},
};

// Builds arrays inside one another: a depth of 3 gives [[[]]]. The depth must be at least 1, since
// 0 gives an empty string, which is no JSON value.
std::string nested(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(OutsideJsonDepth, EveryReaderRefusesTextsNestedBeyondTheLimit) {
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.name);
    // The enclosing levels use up part of the limit. If maxDepth were 10, a reader with 2 levels
    // around the value would take 8 more and refuse 9.
    const int limit = StrictJson::maxDepth - reader.around;
    EXPECT_TRUE(reader.reads(nested(limit))) << "a text at the limit is read";
    EXPECT_FALSE(reader.reads(nested(limit + 1)));
    // One level too many tests the exact bound; this depth tests that the refusal comes early,
    // since a parser that recursed once for each level could exhaust the stack and end the whole
    // test run.
    EXPECT_FALSE(reader.reads(nested(100'000)));
  }
}

}  // namespace
}  // namespace oskavel
