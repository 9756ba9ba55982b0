/*
 * Checks where the key store keeps its data by default and how that folder comes into being.
 * Asking for the default directory creates nothing in an empty data home, but copies an older
 * folder if there is one. Saving a key creates the folder with owner-only access.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "chair/keys/KeyStore.h"
#include "chair/keys/KeyStoreFixtures.h"
#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// Points XDG_DATA_HOME at a temporary folder for the test's length.
class DataHome {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  // Must come before dataHome_, whose initializer reads its path.
  TempDir dir_;
  ScopedEnv dataHome_{"XDG_DATA_HOME", dir_.path().string()};
};

TEST(KeyStoreDirectory, IsOskavelInTheDataHomeAndCreatesNothingByItself) {
  DataHome home;
  EXPECT_EQ(KeyStore::defaultDirectory(), home.path() / "Oskavel");
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(KeyStoreDirectory, OlderFolderIsCopiedWholeOnFirstUseKeepingModes) {
  DataHome home;
  const auto legacy = home.path() / "Varnel Chair";
  DataFile::writeAtomically(legacy / "keys.json", "{}", 0600);
  // A file in a subfolder shows that the copy goes down the whole tree.
  DataFile::writeAtomically(legacy / "sub" / "sessions.json", "[]", 0644);
  // The copy is made during this call, before a KeyStore exists.
  const auto directory = KeyStore::defaultDirectory();
  EXPECT_EQ(fileText(directory / "keys.json"), "{}");
  EXPECT_EQ(fileText(directory / "sub" / "sessions.json"), "[]");
  EXPECT_EQ(fileMode(directory / "keys.json"), 0600u);
  EXPECT_EQ(fileMode(directory), 0700u);
  EXPECT_TRUE(std::filesystem::exists(legacy / "keys.json")) << "the older folder stays";
  // Once the new folder exists it is never filled again.
  DataFile::writeAtomically(legacy / "names.json", "{}", 0644);
  // Called again for its side effect: names.json, added to the older folder since, must not be
  // copied.
  KeyStore::defaultDirectory();
  EXPECT_FALSE(std::filesystem::exists(directory / "names.json"));
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "no staging left behind";
  }
}

TEST(KeyStoreDirectory, StoreCreatesTheDataDirectoryOwnerOnly) {
  DataHome home;
  KeyStore store(KeyStore::defaultDirectory());
  store.save(pairNumber(1), "A", true);
  EXPECT_EQ(fileMode(home.path() / "Oskavel"), 0700u);
  EXPECT_EQ(fileMode(home.path() / "Oskavel" / "keys.json"), 0600u);
}

}  // namespace
}  // namespace oskavel
