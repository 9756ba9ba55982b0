/*
 * Builds a KeyStore over prepared files and backends and checks what its constructor makes of
 * them. Loading reconciles three things: the key pairs from the backend, names.json and seen.json.
 * It upper-cases serials, drops duplicate pairs, works out which chairs count as seen, gives those
 * default names, and writes the outcome back. Most cases therefore check both the store's answers
 * and what was left on disk or in the backend. The remaining cases cover when loading must write
 * nothing, how damaged files are kept, and the move from key files into the keychain.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chair/keys/JSONFileSecrets.h"
#include "chair/keys/KeyStore.h"
#include "chair/keys/KeyStoreFixtures.h"
#include "chair/keys/KeychainSecrets.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryKeychain.h"

namespace oskavel {
namespace {

using Pairs = std::map<std::string, OskavelKeys>;

// A braced argument becomes a JSON object when each element is itself a pair starting with a
// string, as in {{"X", "Somewhere"}}, and an array when the elements are plain strings, as in
// {"AAA", "BBB"}.
void writeJSON(const std::filesystem::path& path, const nlohmann::json& json) {
  DataFile::writeAtomically(path, json.dump(), 0600);
}

// For an absent file fileText returns "<missing>", which is not JSON, so parse throws and the test
// fails instead of comparing against nothing.
nlohmann::json readJSON(const std::filesystem::path& path) {
  return nlohmann::json::parse(fileText(path));
}

// Returns the contents of the files and not their paths, so a test can compare them directly with
// the damaged text it wrote.
std::vector<std::string> asideFiles(const std::filesystem::path& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(name + ".unreadable-")) {
      found.push_back(fileText(entry.path()));
    }
  }
  return found;
}

TEST(KeyStoreLoad, LowerCaseSerialIsAdoptedUpperCased) {
  TempDir dir;
  JSONFileSecrets(dir.path() / "keys.json").set(pairNumber(1), "abc");
  KeyStore store(dir.path());
  EXPECT_EQ(store.all(), (Pairs{{"ABC", pairNumber(1)}}));
  // A fresh backend reads the file again, which shows that the upper-cased serial was saved and
  // not just held in memory.
  EXPECT_EQ(JSONFileSecrets(store.url()).loadAll(), (Pairs{{"ABC", pairNumber(1)}}));
  EXPECT_EQ(fileMode(store.url()), 0600u);
}

TEST(KeyStoreLoad, SerialInTwoCasesKeepsTheOneThatSortsFirst) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  // Both serials become ABC. Upper-case letters sort before lower-case ones in ASCII, so "Abc"
  // comes before "aBC" and its pair 1 is kept; pair 2 is dropped from the backend too.
  secrets->pairs = {{"Abc", pairNumber(1)}, {"aBC", pairNumber(2)}};
  KeyStore store(dir.path(), secrets);
  EXPECT_EQ(store.all(), (Pairs{{"ABC", pairNumber(1)}}));
  EXPECT_EQ(secrets->pairs, (Pairs{{"ABC", pairNumber(1)}}));
}

TEST(KeyStoreLoad, DuplicatePairSurvivesUnderTheFirstSerialUnlessOnlyTheLaterHasAName) {
  struct Case {
    const char* what;
    nlohmann::json names;
    std::string survivor;
  } cases[] = {
      {"no names", nlohmann::json::object(), "AAA"},
      {"only later named", {{"BBB", "Desk"}}, "BBB"},
      {"both named", {{"AAA", "One"}, {"BBB", "Two"}}, "AAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto secrets = std::make_shared<MemorySecrets>();
    // One pair under two serials is treated as one chair. AAA wins by order, except in the second
    // case, where only BBB has a name to lose.
    secrets->pairs = {{"AAA", pairNumber(1)}, {"BBB", pairNumber(1)}};
    writeJSON(dir.path() / "names.json", c.names);
    writeJSON(dir.path() / "seen.json", {"AAA", "BBB"});
    KeyStore store(dir.path(), secrets);
    EXPECT_EQ(store.all(), (Pairs{{c.survivor, pairNumber(1)}}));
    EXPECT_EQ(secrets->pairs, (Pairs{{c.survivor, pairNumber(1)}}));
    EXPECT_EQ(store.serials(), std::vector<std::string>{c.survivor});
    // The survivor has a name in each case: its own from the file, or a default one when the file
    // has none.
    EXPECT_EQ(store.names().size(), 1u);
    EXPECT_EQ(readJSON(dir.path() / "seen.json"), nlohmann::json::array({c.survivor}));
    // The loser does not come back as a chair without keys.
    KeyStore next(dir.path(), secrets);
    // A second store over the same folder and backend shows that the loser was also removed from
    // what is saved.
    EXPECT_EQ(next.serials(), std::vector<std::string>{c.survivor});
    EXPECT_EQ(next.names().size(), 1u);
  }
}

TEST(KeyStoreLoad, UpgradeWithoutSeenFileMarksTheOnlyChairSeen) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  // With a single stored pair and no seen.json, that chair is taken as seen even without a name,
  // and so gets the default name checked below.
  secrets->pairs = {{"ONE", pairNumber(1)}};
  KeyStore store(dir.path(), secrets);
  EXPECT_EQ(store.serials(), std::vector<std::string>{"ONE"});
  EXPECT_EQ(fileMode(dir.path() / "seen.json"), 0600u);
  EXPECT_EQ(readJSON(dir.path() / "seen.json"), nlohmann::json({"ONE"}));
  EXPECT_EQ(store.name("ONE"), "Oskavel 1");
}

TEST(KeyStoreLoad, UpgradeWithSeveralChairsMarksThoseWithCustomNames) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  secrets->pairs = {
      {"A", pairNumber(1)}, {"B", pairNumber(2)}, {"C", pairNumber(3)}, {"D", pairNumber(4)}};
  // "Oskavel 2" and "Oskavel 7" have the form of default names, so A and C do not count as named
  // by the user; Kitchen and Office mark B and D as seen.
  writeJSON(dir.path() / "names.json",
            {{"A", "Oskavel 2"}, {"B", "Kitchen"}, {"D", "Office"}, {"C", "Oskavel 7"}});
  KeyStore store(dir.path(), secrets);
  EXPECT_EQ(store.seen(), (std::set<std::string>{"B", "D"}));
  EXPECT_EQ(readJSON(dir.path() / "seen.json"), nlohmann::json({"B", "D"}));
  // Default names of unseen chairs are gone; the file is rewritten.
  EXPECT_EQ(store.names(), (std::map<std::string, std::string>{{"B", "Kitchen"}, {"D", "Office"}}));
  EXPECT_EQ(readJSON(dir.path() / "names.json"),
            nlohmann::json({{"B", "Kitchen"}, {"D", "Office"}}));
}

TEST(KeyStoreLoad, SeenChairsWithoutNamesGetDefaultNamesInSerialOrder) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  secrets->pairs = {{"C", pairNumber(3)}, {"A", pairNumber(1)}, {"B", pairNumber(2)}};
  // The serials are in lower case here and must still match the upper-case ones in the backend.
  writeJSON(dir.path() / "seen.json", {"c", "a", "b"});
  // B already holds number 1, so default naming skips it: going by serial, A gets 2 and C gets 3.
  writeJSON(dir.path() / "names.json", {{"B", "Oskavel 1"}});
  KeyStore store(dir.path(), secrets);
  EXPECT_EQ(store.names(), (std::map<std::string, std::string>{
                               {"A", "Oskavel 2"}, {"B", "Oskavel 1"}, {"C", "Oskavel 3"}}));
}

TEST(KeyStoreLoad, FreshInstallationLoadsAndWritesNothing) {
  TempDir dir;
  // The name belongs to a chair without keys. The store does not report it, yet the file must keep
  // it, because an installation with no pairs is not tidied up.
  writeJSON(dir.path() / "names.json", {{"X", "Somewhere"}});
  const auto before = fileText(dir.path() / "names.json");
  KeyStore store(dir.path());
  EXPECT_TRUE(store.all().empty());
  EXPECT_TRUE(store.names().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "seen.json"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "keys.json"));
  EXPECT_EQ(fileText(dir.path() / "names.json"), before);
}

TEST(KeyStoreLoad, BackendThatCannotListLeavesTheStoreEmptyAndWritesNothing) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  secrets->pairs = {{"A", pairNumber(1)}};
  // The backend does hold a pair but cannot list it. Treating that as having no chairs could
  // overwrite good data, so neither the backend nor the folder may be written.
  secrets->failLoad = true;
  KeyStore store(dir.path(), secrets);
  EXPECT_TRUE(store.all().empty());
  EXPECT_EQ(secrets->writes, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(KeyStoreLoad, UnreadableKeyFileLoadsNothingAndSurvivesTheNextSave) {
  TempDir dir;
  const std::string damaged = "{\"A\": {\"key1\": \"00\"";
  DataFile::writeAtomically(dir.path() / "keys.json", damaged, 0600);
  writeJSON(dir.path() / "seen.json", {"A"});
  KeyStore store(dir.path());
  EXPECT_TRUE(store.all().empty());
  // Loading leaves the damaged file where it is; the save below is what moves it aside.
  EXPECT_EQ(fileText(dir.path() / "keys.json"), damaged);
  store.save(pairNumber(2), "B", true);
  EXPECT_EQ(asideFiles(dir.path(), "keys.json"), std::vector<std::string>{damaged});
  EXPECT_EQ(JSONFileSecrets(store.url()).loadAll(), (Pairs{{"B", pairNumber(2)}}));
}

TEST(KeyStoreLoad, MalformedNamesAndSeenAreMovedAsideBeforeBeingReplaced) {
  TempDir dir;
  auto secrets = std::make_shared<MemorySecrets>();
  secrets->pairs = {{"A", pairNumber(1)}};
  DataFile::writeAtomically(dir.path() / "names.json", "{not json", 0644);
  // This is valid JSON but an object where a list of serials is expected, so it counts as
  // malformed just like the broken names file.
  DataFile::writeAtomically(dir.path() / "seen.json", "{\"A\": 1}", 0644);
  KeyStore store(dir.path(), secrets);
  EXPECT_EQ(store.serials(), std::vector<std::string>{"A"});
  EXPECT_EQ(asideFiles(dir.path(), "names.json"), std::vector<std::string>{"{not json"});
  EXPECT_EQ(asideFiles(dir.path(), "seen.json"), std::vector<std::string>{"{\"A\": 1}"});
  // With the damaged list set aside, the store behaves as if there were none: the only chair is
  // marked seen and given the first default name.
  EXPECT_EQ(readJSON(dir.path() / "seen.json"), nlohmann::json({"A"}));
  EXPECT_EQ(readJSON(dir.path() / "names.json"), nlohmann::json({{"A", "Oskavel 1"}}));
}

TEST(KeyStoreLoad, DamagedNamesOfAFreshInstallationSurviveTheFirstChair) {
  TempDir dir;
  // Again valid JSON of the wrong shape. There are no keys yet, so the text must last until the
  // first saved chair causes names.json to be written.
  DataFile::writeAtomically(dir.path() / "names.json", "[\"not an object\"]", 0644);
  KeyStore store(dir.path());
  store.save(pairNumber(1), "A", true);
  EXPECT_EQ(asideFiles(dir.path(), "names.json"), std::vector<std::string>{"[\"not an object\"]"});
  EXPECT_EQ(readJSON(dir.path() / "names.json"), nlohmann::json({{"A", "Oskavel 1"}}));
}

TEST(KeyStoreLoad, KeyFileMigratesIntoTheKeychainAndIsDeleted) {
  TempDir dir;
  // A second key file in another folder, passed to the store as an extra place to migrate from.
  const auto extra = dir.path() / "old" / "keys.json";
  JSONFileSecrets(dir.path() / "keys.json").set(pairNumber(1), "one");
  JSONFileSecrets(extra).set(pairNumber(2), "TWO");
  auto keychain = std::make_shared<MemoryKeychain>();
  KeyStore store(dir.path(), std::make_shared<KeychainSecrets>(keychain),
                 std::vector<std::filesystem::path>{extra});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "keys.json"));
  EXPECT_FALSE(std::filesystem::exists(extra));
  EXPECT_EQ(store.all(), (Pairs{{"ONE", pairNumber(1)}, {"TWO", pairNumber(2)}}));
  EXPECT_TRUE(keychain->item(KeychainSecrets::defaultService, "ONE"));
  // The serial is upper-cased on its way into the keychain, and no second item may remain under
  // the old spelling.
  EXPECT_FALSE(keychain->item(KeychainSecrets::defaultService, "one"));
}

TEST(KeyStoreLoad, KeyFileStaysWhenTheKeychainFails) {
  TempDir dir;
  JSONFileSecrets(dir.path() / "keys.json").set(pairNumber(1), "ONE");
  auto keychain = std::make_shared<MemoryKeychain>();
  // With the keychain failing, the file is the only copy of the pair, so deleting it would lose
  // the keys. The store stays empty and does not fall back to the file's pair.
  keychain->failWith(KeychainStatus::notAvailable);
  KeyStore store(dir.path(), std::make_shared<KeychainSecrets>(keychain));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "keys.json"));
  EXPECT_TRUE(store.all().empty());
}

}  // namespace
}  // namespace oskavel
