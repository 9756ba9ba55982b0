// Key import, identify and saved chairs, end to end with the chair emulator on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "ControllerRig.h"
#include "chair/controller/FirmwareVersions.h"
#include "chair/keys/JSONFileSecrets.h"
#include "support/chair/ChairRecords.h"

namespace oskavel {
namespace {

using Import = OskavelController::ImportResult;
using StatusKind = OskavelController::Status::Kind;
using Command = ChairEmulator::Command;

const std::string otherSerial = "FFFFFFFF-4E5F6071-8293A4B5";
// Both keys have the full 32 hex digits, so they pass the length check and can fail only when
// compared with what the chair sent.
const OskavelKeys wrongPair{"00112233445566778899aabbccddeeff", "ffeeddccbbaa99887766554433221100"};

// A strong chair whose keys are not stored, streaming until its frames have been
// counted as unreadable (so its identity answer and a strong frame are in hand).
void startWithUnknownKeys(ControllerRig& rig) {
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(StatusKind::needsKeys); }));
}

TEST(ControllerImport, TheRightPairIsVerifiedAndReadsTheChairAtOnce) {
  ControllerRig rig;
  startWithUnknownKeys(rig);
  // Without a serial the pair is taken to be for the connected chair, whose serial then appears in
  // the result.
  Import result = rig.controller->importKeys({std::nullopt, ControllerRig::chairKeys()});
  EXPECT_EQ(result, Import::verified(ControllerRig::chairSerial()));
  EXPECT_NE(rig.status().kind, StatusKind::needsKeys);  // the counters are back to 0
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(StatusKind::running); }));
  EXPECT_EQ(rig.keyStore->keys(ControllerRig::chairSerial()), ControllerRig::chairKeys());
  EXPECT_EQ(rig.keyStore->seen().count(ControllerRig::chairSerial()), 1u);
}

TEST(ControllerImport, APairThatFailsACheckIsNotSaved) {
  const OskavelKeys right = ControllerRig::chairKeys();
  struct Case {
    const char* name;
    OskavelKeys keys;
    std::optional<bool> key1OK, key2OK;
  };
  // Each key gets its own verdict, so a wrong KEY1 does not hide that KEY2 is right, or the other
  // way round.
  const Case cases[] = {
      {"both keys wrong", wrongPair, false, false},
      {"KEY1 wrong", {wrongPair.key1, right.key2}, false, true},
      {"KEY2 wrong", {right.key1, wrongPair.key2}, true, false},
  };
  // One rig serves all the cases, because a refused pair must leave the store and the status as
  // they were for the next one.
  ControllerRig rig;
  startWithUnknownKeys(rig);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Import result = rig.controller->importKeys({ControllerRig::chairSerial(), c.keys});
    EXPECT_EQ(result, Import::mismatch(ControllerRig::chairSerial(), c.key1OK, c.key2OK));
    EXPECT_EQ(rig.keyStore->keys(ControllerRig::chairSerial()), std::nullopt);
  }
  // The parser kept what it had: still no keys.
  EXPECT_TRUE(rig.statusIs(StatusKind::needsKeys));
}

TEST(ControllerImport, APairForAnotherChairIsSavedUncheckedAndListedAsAsked) {
  ControllerRig rig;
  startWithUnknownKeys(rig);
  // The second argument decides about the list only: with false the keys are stored, yet
  // savedChairs() stays empty.
  EXPECT_EQ(rig.controller->importKeys({otherSerial, wrongPair}, false),
            Import::savedUnverified(otherSerial));
  EXPECT_EQ(rig.keyStore->keys(otherSerial), wrongPair);
  EXPECT_TRUE(rig.controller->savedChairs().empty());
  // The result repeats the serial as it was typed, but the list holds it in upper case, and still
  // as one chair.
  EXPECT_EQ(rig.controller->importKeys({"ffffffff-4e5f6071-8293a4b5", wrongPair}, true),
            Import::savedUnverified("ffffffff-4e5f6071-8293a4b5"));
  ASSERT_EQ(rig.controller->savedChairs().size(), 1u);
  EXPECT_EQ(rig.controller->savedChairs()[0].serial, otherSerial);
  EXPECT_TRUE(rig.statusIs(StatusKind::needsKeys));  // the connected chair is untouched
}

// The key file as a slow disk writes it: each write waits until the test lets it
// through, and every write is counted.
class SlowKeyFile : public JSONFileSecrets {
 public:
  using JSONFileSecrets::JSONFileSecrets;
  // Both ways of writing are counted and held up, so an import that called set() once per pair
  // would show in the count too.
  void set(const OskavelKeys& keys, const std::string& serial) override {
    writes += 1;
    wait();
    JSONFileSecrets::set(keys, serial);
  }
  void apply(const std::vector<Change>& changes) override {
    writes += 1;
    wait();
    JSONFileSecrets::apply(changes);
  }
  // Gives up with false after ten seconds instead of hanging the test. The flag is not cleared
  // again, so this can wait for the first write only.
  bool waitUntilWriting() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return writing_; });
  }
  // The gate stays open from here on: later writes pass without stopping.
  void letThrough() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Atomic because the importing thread counts while the test's thread may read.
  std::atomic<int> writes = 0;

 private:
  // Announces the write under the mutex before sleeping, so the test cannot miss it. Sleeping
  // releases the mutex, which lets letThrough() in. After ten seconds without it the write goes
  // ahead anyway.
  void wait() {
    std::unique_lock lock(mutex_);
    writing_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
  }
  // Guards writing_ and open_; changed_ signals a change of either.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool writing_ = false;
  bool open_ = false;
};

// A key file of many chairs is one write, made after the controller's lock is released:
// chair input and the game bridge's frames never wait for the disk.
TEST(ControllerImport, ManyPairsAreWrittenOnceAndWithoutTheLock) {
  ControllerRig rig;
  auto file = std::make_shared<SlowKeyFile>(rig.dir.path() / "keys.json");
  // The slow file has to be in place before start(), so that the controller works with this store
  // from the beginning.
  rig.keyStore = std::make_unique<KeyStore>(rig.dir.path(), file);
  rig.start();
  std::vector<KeyStore::Parsed> pairs;
  // The counter makes every serial and first key distinct: i = 0 gives a serial ending in 00000000
  // and a key of 31 zeros and a 1, just the minimum length.
  for (int i = 0; i < 300; ++i) {
    char serial[32];
    std::snprintf(serial, sizeof serial, "0A1B2C3D-4E5F6071-%08X", i);
    char key[40];
    std::snprintf(key, sizeof key, "%032x", i + 1);
    pairs.push_back({std::string(serial), {key, std::string(32, 'f')}});
  }
  std::vector<Import> results;
  // The import blocks inside the slow file, so it needs a thread of its own. Its results may be
  // read only after the join.
  std::thread importing([&] { results = rig.controller->importKeys(pairs, false); });
  ASSERT_TRUE(file->waitUntilWriting());
  auto answered = std::async(std::launch::async, [&] { return rig.controller->savedChairs(); });
  // Five seconds is shorter than the ten a held write lasts, so a controller that kept its lock
  // during the write would fail here instead of answering late.
  EXPECT_EQ(answered.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the controller answers while the file is written";
  // Has to come before the join, which would otherwise sit out the write's full time limit.
  file->letThrough();
  importing.join();
  ASSERT_EQ(results.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Results come in the order of the pairs, one for each.
    EXPECT_EQ(results[i], Import::savedUnverified(*pairs[i].serial));
  }
  EXPECT_EQ(file->writes, 1) << "one write for the whole import";
  // A fresh object reads the file back, so this counts what reached the disk, not what the store
  // remembers.
  EXPECT_EQ(JSONFileSecrets(rig.dir.path() / "keys.json").loadAll().size(), pairs.size());
}

TEST(ControllerImport, KeysThatAreTooShortOrNoSerialAtAllAreRefused) {
  ControllerRig rig;
  EXPECT_EQ(rig.keyStore->keys(std::nullopt), std::nullopt);
  rig.start();
  // No link yet, so no chair to take the serial from.
  EXPECT_EQ(rig.controller->importKeys({std::nullopt, ControllerRig::chairKeys()}),
            Import::noSerial());
  // 31 digits, one too few. The length is checked even for a chair that is not connected, whose
  // keys could not be verified.
  OskavelKeys shortKey{"00112233445566778899aabbccddeef", wrongPair.key2};
  EXPECT_EQ(rig.controller->importKeys({otherSerial, shortKey}),
            Import::failed("The keys must be hex strings of at least 32 characters."));
  EXPECT_EQ(rig.keyStore->keys(otherSerial), std::nullopt);
}

// The commands as the emulator records them when they arrive encrypted; the same text sent in the
// clear would not compare equal.
std::vector<Command> encrypted(std::initializer_list<const char*> texts) {
  std::vector<Command> commands;
  for (const char* text : texts) {
    commands.push_back({text, true});
  }
  return commands;
}

TEST(ControllerIdentify, TheFirmwareIsReadOverUsbAndRemembered) {
  ControllerRig rig;
  // Keys must be stored before the link comes up, as a chair without them is not asked for its
  // firmware.
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.controller->firmwareVersion().has_value(); }));
  EXPECT_EQ(rig.controller->firmwareVersion(), rig.chair.config().firmware);
  // The stored copy is waited for separately, since it need not be written by the time the
  // controller reports the version.
  ASSERT_TRUE(rig.waitUntil([&] {
    return FirmwareVersions(rig.defaults).of(ControllerRig::chairSerial()) ==
           rig.chair.config().firmware;
  }));
  ASSERT_TRUE(rig.waitUntil([&] { return rig.chair.commands().size() >= 3; }));
  // The version is known before ">exit" has gone out, hence the wait for three commands; the extra
  // half second would reveal a fourth.
  rig.runFor(0.5);
  EXPECT_EQ(rig.chair.commands(), encrypted({">", ">identify", ">exit"}));
  EXPECT_FALSE(rig.chair.inCommandMode());
  ASSERT_EQ(rig.controller->savedChairs().size(), 1u);
  EXPECT_EQ(rig.controller->savedChairs()[0].firmware, rig.chair.config().firmware);
  EXPECT_TRUE(rig.controller->savedChairs()[0].connected);
}

TEST(ControllerIdentify, NoAnswerEndsTheDialogueUntilAskedAgain) {
  ControllerRig rig(ControllerRig::strongChair(), ControllerRig::Cable::serial, 4.0);
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  // The chair stays silent on the first step, so the dialogue can end only by its time-out.
  rig.chair.setReply(">", std::nullopt);
  rig.start();
  // The second command is ">exit", sent even though the chair never confirmed command mode.
  ASSERT_TRUE(rig.waitUntil([&] { return rig.chair.commands().size() >= 2; }));
  rig.runFor(4.0);  // longer than a step's wait: nothing further on this link
  EXPECT_EQ(rig.chair.commands(), encrypted({">", ">exit"}));
  EXPECT_EQ(rig.controller->firmwareVersion(), std::nullopt);

  rig.chair.setReply(">", "EnterCommandMode");
  // The link is still the same one, so only this explicit request starts a new dialogue.
  rig.controller->refreshFirmwareVersion();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.controller->firmwareVersion().has_value(); }));
  EXPECT_EQ(rig.controller->firmwareVersion(), rig.chair.config().firmware);
}

TEST(ControllerIdentify, AChairWithoutStoredKeysIsNotAsked) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(StatusKind::running); }));
  // Leaves time for a dialogue that must not come, since a plain chair is running without any
  // keys.
  rig.runFor(1.0);
  EXPECT_TRUE(rig.chair.commands().empty());
  // A firmware line the chair prints by itself is still taken.
  rig.chair.send(ChairRecords::line("i: Firmware 3.0.2, build 7"));
  EXPECT_TRUE(rig.waitUntil([&] { return rig.controller->firmwareVersion() == "3.0.2"; }));
  EXPECT_TRUE(rig.waitUntil(
      [&] { return FirmwareVersions(rig.defaults).of(ControllerRig::chairSerial()) == "3.0.2"; }));
}

TEST(ControllerChairs, LabelsAndTheConnectedMark) {
  ControllerRig rig;
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  rig.keyStore->save(wrongPair, otherSerial, true);
  rig.keyStore->setName("Desk", otherSerial);
  // Stored for a chair that is never connected here, so the list can have it only from the
  // defaults.
  FirmwareVersions::save(rig.defaults, "1.9", otherSerial);
  rig.start();
  // Without a serial there is no name to look up, and the general label is used.
  EXPECT_EQ(rig.controller->label(std::nullopt), "Oskavel");
  EXPECT_EQ(rig.controller->label(otherSerial), "Desk");
  for (const auto& chair : rig.controller->savedChairs()) {
    EXPECT_FALSE(chair.connected) << chair.serial;  // no link yet
  }
  // A stored pair that fits decodes the frames at once, but on the cable the chair is
  // known (and marked connected) only once it has answered who it is, a few round
  // trips later: running, then running with its serial.
  ASSERT_TRUE(rig.waitUntil([&] {
    return rig.status() ==
           OskavelController::Status::running(ControllerRig::chairSerial(), "strong");
  }));
  auto chairs = rig.controller->savedChairs();
  ASSERT_EQ(chairs.size(), 2u);
  for (const auto& chair : chairs) {
    SCOPED_TRACE(chair.serial);
    EXPECT_EQ(chair.connected, chair.serial == ControllerRig::chairSerial());
    EXPECT_EQ(chair.label, rig.controller->label(chair.serial));
    if (chair.serial == otherSerial) {
      EXPECT_EQ(chair.name, "Desk");
      EXPECT_EQ(chair.firmware, "1.9");
    }
  }
}

TEST(ControllerChairs, RenamingToATakenNameFailsAndKeepsTheName) {
  ControllerRig rig;
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  rig.keyStore->save(wrongPair, otherSerial, true);
  rig.start();
  rig.controller->renameChair(otherSerial, "Desk");
  // Read after the first rename, so the comparison below covers only the attempt that fails.
  std::string before = rig.controller->label(ControllerRig::chairSerial());
  try {
    // Names clash regardless of case and surrounding blanks: " desk " meets "Desk". The message
    // quotes the trimmed text in the case it was typed.
    rig.controller->renameChair(ControllerRig::chairSerial(), " desk ");
    FAIL() << "no error";
  } catch (const KeyStore::NameError& error) {
    EXPECT_STREQ(error.what(),
                 "Another Oskavel is already called \u201C"
                 "desk"
                 "\u201D.");
  }
  EXPECT_EQ(rig.controller->label(ControllerRig::chairSerial()), before);
  EXPECT_EQ(rig.controller->label(otherSerial), "Desk");
}

TEST(ControllerChairs, ForgettingTheConnectedChairDropsItsKeysAndStartsOver) {
  ControllerRig rig;
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  rig.keyStore->save(wrongPair, otherSerial, true);
  rig.keyStore->setName("Desk", otherSerial);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(StatusKind::running); }));

  // Forgetting removes the keys, the name and the mark of having been seen together.
  rig.controller->forgetChair(otherSerial);
  EXPECT_EQ(rig.keyStore->keys(otherSerial), std::nullopt);
  EXPECT_EQ(rig.keyStore->name(otherSerial), std::nullopt);
  EXPECT_EQ(rig.keyStore->seen().count(otherSerial), 0u);
  // Time for a mistaken restart of the connected chair to show in the status.
  rig.runFor(0.3);
  EXPECT_TRUE(rig.statusIs(StatusKind::running));  // another chair: nothing changes here

  FirmwareVersions::save(rig.defaults, "2.4.1", ControllerRig::chairSerial());
  rig.controller->forgetChair(ControllerRig::chairSerial());
  EXPECT_EQ(rig.keyStore->keys(ControllerRig::chairSerial()), std::nullopt);
  // The cable is still plugged in, but a connected chair whose record is gone is not listed.
  EXPECT_TRUE(rig.controller->savedChairs().empty());
  EXPECT_EQ(rig.controller->fetchState().kind, OskavelController::FetchState::Kind::idle);
  // Not immediate: the chair goes on streaming, and its frames must first be found unreadable
  // again without the keys.
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(StatusKind::needsKeys); }));
  // The firmware entry stays.
  EXPECT_EQ(FirmwareVersions(rig.defaults).of(ControllerRig::chairSerial()), "2.4.1");
}

}  // namespace
}  // namespace oskavel
