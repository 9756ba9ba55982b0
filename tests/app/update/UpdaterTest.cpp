/*
 * Feeds the updater's static text helpers fixed input and compares the results: bullet formatting,
 * the version string, and release notes looked up by version. The lookup takes its JSON as an
 * argument; only the last test reads the bundled notes.
 */
#include "app/update/Updater.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(Updater, BulletsPutEachNoteOnItsOwnLine) {
  EXPECT_EQ(Updater::bullets({QStringLiteral("Faster"), QStringLiteral("Safer")}),
            QStringLiteral("•  Faster\n•  Safer"));
  EXPECT_EQ(Updater::bullets({}), QString());
}

TEST(Updater, CurrentVersionIsTheBuildsVersion) {
  EXPECT_EQ(Updater::currentVersion(), QStringLiteral("0.1.0"));
}

TEST(Updater, NotesMatchTheFirstReleaseWithTheSameVersionText) {
  const QByteArray json = R"([
    {"version": "1.2.0", "notes": ["zero"]},
    {"version": "1.2", "notes": ["first"], "date": "ignored"},
    {"version": "1.2", "notes": ["second"]},
    {"version": 3, "notes": ["not text"]}
  ])";
  // Versions are compared as text: "1.2" passes over the "1.2.0" entry and takes the first of its
  // own two.
  EXPECT_EQ(Updater::notesFor(QStringLiteral("1.2"), json), QStringList{QStringLiteral("first")});
  EXPECT_EQ(Updater::notesFor(QStringLiteral("1.2.0"), json), QStringList{QStringLiteral("zero")});
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.3"), json).isEmpty());
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.2"), "{not json").isEmpty());
  // Valid JSON, but an object where the list of releases belongs, gives no notes.
  EXPECT_TRUE(Updater::notesFor(QStringLiteral("1.2"), R"({"version":"1.2"})").isEmpty());
}

TEST(Updater, ShippedNotesCoverTheRunningVersion) {
  EXPECT_FALSE(Updater::bundledNotes().isEmpty());
  EXPECT_TRUE(Updater::bundledNotes(QStringLiteral("0.0.1")).isEmpty());
}

}  // namespace
}  // namespace oskavel
