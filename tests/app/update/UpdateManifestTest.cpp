/*
 * Checks how version numbers are compared, how the update manifest is decoded from JSON, and how
 * its release notes are put together. The comparison matters for the notes too, since they are
 * chosen by whether a release lies after the running version and not beyond the offered one.
 * Decoding gives either a complete manifest or nothing, so a caller has to test the result before
 * using a field.
 */
#include "app/update/UpdateManifest.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

struct NewerCase {
  const char* a;
  const char* b;
  bool newer;
};

TEST(UpdateVersions, IsNewerComparesDottedNumbers) {
  // Pieces are compared as numbers from left to right, so 1.10 is newer than 1.9 although it sorts
  // lower as text. A missing piece counts as 0, which makes 1.2 and 1.2.0 equal in both
  // directions. A piece is worth the digits it starts with: 1b1 reads as 1, so 2.1b1 is newer than
  // 2.0.
  const NewerCase cases[] = {
      {"1.10", "1.9", true},
      {"1.2", "1.2.0", false},
      {"1.2.0", "1.2", false},
      {"1.2.1", "1.2", true},
      {"2.0b1", "2.0", false},  // the second piece reads as 0
      {"2.1b1", "2.0", true},
      {"beta2", "1", false},  // a leading letter makes the piece 0
      {"1..3", "1.2", true},  // empty pieces are dropped
      {"1.2", "1.10", false},
      {"0", "0", false},
      {"1", "0", true},
      {"", "0", false},
      {"\u0661.0", "0.5", false},              // a non-ASCII digit reads as 0
      {"99999999999999999999.0", "1", false},  // beyond 64 bits reads as 0
      {"9223372036854775807", "9223372036854775806", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Updater::isNewer(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.newer);
  }
}

TEST(UpdateManifest, DecodesTheFieldsAndIgnoresOtherKeys) {
  const auto manifest = UpdateManifest::decode(R"({
    "version": "1.2", "url": "https://example.invalid/o.zip", "notes": "Faster",
    "signature": "c2ln", "extra": [1, 2],
    "releases": [{"version": "1.1", "notes": ["one"]}, {"version": "1.2", "notes": []}]
  })");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, QStringLiteral("1.2"));
  EXPECT_EQ(manifest->url, QStringLiteral("https://example.invalid/o.zip"));
  EXPECT_EQ(manifest->notes, QStringLiteral("Faster"));
  EXPECT_EQ(manifest->signature, QStringLiteral("c2ln"));
  // An ASSERT, because the next line indexes the list.
  ASSERT_EQ(manifest->releases.size(), 2u);
  EXPECT_EQ(manifest->releases[0].notes, QStringList{QStringLiteral("one")});
}

TEST(UpdateManifest, RefusesWhatTheRecordDoesNotAllow) {
  // Only version and url are required. An optional field may be missing or null, but one of the
  // wrong type refuses the whole manifest, even deep inside a release.
  const struct {
    const char* name;
    const char* json;
    bool decodes;
  } cases[] = {
      {"minimal", R"({"version":"1","url":"u"})", true},
      {"null optionals", R"({"version":"1","url":"u","notes":null,"releases":null})", true},
      {"no version", R"({"url":"u"})", false},
      {"no url", R"({"version":"1"})", false},
      {"version a number", R"({"version":1,"url":"u"})", false},
      {"notes a list", R"({"version":"1","url":"u","notes":["a"]})", false},
      {"signature a number", R"({"version":"1","url":"u","signature":5})", false},
      {"releases an object", R"({"version":"1","url":"u","releases":{}})", false},
      {"a release without notes", R"({"version":"1","url":"u","releases":[{"version":"1"}]})",
       false},
      {"a note not text", R"({"version":"1","url":"u","releases":[{"version":"1","notes":[2]}]})",
       false},
      {"an array", R"([{"version":"1","url":"u"}])", false},
      {"garbage", "\x89PNG not json", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UpdateManifest::decode(QByteArray(c.json)).has_value(), c.decodes);
  }
}

TEST(UpdateManifest, WhatsNewCoversTheReleasesUpToTheOfferedOne) {
  UpdateManifest manifest;
  manifest.version = QStringLiteral("1.2");
  manifest.notes = QStringLiteral("Fallback notes");
  // The list is deliberately not in version order. For a running 1.0 and an offered 1.2, release
  // 1.0 is not newer and 1.3 lies beyond the offer, so 1.1 and 1.2 remain.
  manifest.releases = {{QStringLiteral("1.1"), {QStringLiteral("Eleven")}},
                       {QStringLiteral("1.2"), {QStringLiteral("Twelve")}},
                       {QStringLiteral("1.3"), {QStringLiteral("Thirteen")}},
                       {QStringLiteral("1.0"), {QStringLiteral("Ten")}}};
  EXPECT_EQ(manifest.whatsNew(QStringLiteral("1.0")),
            QStringLiteral("1.1\n•  Eleven\n\n1.2\n•  Twelve"));
  // One release: its bullets alone, without a version header.
  EXPECT_EQ(manifest.whatsNew(QStringLiteral("1.1")), QStringLiteral("•  Twelve"));
  // None after the running version: the manifest's own notes.
  EXPECT_EQ(manifest.whatsNew(QStringLiteral("1.2")), QStringLiteral("Fallback notes"));
  manifest.notes.clear();
  // With neither matching releases nor notes of its own, the manifest yields an empty text.
  EXPECT_EQ(manifest.whatsNew(QStringLiteral("1.2")), QString());
  // A release without notes is left out.
  manifest.releases = {{QStringLiteral("1.1"), {}}, {QStringLiteral("1.2"), {QStringLiteral("T")}}};
  EXPECT_EQ(manifest.whatsNew(QStringLiteral("1.0")), QStringLiteral("•  T"));
}

}  // namespace
}  // namespace oskavel
