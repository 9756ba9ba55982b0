#pragma once

#include <openssl/evp.h>

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace oskavel {

// An Ed25519 key pair made for one test: throwaway, in memory only.
class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // The raw 32-byte public key in base64, as the build setting holds it.
  QString publicKey() const;
  // Base64 of the signature over `message`.
  QString sign(const QByteArray& message) const;
  // Base64 of the signature over the updater's message for that version and archive.
  QString signRelease(const QString& version, const QByteArray& zip) const;

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// A zip archive built entry by entry, for the updater's tests; names are written as
// given, hostile ones included.
class ZipBuilder {
 public:
  ZipBuilder& file(const std::string& name, const std::string& content, unsigned mode = 0644);
  ZipBuilder& folder(const std::string& name);
  ZipBuilder& link(const std::string& name, const std::string& target);
  QByteArray build() const;

 private:
  struct Entry {
    std::string name;
    std::string content;
    unsigned mode;  // with the file type bits
  };
  std::vector<Entry> entries_;
};

// An application folder as a release archive holds it: "oskavel/" with the marker, a
// VERSION file and an "oskavel" shell script (fakeProgram) with `programMode`.
ZipBuilder releaseArchive(const std::string& version, const std::string& top = "oskavel",
                          unsigned programMode = 0755, const std::string& versionAnswer = {});

// The stand-in of the application's binary: with --version it prints `versionAnswer`
// ("Oskavel <version>" when empty) and ends; otherwise it writes "<version> <args>" to
// the file named by $OSKAVEL_TEST_LAUNCHED, and then the failure it was told of by
// $OSKAVEL_UPDATE_FAILED (as "failed: <text>") when that is set.
std::string fakeProgram(const std::string& version, const std::string& versionAnswer = {});

// Writes such an installed application folder at `folder`.
void installFakeApp(const std::filesystem::path& folder, const std::string& version);

// Every file below `folder` (links as their target) with its content, for comparing a
// folder before and after.
std::vector<std::pair<std::string, std::string>> folderContents(
    const std::filesystem::path& folder);

}  // namespace oskavel
