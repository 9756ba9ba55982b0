/*
 * Makes what the updater's tests work on: signatures from a throwaway key, zip archives as bytes,
 * and application folders whose program is a shell script. `releaseArchive()` and
 * `installFakeApp()` lay out the same three files, both with a script from `fakeProgram()`, and
 * `folderContents()` lists a folder so that two states can be compared. `ZipBuilder` records its
 * entries first and writes to disk only in `build()`.
 */
#include "support/update/UpdateKit.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/update/UpdateSignature.h"
#include "support/common/TempDir.h"

namespace oskavel {

namespace fs = std::filesystem;

SigningKey::SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free) {
  if (!key_) {
    throw std::runtime_error("no Ed25519 key");
  }
}

SigningKey::~SigningKey() = default;

QString SigningKey::publicKey() const {
  unsigned char raw[32];
  size_t length = sizeof raw;
  // `length` goes in as the buffer's size and comes out as the number of bytes written, 32 for
  // Ed25519.
  EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length)).toBase64());
}

QString SigningKey::sign(const QByteArray& message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  unsigned char signature[64];
  size_t length = sizeof signature;
  // Ed25519 does its own hashing, so the digest stays null and the whole message is signed in one
  // call instead of in updates.
  if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(message.constData()),
                     static_cast<size_t>(message.size())) != 1) {
    throw std::runtime_error("signing failed");
  }
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length))
          .toBase64());
}

QString SigningKey::signRelease(const QString& version, const QByteArray& zip) const {
  return sign(UpdateSignature::message(version, zip));
}

ZipBuilder& ZipBuilder::file(const std::string& name, const std::string& content, unsigned mode) {
  // The type bits let `build()` tell folders from other entries, and they reach the archive
  // together with the permissions.
  entries_.push_back({name, content, S_IFREG | mode});
  return *this;
}

ZipBuilder& ZipBuilder::folder(const std::string& name) {
  entries_.push_back({name, {}, S_IFDIR | 0755});
  return *this;
}

ZipBuilder& ZipBuilder::link(const std::string& name, const std::string& target) {
  // A zip stores a symbolic link as an entry whose content is the target path; the type bits are
  // what make it a link.
  entries_.push_back({name, target, S_IFLNK | 0777});
  return *this;
}

QByteArray ZipBuilder::build() const {
  TempDir dir;
  const fs::path path = dir.path() / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) {
    throw std::runtime_error("zip_open failed");
  }
  for (const auto& entry : entries_) {
    zip_int64_t index = -1;
    if (S_ISDIR(entry.mode)) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // The source points into `entries_` without copying (last argument 0), and libzip reads it
      // during `zip_close()`, so the entries must stay unchanged until then.
      zip_source_t* source =
          zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
      // `zip_file_add()` takes over the source only on success; after a failure it still belongs
      // to this code.
      if (index < 0) {
        zip_source_free(source);
      }
    }
    // Unix modes sit in the upper 16 bits of the attributes: a regular 0644 file has mode 0100644,
    // which is 0x81a4, and is stored as 0x81a40000.
    if (index < 0 || zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                                      ZIP_OPSYS_UNIX, entry.mode << 16) != 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot add " + entry.name);
    }
  }
  if (zip_close(archive) != 0) {
    // A failed close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    throw std::runtime_error("zip_close failed");
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return QByteArray::fromStdString(bytes.str());
}

std::string fakeProgram(const std::string& version, const std::string& versionAnswer) {
  // In the script `answer` lands between single quotes and `version` between double quotes, so
  // neither may hold characters the shell acts on there. With version 1.2 and arguments `a b`, the
  // launch file reads `1.2 a b`; `>` replaces the text of an earlier launch, and `>>` adds the
  // failure line below.
  const std::string answer = versionAnswer.empty() ? "Oskavel " + version : versionAnswer;
  return "#!/bin/sh\n"
         "if [ \"$1\" = --version ]; then echo '" +
         answer +
         "'; exit 0; fi\n"
         "[ -n \"$OSKAVEL_TEST_LAUNCHED\" ] || exit 0\n"
         "echo \"" +
         version +
         " $*\" > \"$OSKAVEL_TEST_LAUNCHED\"\n"
         "if [ -n \"$OSKAVEL_UPDATE_FAILED\" ]; then\n"
         "  echo \"failed: $OSKAVEL_UPDATE_FAILED\" >> \"$OSKAVEL_TEST_LAUNCHED\"\n"
         "fi\n";
}

ZipBuilder releaseArchive(const std::string& version, const std::string& top, unsigned programMode,
                          const std::string& versionAnswer) {
  ZipBuilder zip;
  zip.folder(top + "/")
      .file(top + "/oskavel", fakeProgram(version, versionAnswer), programMode)
      .file(top + "/oskavel-app.marker", "Oskavel application folder\n")
      .file(top + "/VERSION", version + "\n");
  return zip;
}

void installFakeApp(const fs::path& folder, const std::string& version) {
  fs::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the script is written out before
  // its mode changes.
  std::ofstream(folder / "oskavel") << fakeProgram(version);
  fs::permissions(folder / "oskavel", fs::perms(0755));
  std::ofstream(folder / "oskavel-app.marker") << "Oskavel application folder\n";
  std::ofstream(folder / "VERSION") << version << "\n";
}

std::vector<std::pair<std::string, std::string>> folderContents(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> contents;
  std::error_code error;
  // A missing folder or a failed step ends the loop through `error`; a missing folder gives an
  // empty list.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const auto relative = it->path().lexically_relative(folder).string();
    // Tested first, because `is_regular_file()` follows links and would record the target's
    // content instead.
    if (it->is_symlink()) {
      contents.emplace_back(relative, "-> " + fs::read_symlink(it->path()).string());
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      contents.emplace_back(relative, bytes.str());
    } else {
      contents.emplace_back(relative + "/", "");
    }
  }
  // Directory order is unspecified, so two listings can be compared only once sorted.
  std::sort(contents.begin(), contents.end());
  return contents;
}

}  // namespace oskavel
