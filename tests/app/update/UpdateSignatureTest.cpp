/*
 * Checks the signatures that tie an update archive to its version. The signed message is a fixed
 * tag, the version and the archive's bytes, so a signature fails if the version, the archive or
 * the key differs. Throwaway keys serve for most of the tests, and one test signs with the openssl
 * command line to show that both sides build the same message.
 */
#include "app/update/UpdateSignature.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "support/common/Installed.h"
#include "support/common/TempDir.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

TEST(UpdateSignature, MessageIsTheTagTheVersionALineFeedAndTheArchive) {
  const QByteArray message =
      UpdateSignature::message(QStringLiteral("1.2"), QByteArray("PK\x03", 3));
  // The lengths are the tag with its line feed (14 + 1 = 15), "1.2" with its line feed (4), and
  // three archive bytes. An archive may contain zero bytes, so lengths are given rather than found
  // from a terminator.
  EXPECT_EQ(message, QByteArray("oskavel-update\n1.2\nPK\x03", 15 + 4 + 3));
}

TEST(UpdateSignature, OnlyTheSignatureOfThatVersionAndArchiveUnderThatKeyHolds) {
  SigningKey key;
  SigningKey other;
  const char archive[] = "PK\x03\x04 an archive";
  // The - 1 leaves out the terminating zero that the compiler adds to the literal, which is not
  // part of the archive.
  const QByteArray zip(archive, sizeof archive - 1);
  const QString good = key.signRelease(QStringLiteral("1.2"), zip);
  QByteArray flipped = zip;
  flipped[5] = static_cast<char>(flipped[5] ^ 0x01);

  const struct {
    const char* name;
    QString version;
    QByteArray zip;
    QString signature;
    QString publicKey;
    bool valid;
  } cases[] = {
      {"genuine", QStringLiteral("1.2"), zip, good, key.publicKey(), true},
      {"one byte changed", QStringLiteral("1.2"), flipped, good, key.publicKey(), false},
      {"signed for another version", QStringLiteral("1.3"), zip, good, key.publicKey(), false},
      {"another key", QStringLiteral("1.2"), zip, other.signRelease(QStringLiteral("1.2"), zip),
       key.publicKey(), false},
      {"empty signature", QStringLiteral("1.2"), zip, QString(), key.publicKey(), false},
      {"not base64", QStringLiteral("1.2"), zip, QStringLiteral("not*base64!"), key.publicKey(),
       false},
      {"base64 with a line break", QStringLiteral("1.2"), zip,
       good.left(20) + QLatin1Char('\n') + good.mid(20), key.publicKey(), false},
      {"a short signature", QStringLiteral("1.2"), zip, good.left(40), key.publicKey(), false},
      {"no key", QStringLiteral("1.2"), zip, good, QString(), false},
      {"a key of the wrong length", QStringLiteral("1.2"), zip, good, QStringLiteral("AAAA"),
       false},
  };
  // A malformed signature or key must give a plain false, just like a wrong one, so a caller has
  // only one kind of refusal to handle.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateSignature::verify(c.version, c.zip, c.signature, c.publicKey), c.valid);
  }
}

// The release signing that the README gives, with the openssl tool.
TEST(UpdateSignature, AReleaseSignedWithTheOpensslToolVerifies) {
  OSKAVEL_SKIP_UNLESS_INSTALLED(
      !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(), "no openssl tool");
  TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  auto shell = [&](const QString& command) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << command.toStdString();
    // base64 ends its output with a line feed. It has to be trimmed, because the strict decoder
    // refuses text with line breaks.
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
  };
  shell(QStringLiteral("openssl genpkey -algorithm ed25519 -out release-key.pem"));
  // The DER form of an Ed25519 public key is a fixed header followed by the raw key, so the last
  // 32 bytes are the key itself.
  const QString publicKey = shell(QStringLiteral(
      "openssl pkey -in release-key.pem -pubout -outform DER | tail -c 32 | base64"));
  const QByteArray zip = releaseArchive("1.2.0").build();
  {
    // The inner block closes the file, and so writes out its buffer, before the shell commands
    // read it.
    QFile file(folder + QStringLiteral("/oskavel-1.2.0.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
  }
  shell(
      QStringLiteral("printf 'oskavel-update\\n%s\\n' 1.2.0 | cat - oskavel-1.2.0.zip > message"));
  // Ed25519 signs the message itself, not a digest made beforehand, hence -rawin. With -w0 the 64
  // signature bytes come out as 88 characters on one line.
  const QString signature = shell(QStringLiteral(
      "openssl pkeyutl -sign -rawin -inkey release-key.pem -in message | base64 -w0"));
  EXPECT_TRUE(UpdateSignature::verify(QStringLiteral("1.2.0"), zip, signature, publicKey));
  EXPECT_FALSE(UpdateSignature::verify(QStringLiteral("1.2.1"), zip, signature, publicKey));
}

TEST(UpdateSignature, Base64IsStrict) {
  EXPECT_EQ(UpdateSignature::decodeBase64(QStringLiteral("b2s=")), QByteArray("ok"));
  EXPECT_EQ(UpdateSignature::decodeBase64(QString()), QByteArray());
  // Refused are missing or surplus padding, padding in the middle, spaces, and the - and _ of the
  // URL alphabet, so a lenient decoder that skips unknown characters would fail here.
  for (const char* text : {"b2s", "b2s==", "b=2s", "b2s =", " b2s=", "b2-_"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(UpdateSignature::decodeBase64(QString::fromLatin1(text)));
  }
}

}  // namespace
}  // namespace oskavel
