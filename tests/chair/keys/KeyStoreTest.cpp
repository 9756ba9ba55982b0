/*
 * Runs KeyStore on a temporary directory and an in-memory secrets backend, then looks at the
 * store's answers and at what reached both places. Key pairs go to the backend, while seen marks
 * go to seen.json in the directory. Saving, marking as seen and naming are linked: a chair that is
 * marked seen gets a default name, and only seen chairs are listed by serials(). Serials are
 * matched without regard to case and kept in upper case.
 */
#include "chair/keys/KeyStore.h"

#include <gtest/gtest.h>

#include "chair/keys/KeyStoreFixtures.h"
#include "chair/protocol/ParserFixtures.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// Members are destroyed in reverse order, so the KeyStore goes before the backend pointer and the
// directory it works on.
struct Store {
  TempDir dir;
  std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
  std::unique_ptr<KeyStore> store;

  // Call this before using the store, which is null until then. The reference is valid until the
  // next call or the end of this object; the directory and secrets stay the same across calls.
  KeyStore& open() {
    store = std::make_unique<KeyStore>(dir.path(), secrets);
    return *store;
  }
  std::filesystem::path file(const char* name) const { return dir.path() / name; }
};

// Without a serial the store answers only if there is no choice to make: no pair gives nothing,
// one pair gives that pair, and two give nothing again.
TEST(KeyStore, KeysWithoutSerialOnlyWhenExactlyOnePairIsStored) {
  Store s;
  auto& store = s.open();
  EXPECT_EQ(store.keys(std::nullopt), std::nullopt);
  store.save(pairNumber(1), "a1", false);
  EXPECT_EQ(store.keys(std::nullopt), pairNumber(1));
  EXPECT_EQ(store.keys("A1"), pairNumber(1));
  EXPECT_EQ(store.keys(std::string("a1")), pairNumber(1));
  store.save(pairNumber(2), "b2", false);
  EXPECT_EQ(store.keys(std::nullopt), std::nullopt);
}

// The last argument of save decides whether the chair is also marked seen. ABC is saved with false
// and uses up no number, which is why DEF, the second chair, becomes "Oskavel 1".
TEST(KeyStore, SaveWithoutListedStoresButNeitherMarksSeenNorNames) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "abc", false);
  EXPECT_TRUE(s.secrets->pairs.contains("ABC"));
  EXPECT_TRUE(store.serials().empty());
  EXPECT_EQ(store.name("ABC"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(s.file("seen.json")));
  store.save(pairNumber(2), "def", true);
  EXPECT_EQ(store.serials(), std::vector<std::string>{"DEF"});
  EXPECT_EQ(store.name("def"), "Oskavel 1");
}

// A pair belongs to one serial at a time. NEW is saved with false, yet it is listed, because it
// takes over the seen mark that OLD had.
TEST(KeyStore, SavingAPairKnownUnderAnotherSerialMovesItsNameAndSeenMark) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "OLD", true);
  store.setName("Desk chair", "OLD");
  store.save(pairNumber(1), "NEW", false);
  EXPECT_FALSE(store.all().contains("OLD"));
  EXPECT_FALSE(s.secrets->pairs.contains("OLD"));
  EXPECT_EQ(store.serials(), std::vector<std::string>{"NEW"});
  EXPECT_EQ(store.name("NEW"), "Desk chair");
  EXPECT_EQ(store.name("OLD"), std::nullopt);
  // Searches the raw text, so the old serial may not remain anywhere in the file.
  EXPECT_EQ(fileText(s.file("seen.json")).find("OLD"), std::string::npos);
}

// Saving pair 1 under NEW overwrites pair 2 and removes OLD, which held pair 1, so one entry is
// left. The name moves along only if the target has none: "Mine" stays and OLD's "Oskavel 1" is
// dropped.
TEST(KeyStore, SavedPairKeepsItsOwnNameWhenReplacingAnother) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "OLD", true);
  store.save(pairNumber(2), "NEW", true);
  store.setName("Mine", "NEW");
  store.save(pairNumber(1), "NEW", false);
  EXPECT_EQ(store.name("NEW"), "Mine");
  EXPECT_EQ(store.all().size(), 1u);
}

TEST(KeyStore, MarkSeenNeedsKeysAndWritesOnce) {
  Store s;
  auto& store = s.open();
  store.markSeen("NOKEYS");
  EXPECT_FALSE(std::filesystem::exists(s.file("seen.json")));
  // Saved with false, so that the markSeen call below is the one that makes the first mark.
  store.save(pairNumber(1), "A", false);
  store.markSeen("a");
  // Deleting the file behind the open store makes a write visible: if the second mark saved again,
  // the file would be back.
  std::filesystem::remove(s.file("seen.json"));
  store.markSeen("A");
  EXPECT_FALSE(std::filesystem::exists(s.file("seen.json"))) << "a second mark writes nothing";
  EXPECT_EQ(store.name("A"), "Oskavel 1");
}

// A number is free when no other chair has that default name, compared without case. The chair
// being renamed does not block itself, so a blank name gives S1 its number 1 back.
TEST(KeyStore, DefaultNamesTakeTheLowestFreeNumberInAnyCase) {
  Store s;
  auto& store = s.open();
  for (int n = 1; n <= 3; ++n) {
    store.save(pairNumber(n), "S" + std::to_string(n), true);
  }
  EXPECT_EQ(store.name("S3"), "Oskavel 3");
  store.setName("oskavel 2", "S2");  // its own name in another case
  EXPECT_EQ(store.name("S2"), "oskavel 2");
  store.setName("  ", "S1");  // blank: its own number counts as free
  EXPECT_EQ(store.name("S1"), "Oskavel 1");
  store.setName("Work", "S1");
  // "Work" has freed number 1, so S3, reset to a default name, gets 1 and not its former 3. S4
  // then finds 1 held by S3 and 2 held by "oskavel 2", and takes 3.
  store.setName(std::nullopt, "S3");
  EXPECT_EQ(store.name("S3"), "Oskavel 1");
  store.save(pairNumber(4), "S4", true);
  EXPECT_EQ(store.name("S4"), "Oskavel 3") << "oskavel 2 blocks its number too";
}

TEST(KeyStore, NameTakenByAnotherChairIsRefusedWithTheTrimmedName) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "A", true);
  store.save(pairNumber(2), "B", true);
  try {
    // The name is trimmed before it is compared, and the error carries it trimmed but in the case
    // it was typed. The refused call leaves B's name as it was.
    store.setName("  oskavel 1 \n", "B");
    FAIL() << "no NameError";
  } catch (const KeyStore::NameError& error) {
    EXPECT_EQ(error.name(), "oskavel 1");
    EXPECT_EQ(std::string(error.what()),
              "Another Oskavel is already called \u201Coskavel 1\u201D.");
  }
  EXPECT_EQ(store.name("B"), "Oskavel 2");
  // The serial passed second is the chair left out of the search, in any case: "Oskavel 2" is
  // taken from A's side, but not from B's own.
  EXPECT_TRUE(store.nameTaken("OSKAVEL 2", "A"));
  EXPECT_FALSE(store.nameTaken("Oskavel 2", "b"));
}

// Numbers inside labels are compared as numbers, so "Oskavel 9" precedes "Oskavel 10", which plain
// text order would reverse. Case plays no part: "oskavel 11" still comes after 10.
TEST(KeyStore, SerialsAreOrderedByLabelNumbersByValue) {
  Store s;
  auto& store = s.open();
  const std::vector<std::pair<std::string, std::string>> chairs = {{"S1", "Oskavel 10"},
                                                                   {"S2", "Oskavel 9"},
                                                                   {"S3", "oskavel 11"},
                                                                   {"S4", "Bench"},
                                                                   {"S5", "bench"}};
  int n = 1;
  for (const auto& [serial, name] : chairs) {
    store.save(pairNumber(n++), serial, true);
    // "bench" would clash with S4's "Bench", since names are compared without case, and setName
    // would throw. "Bench2" keeps S5 right behind S4.
    store.setName(name == "bench" ? "Bench2" : name, serial);
  }
  EXPECT_EQ(store.serials(), (std::vector<std::string>{"S4", "S5", "S2", "S1", "S3"}));
}

TEST(KeyStore, ChairWithoutNameSortsByTheLabelOskavel) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "A", true);
  store.save(pairNumber(2), "B", true);
  store.setName("Zed", "A");
  EXPECT_EQ(store.label("B"), "Oskavel 2");
  // An unknown serial still gets a label, the bare word without a number.
  EXPECT_EQ(store.label("UNKNOWN"), "Oskavel");
  EXPECT_EQ(store.serials(), (std::vector<std::string>{"B", "A"}));
}

TEST(KeyStore, RemoveForgetsPairNameAndSeenMark) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "A", true);
  store.remove("a");
  EXPECT_TRUE(store.all().empty());
  EXPECT_TRUE(s.secrets->pairs.empty());
  EXPECT_EQ(store.name("A"), std::nullopt);
  // Removing the last chair leaves an empty list in the file; the file itself stays.
  EXPECT_EQ(fileText(s.file("seen.json")), "[]");
}

// The pair is in memory although the backend refused it, while the seen mark, a later step, is
// never reached. A caller that catches the exception therefore has a store that knows the pair but
// does not list the chair.
TEST(KeyStore, FailedBackendWriteIsPassedOnAndMemoryKeepsTheChange) {
  Store s;
  auto& store = s.open();
  s.secrets->failWrites = true;
  EXPECT_THROW(store.save(pairNumber(1), "A", true), std::runtime_error);
  EXPECT_TRUE(store.all().contains("A"));
  EXPECT_TRUE(store.serials().empty()) << "later steps did not run";
}

TEST(KeyStore, FailedFileWriteIsPassedOn) {
  TempDir dir;
  // A regular file stands where the store expects its directory, so nothing can be created beneath
  // it and the write must fail.
  DataFile::writeAtomically(dir.path() / "blocker", "x", 0600);
  KeyStore store(dir.path() / "blocker");
  EXPECT_THROW(store.save(pairNumber(1), "A", true), std::system_error);
  EXPECT_TRUE(store.all().contains("A"));
}

// The caller doesn't need to know whose frame it is: match tries the stored pairs and returns the
// serial with the pair that fits. With only a foreign pair stored it returns nothing.
TEST(KeyStore, MatchFindsThePairThatDecryptsTheFrame) {
  Store s;
  auto& store = s.open();
  store.save(pairNumber(1), "OTHER", false);
  const Bytes frame =
      ChairRecords::strongPose({1, 2, 3, 4, 5, 6, 7}, testkeys::k1, testkeys::k2, testkeys::iv);
  EXPECT_EQ(store.match(frame), std::nullopt);
  store.save(testkeys::pair, "mine", false);
  auto found = store.match(frame);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, "MINE");
}

// Two pairs are the same when their decoded key1 bytes agree, so "zz", which is not hex, isn't
// even equal to itself. Case, an extra 00 byte at the end of key1 and a different key2 make no
// difference.
TEST(KeyStore, SameNeedsADecodableKey1) {
  const OskavelKeys bad{"zz", "zz"};
  EXPECT_FALSE(KeyStore::same(bad, bad));
  EXPECT_TRUE(KeyStore::same(pairNumber(1),
                             {KeyStore::upper(pairNumber(1).key1) + "00", pairNumber(1).key2}));
  EXPECT_TRUE(KeyStore::same({pairNumber(1).key1, "x"}, {pairNumber(1).key1, "y"}));
  EXPECT_FALSE(KeyStore::same(pairNumber(1), pairNumber(2)));
}

// Exact means a capital O, one space and then digits up to the end. This is stricter than the
// check for taken names, which ignores case.
TEST(KeyStore, IsDefaultNameIsExact) {
  for (const char* yes : {"Oskavel 1", "Oskavel 0", "Oskavel 123"}) {
    EXPECT_TRUE(KeyStore::isDefaultName(yes)) << yes;
  }
  for (const char* no :
       {"oskavel 1", "Oskavel", "Oskavel ", "Oskavel 1a", " Oskavel 1", "Oskavel  1"}) {
    EXPECT_FALSE(KeyStore::isDefaultName(no)) << no;
  }
}

}  // namespace
}  // namespace oskavel
