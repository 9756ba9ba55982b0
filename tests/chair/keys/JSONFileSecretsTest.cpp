/*
 * Exercises the key backend that keeps chairs' key pairs, by serial, in one JSON file, working on
 * real files in a temporary folder. Reading a missing file gives an empty map, while damaged
 * content raises DecodeError. Writes differ by intent: storing a pair over a damaged file first
 * moves that file aside, whereas a pure removal throws and leaves it in place. File modes, inodes
 * and raw text are compared as well as the loaded pairs, since a needless or too widely readable
 * write would not show in the pairs.
 */
#include "chair/keys/JSONFileSecrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "chair/keys/KeyStoreFixtures.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// Matches by prefix alone, so the tests do not depend on what follows "unreadable-" in the name.
std::vector<std::filesystem::path> asideFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("keys.json.unreadable-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST(JSONFileSecrets, MissingFileLoadsEmptyAndMalformedFileFails) {
  TempDir dir;
  JSONFileSecrets secrets(dir.path() / "keys.json");
  EXPECT_TRUE(secrets.loadAll().empty());
  // In order: text that is not JSON, an array instead of an object, a pair lacking key2, and a
  // key1 that is a number.
  for (const char* text :
       {"not json", "[]", R"({"A":{"key1":"x"}})", R"({"A":{"key1":1,"key2":"y"}})"}) {
    DataFile::writeAtomically(secrets.url(), text, 0600);
    EXPECT_THROW(secrets.loadAll(), JSONFileSecrets::DecodeError) << text;
  }
}

TEST(JSONFileSecrets, WritesIndentedSortedFileWithOwnerOnlyMode) {
  TempDir dir;
  const auto url = dir.path() / "data" / "keys.json";
  JSONFileSecrets secrets(url);
  // B is stored before A, so finding A first in the text shows sorting and not insertion order.
  secrets.set(pairNumber(2), "B");
  secrets.set(pairNumber(1), "A");
  EXPECT_EQ(fileMode(url), 0600u);
  EXPECT_EQ(fileMode(url.parent_path()), 0700u);
  const auto text = fileText(url);
  EXPECT_LT(text.find("\"A\""), text.find("\"B\""));
  EXPECT_LT(text.find("\"key1\""), text.find("\"key2\""));
  EXPECT_NE(text.find("\n  "), std::string::npos);
  EXPECT_EQ(secrets.loadAll(),
            (std::map<std::string, OskavelKeys>{{"A", pairNumber(1)}, {"B", pairNumber(2)}}));
  ::chmod(url.c_str(), 0644);
  secrets.set(pairNumber(3), "C");
  EXPECT_EQ(fileMode(url), 0600u) << "a wider mode is narrowed by the next write";
}

TEST(JSONFileSecrets, RemovingAnUnknownSerialLeavesTheFileUntouched) {
  TempDir dir;
  JSONFileSecrets secrets(dir.path() / "keys.json");
  secrets.set(pairNumber(1), "A");
  ::chmod(secrets.url().c_str(), 0640);
  // Replacing the file would change its inode, and a write would narrow 0640 to 0600, so both
  // staying the same means nothing was written.
  struct stat before {};
  ::stat(secrets.url().c_str(), &before);
  secrets.remove("NOT-THERE");
  struct stat after {};
  ::stat(secrets.url().c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(fileMode(secrets.url()), 0640u);
  secrets.remove("A");
  EXPECT_TRUE(secrets.loadAll().empty());
}

TEST(JSONFileSecrets, DamagedFileIsMovedAsideBeforeTheFirstWrite) {
  TempDir dir;
  JSONFileSecrets secrets(dir.path() / "keys.json");
  // The text stops after key1 with both objects still open, as a file cut short would.
  const std::string damaged = R"({"OLD":{"key1":"00112233445566778899aabbccddeeff")";
  DataFile::writeAtomically(secrets.url(), damaged, 0600);
  EXPECT_THROW(secrets.remove("OLD"), JSONFileSecrets::DecodeError);
  EXPECT_EQ(fileText(secrets.url()), damaged) << "remove never writes over it";
  // Storing a pair starts from an empty set once the damaged file is aside, so NEW is the only
  // serial loaded afterwards.
  secrets.set(pairNumber(1), "NEW");
  const auto aside = asideFiles(dir.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fileText(aside[0]), damaged);
  EXPECT_EQ(fileMode(aside[0]), 0600u);
  EXPECT_EQ(secrets.loadAll(), (std::map<std::string, OskavelKeys>{{"NEW", pairNumber(1)}}));
}

// A batch reads the file once and writes it at most once, in the batch's order; one
// that only removes what is not there writes nothing, and never over a damaged file.
TEST(JSONFileSecrets, ABatchIsOneWrite) {
  TempDir dir;
  JSONFileSecrets secrets(dir.path() / "keys.json");
  secrets.set(pairNumber(1), "A");
  struct stat before {};
  ::stat(secrets.url().c_str(), &before);
  secrets.apply({{"NOT-THERE", std::nullopt}});
  struct stat same {};
  ::stat(secrets.url().c_str(), &same);
  EXPECT_EQ(before.st_ino, same.st_ino) << "nothing to change, nothing written";

  // Entries apply in order and the last one for a serial wins: B gets pair 2, then pair 4, and A
  // goes, which leaves B with 4 and C with 3.
  secrets.apply(
      {{"B", pairNumber(2)}, {"A", std::nullopt}, {"C", pairNumber(3)}, {"B", pairNumber(4)}});
  EXPECT_EQ(secrets.loadAll(),
            (std::map<std::string, OskavelKeys>{{"B", pairNumber(4)}, {"C", pairNumber(3)}}));
  EXPECT_TRUE(asideFiles(dir.path()).empty());

  const std::string damaged = "{not json";
  DataFile::writeAtomically(secrets.url(), damaged, 0600);
  EXPECT_THROW(secrets.apply({{"B", std::nullopt}}), JSONFileSecrets::DecodeError);
  EXPECT_EQ(fileText(secrets.url()), damaged);
  // This batch has a pair to store, so unlike the removal above it may replace the damaged file.
  secrets.apply({{"D", pairNumber(5)}});
  ASSERT_EQ(asideFiles(dir.path()).size(), 1u);
  EXPECT_EQ(secrets.loadAll(), (std::map<std::string, OskavelKeys>{{"D", pairNumber(5)}}));
}

TEST(JSONFileSecrets, FailedWriteIsPassedOn) {
  TempDir dir;
  // A regular file stands where the parent folder is needed, so the folder cannot be created and
  // the write must fail.
  DataFile::writeAtomically(dir.path() / "blocker", "a file where the folder should be", 0600);
  JSONFileSecrets secrets(dir.path() / "blocker" / "keys.json");
  EXPECT_THROW(secrets.set(pairNumber(1), "A"), std::system_error);
  EXPECT_EQ(fileText(dir.path() / "blocker"), "a file where the folder should be");
}

}  // namespace
}  // namespace oskavel
