// The key import and the saved chairs through the real controller and key store, in a
// temporary data folder, with the chair emulator on a pseudo-terminal: keys pasted,
// keys from files, keys that do not fit, text that holds none; rename and forget.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringEncoder>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "chair/controller/ControllerRig.h"
#include "settings/ChairsTab.h"
#include "settings/presenters/ChairsTabPresenter.h"
#include "settings/presenters/KeyImportFlow.h"

namespace oskavel::test {
namespace {

using Kind = ChairStatus::Kind;

// The dialogs' answers and the chair are simulated here; the code between them is real.
// KeyImportFlow and ChairsTabPresenter call an OskavelController, which tries keys on the emulated
// chair and keeps them in a KeyStore on disk. The alert hook plays the user: an alert with a text
// editor is the import question and gets the test's answer, other alerts of the import are
// recorded in `told`. Whether something was saved is read through a fresh KeyStore on the same
// folder, so a value held in memory alone does not pass.
const std::string otherSerial = "FFFFFFFF-4E5F6071-8293A4B5";

// The first line holds no key, so the import also has to find the keys among other text.
std::string pastedKeys(const OskavelKeys& keys, const std::string& serial) {
  return "Oskavel keys\nSN=" + serial + "\nKEY1=" + keys.key1 + "\nKEY2=" + keys.key2 + "\n";
}

class KeyImportTest : public ::testing::Test {
 protected:
  // A strong chair on the cable whose keys this computer does not have yet.
  void SetUp() override {
    controller =
        std::make_unique<OskavelController>(rig.engine, keyStore, rig.defaults, rig.options());
    controller->start();
    // The controller reaches this status some time after start(). A fatal failure in SetUp skips
    // the test's body, so no test runs against a chair that isn't ready.
    ASSERT_TRUE(rig.waitUntil([&] { return controller->status().kind == Kind::needsKeys; }));
  }

  // Runs the import dialog: `fill` gets its text field and answers it.
  void runImport(const std::function<int(QPlainTextEdit&)>& fill) {
    KeyImportFlow::Hooks hooks;
    hooks.chair = controller.get();
    hooks.keyServerHost = "keys.example.org";
    hooks.chooseFile = [this] { return chosen; };
    // `fill` returns the number of the pressed button, which the flow takes as the user's choice.
    // Alerts without the editor only inform, so the first button closes them.
    hooks.runAlert = [this, fill](const Alert& alert) {
      if (auto* field = qobject_cast<QPlainTextEdit*>(alert.accessory)) {
        prefill = field->toPlainText();
        return fill(*field);
      }
      told.emplace_back(alert.messageText.toStdString(), alert.informativeText.toStdString());
      return Alert::firstButton;
    };
    // Counts the imports that went through: it is 1 after a verified save and stays 0 when no keys
    // were found or the file was refused.
    hooks.done = [this] { ++done; };
    KeyImportFlow(hooks).run();
  }
  void paste(const std::string& text) {
    runImport([text](QPlainTextEdit& field) {
      field.setPlainText(QString::fromStdString(text));
      return Alert::firstButton;
    });
  }
  // The third button is Choose File; the flow then calls the chooseFile hook, which returns the
  // path set here. `chosen` keeps its value for later imports until it is changed.
  void chooseFile(const std::filesystem::path& path) {
    chosen = QString::fromStdString(path.string());
    runImport([](QPlainTextEdit&) { return Alert::thirdButton; });
  }
  // Binary mode keeps the bytes as given, which the UTF-16 files need. The temporary stream is
  // closed at the end of its statement, so the file is complete before anyone gets the path. An
  // existing file of that name is replaced.
  std::filesystem::path write(const std::string& name, const QByteArray& bytes) {
    const auto path = rig.dir.path() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
    return path;
  }
  bool saved(const std::string& serial) {
    return KeyStore(data).keys(serial).has_value();  // read back from the files
  }
  // The label is asked for at the time of the call, so this is called after the import whose text
  // it is compared with.
  std::string verifiedText() {
    return "Keys for " + controller->label(ControllerRig::chairSerial()) +
           " saved and verified. You're all set.";
  }

  // The order of these members matters: the folder comes from the rig and the key store from the
  // folder. Destruction runs the other way, so the controller goes first, while the engine and the
  // store still exist.
  ControllerRig rig;
  std::filesystem::path data = rig.dir.path() / "data";
  KeyStore keyStore{data};
  std::unique_ptr<OskavelController> controller;
  // Empty stands for a file dialog that was cancelled.
  std::optional<QString> chosen;
  QString prefill;
  std::vector<std::pair<std::string, std::string>> told;
  int done = 0;
};

TEST_F(KeyImportTest, PastedKeysOfTheConnectedChairAreVerifiedAndItRunsAtOnce) {
  paste(pastedKeys(ControllerRig::chairKeys(), ControllerRig::chairSerial()));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_pair(std::string("Import Keys"), verifiedText()));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(saved(ControllerRig::chairSerial()));
  // The verdict on the keys is already in `told` when paste() returns, but the chair starts
  // running later and has to be waited for.
  ASSERT_TRUE(rig.waitUntil([&] { return controller->status().kind == Kind::running; }));
  ASSERT_EQ(controller->savedChairs().size(), 1u);
  EXPECT_TRUE(controller->savedChairs()[0].connected);
}

TEST_F(KeyImportTest, KeysThatDoNotFitTheChairAreNotSaved) {
  // Both keys are well-formed, 32 hex digits each, so it is the connected chair that turns them
  // down and not the parser.
  paste(pastedKeys({"00112233445566778899aabbccddeeff", "ffeeddccbbaa99887766554433221100"},
                   ControllerRig::chairSerial()));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].second,
            "These keys don't match the connected Oskavel. Nothing was saved. Check that "
            "you copied the keys listed under this Oskavel's serial number.");
  EXPECT_FALSE(saved(ControllerRig::chairSerial()));
  EXPECT_EQ(controller->status().kind, Kind::needsKeys);
}

TEST_F(KeyImportTest, TextWithoutKeysSaysSoAndCancelEndsQuietly) {
  paste("Dear Varnel, my chair's serial is on the sticker. Thanks!");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_pair(std::string("No keys found"),
                                    std::string("Paste the two long hex keys (KEY1 and KEY2), "
                                                "optionally with Oskavel's SN= line.")));
  EXPECT_EQ(done, 0);
  // The size of `told` stays at 1 from the paste above, so any alert after Cancel would show as a
  // second entry.
  runImport([](QPlainTextEdit& field) {
    field.setPlainText(QStringLiteral("KEY1=00112233445566778899aabbccddeeff"));
    return Alert::secondButton;
  });
  EXPECT_EQ(told.size(), 1u) << "Cancel: no alert, nothing imported";
}

TEST_F(KeyImportTest, TheDialogStartsWithKeysFromTheClipboardOnly) {
  const std::string keys = pastedKeys(ControllerRig::chairKeys(), ControllerRig::chairSerial());
  QGuiApplication::clipboard()->setText(QString::fromStdString(keys));
  runImport([](QPlainTextEdit&) { return Alert::secondButton; });
  EXPECT_EQ(prefill, QString::fromStdString(keys));
  // Text without keys must leave the field empty, not be offered for import.
  QGuiApplication::clipboard()->setText(QStringLiteral("a shopping list"));
  runImport([](QPlainTextEdit&) { return Alert::secondButton; });
  EXPECT_EQ(prefill, QString());
}

// UTF-16 in either order, with or without a byte order mark: a file without one is
// valid UTF-8 too, with a NUL byte beside every letter.
TEST_F(KeyImportTest, KeyFilesInUtf16OfEitherOrderAreRead) {
  const QString text =
      QString::fromStdString(pastedKeys(ControllerRig::chairKeys(), ControllerRig::chairSerial()));
  // The letter O is 4F 00 in little-endian order and 00 4F in big-endian order. The byte order
  // marks are FF FE and FE FF, and the rows without one leave the reader just the position of the
  // zero bytes to go by.
  const struct {
    QStringConverter::Encoding encoding;
    bool bom;
  } files[] = {{QStringConverter::Utf16LE, true},
               {QStringConverter::Utf16LE, false},
               {QStringConverter::Utf16BE, true},
               {QStringConverter::Utf16BE, false}};
  for (const auto& file : files) {
    QStringEncoder encoder(file.encoding, file.bom ? QStringConverter::Flag::WriteBom
                                                   : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    // readFile() is called directly so that the whole text can be compared. A byte order mark left
    // at its start would make the comparison fail.
    const auto read =
        KeyImportFlow::readFile(QString::fromStdString(write("keys-utf16.txt", bytes).string()));
    EXPECT_EQ(read.kind, KeyImportFlow::FileText::Kind::text) << file.encoding << file.bom;
    EXPECT_EQ(read.text, text) << file.encoding << file.bom;
  }
}

TEST_F(KeyImportTest, KeyFilesAreReadAsUtf8OrUtf16AndOthersAreRefused) {
  const OskavelKeys keys = ControllerRig::chairKeys();
  QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  const QByteArray wide =
      utf16.encode(QString::fromStdString(pastedKeys(keys, ControllerRig::chairSerial())));
  chooseFile(write("keys-utf16.txt", wide));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].second, verifiedText());

  // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte. Three bytes are also an
  // odd number, while UTF-16 comes in pairs.
  const QByteArray notText("\xC3\x28\xFF", 3);  // neither UTF-8 nor whole UTF-16
  chooseFile(write("keys.bin", notText));
  EXPECT_EQ(told.size(), 1u) << "a file that is not text ends the import silently";

  // One byte over the limit, and all of it spaces: the content is valid text, so the size is the
  // one reason to refuse it.
  chooseFile(write("huge.txt", QByteArray(KeyImportFlow::maxFileBytes + 1, ' ')));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1].first, "This isn't a key file");
  EXPECT_EQ(told[1].second,
            "\u201Chuge.txt\u201D is larger than a key file can be (1 MB at most). Choose the "
            "file that holds Oskavel's keys.");

  // `chosen` still names huge.txt, and without the reset the same refusal would come a third time
  // into `told`.
  chosen.reset();  // the file dialog was cancelled
  runImport([](QPlainTextEdit&) { return Alert::thirdButton; });
  EXPECT_EQ(told.size(), 2u);
}

// A FIFO would hold the main thread in open() until something writes into it; a
// device may never end. Neither is opened: the refusal comes at once, before the
// stand-in writer below would let a blocked open go on (it then finds no keys).
TEST_F(KeyImportTest, AFileThatIsNotARegularFileIsRefusedWithoutBeingOpened) {
  const auto fifo = rig.dir.path() / "keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = rig.dir.path() / "keys-folder";
  std::filesystem::create_directory(folder);
  // `name` is the last part of the path, as the alert quotes it: "/dev/zero" appears as "zero".
  const struct {
    std::filesystem::path path;
    std::string name;
  } cases[] = {{fifo, "keys.fifo"}, {"/dev/zero", "zero"}, {folder, "keys-folder"}};

  std::mutex mutex;
  std::condition_variable changed;
  bool returned = false;
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    // When the refusals come in time, `returned` ends the wait and the FIFO is left alone. After
    // 30 seconds without it, opening the FIFO for writing releases a reader stuck in open(), so
    // the test fails instead of hanging.
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) {
      ::close(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));  // lets a blocked open return
    }
  });
  for (const auto& file : cases) {
    chooseFile(file.path);
  }
  {
    // The flag is set under the lock, so the writer cannot miss it between testing it and going to
    // sleep.
    std::lock_guard lock(mutex);
    returned = true;
  }
  changed.notify_all();
  // Joined before the first ASSERT, because a fatal failure returns from the test, and destroying
  // a thread that is still joinable ends the whole program.
  writer.join();

  // Fatal, since the loop below uses the index of `told` for `cases` as well.
  ASSERT_EQ(told.size(), std::size(cases));
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].first, "This isn't a key file") << cases[i].name;
    EXPECT_EQ(told[i].second, "\u201C" + cases[i].name +
                                  "\u201D isn't a regular file (a pipe, a device or a folder). "
                                  "Choose the file that holds Oskavel's keys.");
  }
  EXPECT_EQ(done, 0);

  // A link to a key file is read as the file.
  const auto keys =
      write("keys.txt", QByteArray::fromStdString(
                            pastedKeys(ControllerRig::chairKeys(), ControllerRig::chairSerial())));
  const auto link = rig.dir.path() / "keys-link.txt";
  std::filesystem::create_symlink(keys, link);
  chooseFile(link);
  ASSERT_EQ(told.size(), std::size(cases) + 1);
  EXPECT_EQ(told.back().second, verifiedText());
}

TEST_F(KeyImportTest, AFileOfSeveralChairsSavesEachThatFits) {
  // Three entries with three outcomes: the connected chair's own keys are verified, the absent
  // chair's keys are saved unchecked, and the last pair is too short and refused. That gives the
  // "2 of 3" in the summary, followed by one paragraph for the verified chair and one for the
  // refused pair.
  const std::string json =
      "{\"" + ControllerRig::chairSerial() + "\": {\"key1\": \"" + ControllerRig::chairKeys().key1 +
      "\", \"key2\": \"" + ControllerRig::chairKeys().key2 + "\"}, \"" + otherSerial +
      "\": {\"key1\": \"00112233445566778899aabbccddeeff\", \"key2\": "
      "\"ffeeddccbbaa99887766554433221100\"}, \"0B1B2C3D-4E5F6071-8293A4B5\": {\"key1\": "
      "\"short\", \"key2\": \"00\"}}";
  chooseFile(write("keys.json", QByteArray::fromStdString(json)));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].second,
            "Saved the keys for 2 of 3 Oskavels. Each one appears under Saved Oskavels once it's "
            "plugged into this computer.\n\n" +
                verifiedText() +
                "\n\nCould not save the keys: The keys must be hex strings of at least 32 "
                "characters.");
  EXPECT_TRUE(saved(otherSerial));
  ASSERT_EQ(controller->savedChairs().size(), 1u)
      << "the other chair is listed once it is plugged in";
  EXPECT_EQ(controller->savedChairs()[0].serial, ControllerRig::chairSerial());
}

TEST_F(KeyImportTest, RenameAndForgetGoThroughTheKeyStore) {
  paste(pastedKeys(ControllerRig::chairKeys(), ControllerRig::chairSerial()));
  paste(pastedKeys({"00112233445566778899aabbccddeeff", "ffeeddccbbaa99887766554433221100"},
                   otherSerial));
  ASSERT_EQ(controller->savedChairs().size(), 2u)
      << "one pair imported by itself is listed at once";

  QString typed;
  std::vector<std::pair<std::string, std::string>> alerts;
  ChairsTabPresenter::Hooks hooks;
  hooks.chair = controller.get();
  // `typed` is captured by reference, so each rename below gets the text set just before it. The
  // forget question has no line edit and is simply confirmed with the first button.
  hooks.runAlert = [&](const Alert& alert) {
    if (auto* field = qobject_cast<QLineEdit*>(alert.accessory)) {
      field->setText(typed);
    }
    alerts.emplace_back(alert.messageText.toStdString(), alert.informativeText.toStdString());
    return Alert::firstButton;
  };
  ChairsTabPresenter chairs(hooks);
  std::unique_ptr<ChairsTab> owned(chairs.tab());
  chairs.refresh();

  // The spaces around the name are gone in the stored one.
  typed = QStringLiteral(" Office ");
  chairs.renameChair(otherSerial);
  EXPECT_EQ(KeyStore(data).name(otherSerial), "Office");
  // After trimming, "office" differs from the stored "Office" in case alone and still counts as
  // taken. The alert quotes the trimmed text as it was typed.
  typed = QStringLiteral("  office");
  chairs.renameChair(ControllerRig::chairSerial());
  EXPECT_EQ(alerts.back(), std::make_pair(std::string("Could not save the name"),
                                          std::string("Another Oskavel is already called "
                                                      "\u201Coffice\u201D.")));
  typed.clear();
  chairs.renameChair(otherSerial);
  // A missing name becomes an empty string here, so the check needs no separate test for whether a
  // name is stored.
  EXPECT_TRUE(KeyStore::isDefaultName(KeyStore(data).name(otherSerial).value_or("")))
      << "an empty name gives a default one";

  // Read before forgetting, while the chair is still saved, because the question quotes this
  // label.
  const std::string label = controller->label(ControllerRig::chairSerial());
  chairs.forgetChair(ControllerRig::chairSerial());
  EXPECT_EQ(alerts.back().first, "Forget \u201C" + label + "\u201D?");
  EXPECT_FALSE(saved(ControllerRig::chairSerial()));
  EXPECT_EQ(controller->savedChairs().size(), 1u);
  // The chair is still on the cable, so the controller goes back to asking for its keys, which
  // again takes a moment.
  ASSERT_TRUE(rig.waitUntil([&] { return controller->status().kind == Kind::needsKeys; }))
      << "the connected chair's keys are gone";
}

}  // namespace
}  // namespace oskavel::test
