/*
 * Checks how a network is turned into a short fingerprint: its facts and a secret salt are joined
 * into one text, and the text is hashed and cut to 16 hex digits. The first two tests call these
 * two steps directly with fixed input. The others go through current(), which keeps the secret in
 * a file, and look at when that file is made, reused, replaced or left alone. They work in a
 * temporary directory with a network state that the test sets.
 */
#include "usage/NetworkFingerprint.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "platform/DataFile.h"
#include "support/common/TempDir.h"
#include "support/platform/FixedNetworkState.h"

namespace oskavel {
namespace {

using Servers = std::vector<std::string>;

TEST(NetworkFingerprintTest, HashedTextSortsTheDnsServersAndLeavesMissingPartsEmpty) {
  struct Case {
    const char* what;
    // In the order router, interface, DNS servers, which is not the order of the text.
    NetworkFacts facts;
    // nullopt means that there is no network to tell apart, so there is nothing to hash.
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"router, two DNS servers out of order, interface",
       {"192.168.1.1", "en0", Servers{"192.168.1.1", "10.0.0.53"}},
       "SALT|v2|gw=192.168.1.1|dns=10.0.0.53,192.168.1.1|if=en0"},
      {"router without DNS",
       {"192.168.1.1", "eth0", std::nullopt},
       "SALT|v2|gw=192.168.1.1|dns=|if=eth0"},
      {"DNS without router",
       {std::nullopt, "wlan0", Servers{"9.9.9.9"}},
       "SALT|v2|gw=|dns=9.9.9.9|if=wlan0"},
      {"an empty DNS list counts as present",
       {std::nullopt, std::nullopt, Servers{}},
       "SALT|v2|gw=|dns=|if="},
      {"no interface",
       {"fe80::1", std::nullopt, Servers{"2001:db8::53", "10.0.0.1"}},
       "SALT|v2|gw=fe80::1|dns=10.0.0.1,2001:db8::53|if="},
      {"no router and no DNS: no network", {std::nullopt, "eth0", std::nullopt}, std::nullopt},
      {"nothing at all", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetworkFingerprint::hashedText("SALT", c.facts), c.text) << c.what;
  }
}

TEST(NetworkFingerprintTest, DigestIsTheFirstEightBytesOfSha256InLowerCaseHex) {
  // SHA-256("abc") = ba7816bf 8f01cfea 414140de ...; SHA-256("") = e3b0c442 98fc1c14 ...
  EXPECT_EQ(NetworkFingerprint::digest("abc"), "ba7816bf8f01cfea");
  EXPECT_EQ(NetworkFingerprint::digest(""), "e3b0c44298fc1c14");
}

class NetworkFingerprintFiles : public ::testing::Test {
 protected:
  // Lies in a folder that does not exist yet, so making the secret includes making its folder.
  std::filesystem::path saltFile() const { return dir.path() / "data" / NetworkSalt::fileName; }

  // A file that cannot be read counts as empty, so a missing one fails the size checks without a
  // crash.
  static std::string contents(const std::filesystem::path& path) {
    return DataFile::read(path).value_or("");
  }

  TempDir dir;
  // Shared with the fingerprints, so a test can change the network through set() after it has
  // built one.
  std::shared_ptr<FixedNetworkState> state = std::make_shared<FixedNetworkState>(
      NetworkFacts{"192.168.1.1", "wlan0", Servers{"192.168.1.1"}});
};

TEST_F(NetworkFingerprintFiles, IsTheDigestOfTheTextSaltedWithTheKeptSecret) {
  NetworkFingerprint fingerprint(state, saltFile());
  auto value = fingerprint.current();
  ASSERT_TRUE(value);
  EXPECT_TRUE(std::regex_match(*value, std::regex("[0-9a-f]{16}"))) << *value;

  // The secret: 32 random bytes, only for this user, and its hex digits are the salt.
  const std::string secret = contents(saltFile());
  // Asserted first, as the salt text below is made from these bytes: 32 bytes give 64 hex digits.
  ASSERT_EQ(secret.size(), NetworkSalt::size);
  struct stat info {};
  ASSERT_EQ(::stat(saltFile().c_str(), &info), 0);
  // The mask drops the file type and leaves the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second reader of the same file must get the secret that current() has just made, or the
  // digest worked out below would differ.
  auto salt = NetworkSalt(saltFile()).text();
  ASSERT_TRUE(salt);
  EXPECT_TRUE(std::regex_match(*salt, std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(*value,
            NetworkFingerprint::digest(*NetworkFingerprint::hashedText(*salt, state->current())));
}

TEST_F(NetworkFingerprintFiles, StaysTheSameAcrossStartsAndDiffersBetweenComputers) {
  // The first object makes the secret, and the second has to read it back. A new random secret at
  // each start would give another value for the same network.
  auto first = NetworkFingerprint(state, saltFile()).current();
  auto again = NetworkFingerprint(state, saltFile()).current();  // a later start
  EXPECT_EQ(first, again);

  // Same network facts but another file, so a new secret is made there.
  auto elsewhere =
      NetworkFingerprint(state, dir.path() / "other" / NetworkSalt::fileName).current();
  ASSERT_TRUE(elsewhere);
  EXPECT_NE(first, elsewhere) << "another computer's secret gives another fingerprint";

  // Here the secret stays and the router alone changes.
  state->set({"10.0.0.1", "wlan0", Servers{"192.168.1.1"}});
  EXPECT_NE(NetworkFingerprint(state, saltFile()).current(), first) << "another network";
}

TEST_F(NetworkFingerprintFiles, NoNetworkGivesNoneAndMakesNoSecret) {
  state->set({});
  NetworkFingerprint fingerprint(state, saltFile());
  // The network is looked at before the secret is needed, so no file is left behind.
  EXPECT_EQ(fingerprint.current(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(saltFile()));
}

TEST_F(NetworkFingerprintFiles, ADamagedSecretIsMovedAsideAndReplaced) {
  // Too short, one byte too long and empty: a length other than the expected one counts as damage.
  for (const std::string& damaged : {std::string("short"), std::string(33, 'x'), std::string()}) {
    SCOPED_TRACE(damaged.size());
    // Starts each round with an empty folder, so the file set aside in the round before is not
    // counted again.
    std::filesystem::remove_all(saltFile().parent_path());
    DataFile::writeAtomically(saltFile(), damaged, 0600);
    auto value = NetworkFingerprint(state, saltFile()).current();
    ASSERT_TRUE(value);
    EXPECT_EQ(contents(saltFile()).size(), NetworkSalt::size);
    size_t asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(saltFile().parent_path())) {
      if (entry.path().filename().string().starts_with("network-salt.unreadable-")) {
        ++asideFiles;
        // The damaged bytes are kept as they were, under a new name.
        EXPECT_EQ(contents(entry.path()), damaged);
      }
    }
    EXPECT_EQ(asideFiles, 1u);
    EXPECT_EQ(NetworkFingerprint(state, saltFile()).current(), value) << "the new one is kept";
  }
}

TEST_F(NetworkFingerprintFiles, NoFingerprintWhileNoSecretCanBeKept) {
  // The data directory's place is taken by a file: nothing can be written there.
  std::ofstream(dir.path() / "data") << "not a folder";
  // The same object is used before and after the folder can be made, so a failure must not be
  // remembered.
  NetworkFingerprint fingerprint(state, saltFile());
  EXPECT_EQ(fingerprint.current(), std::nullopt);

  std::filesystem::remove(dir.path() / "data");
  EXPECT_TRUE(fingerprint.current()) << "tried again once the folder can be made";
  EXPECT_EQ(contents(saltFile()).size(), NetworkSalt::size);
}

}  // namespace
}  // namespace oskavel
