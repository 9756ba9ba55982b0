/*
 * Tests unpacking of release archives held in memory into a folder on disk. Archives are put
 * together entry by entry with a builder, unpacked into temporary folders, and the result is read
 * back from the file system. An empty string means success and a text means refusal, so hostile
 * names, damaged data and exceeded limits are checked by a non-empty result. The rule for link
 * targets is also tested directly, without an archive.
 */
#include "app/update/UpdateArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/common/TempDir.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

TEST(UpdateArchive, UnpacksFilesFoldersModesAndInwardLinks) {
  TempDir dir;
  const QByteArray zip = releaseArchive("1.2")
                             .file("oskavel/lib/libx.so.1", "library")
                             .link("oskavel/lib/libx.so", "libx.so.1")
                             .file("oskavel/setuid", "s", 04777)
                             .build();
  ASSERT_EQ(UpdateArchive::unpack(zip, dir.path()), "");
  auto contents = folderContents(dir.path() / "oskavel");
  ASSERT_EQ(contents.size(), 7u);
  // The comparison expects byte order: capitals come before small letters, so VERSION is at 0, the
  // three lib entries at 1 to 3 and the start script at 4. It is checked by its first bytes only
  // and then taken out, so the rest can be compared exactly.
  EXPECT_EQ(contents[4].first, "oskavel");
  EXPECT_EQ(contents[4].second.rfind("#!/bin/sh", 0), 0u);
  contents.erase(contents.begin() + 4);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"VERSION", "1.2\n"},
      {"lib/", ""},
      {"lib/libx.so", "-> libx.so.1"},
      {"lib/libx.so.1", "library"},
      {"oskavel-app.marker", "Oskavel application folder\n"},
      {"setuid", "s"},
  };
  EXPECT_EQ(contents, expected);
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "oskavel" / "oskavel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  // Set-id bits and group or other write never come along.
  ASSERT_EQ(::stat((dir.path() / "oskavel" / "setuid").c_str(), &info), 0);
  // The entry asked for 04777. Dropping the set-user-id bit 04000 and the write bits 0022 leaves
  // 0755.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(UpdateArchive, RefusesEverythingThatLeavesTheFolder) {
  // Each archive breaks one rule. The link cases cover targets that are absolute, that climb and
  // that name their own folder; the entry case first makes the link in and then tries to write
  // through it.
  const struct {
    const char* name;
    ZipBuilder zip;
  } cases[] = {
      {"climbing name", ZipBuilder().file("../escaped", "x")},
      {"climbing deeper", ZipBuilder().file("oskavel/../../escaped", "x")},
      {"absolute name", ZipBuilder().file("/tmp/escaped", "x")},
      {"absolute link", ZipBuilder().link("oskavel/out", "/etc")},
      {"climbing link", ZipBuilder().link("oskavel/out", "../..")},
      {"link to itself", ZipBuilder().link("oskavel/here", ".")},
      {"entry through a link",
       ZipBuilder().link("in", "sub").file("sub/x", "1").file("in/x2", "2")},
      {"name of the folder itself", ZipBuilder().file("./", "x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The target sits one level below the temporary folder, so a file that climbed one step, such
    // as ../escaped, would appear beside it and be caught by the listing below.
    const fs::path target = dir.path() / "target";
    fs::create_directories(target);
    EXPECT_NE(UpdateArchive::unpack(c.zip.build(), target), "");
    // Nothing outside the target folder.
    std::vector<std::string> outside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      if (entry.path() != target) {
        outside.push_back(entry.path().string());
      }
    }
    EXPECT_TRUE(outside.empty());
  }
}

TEST(UpdateArchive, RefusesDamagedAndOversizedArchives) {
  TempDir dir;
  EXPECT_NE(UpdateArchive::unpack("not a zip at all", dir.path()), "");
  // No bytes at all read as an archive without entries: nothing is unpacked.
  EXPECT_EQ(UpdateArchive::unpack(QByteArray(), dir.path()), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  QByteArray damaged = releaseArchive("1.0").build();
  // A zip keeps its directory of entries at the end, so cutting off the second half loses the
  // record a reader starts from.
  damaged.truncate(damaged.size() / 2);
  EXPECT_NE(UpdateArchive::unpack(damaged, dir.path()), "");

  UpdateArchive::Limits limits;
  // The single entry unpacks to 5000 bytes, five times this limit.
  limits.maxUnpackedBytes = 1000;
  TempDir big;
  EXPECT_NE(UpdateArchive::unpack(ZipBuilder().file("big", std::string(5000, 'z')).build(),
                                  big.path(), limits),
            "");
  // Resetting the limits first means that only the entry count can cause the next refusal. A
  // release archive has at least three entries: the version, the marker and the start script.
  limits = {};
  limits.maxEntries = 2;
  TempDir many;
  EXPECT_NE(UpdateArchive::unpack(releaseArchive("1.0").build(), many.path(), limits), "");
}

TEST(UpdateArchive, LinkTargetsMayOnlyPointDown) {
  for (const char* target : {"libx.so.1", "sub/file", "./file"}) {
    EXPECT_TRUE(UpdateArchive::isSafeLinkTarget(target)) << target;
  }
  // The rule is stricter than staying inside: a/.. leads back to the link's own folder and is
  // refused, as are the empty target and the plain dot.
  for (const char* target : {"", "/abs", "..", "../x", "a/../../x", "a/..", ".", "./"}) {
    EXPECT_FALSE(UpdateArchive::isSafeLinkTarget(target)) << target;
  }
}

}  // namespace
}  // namespace oskavel
