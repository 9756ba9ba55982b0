#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QJsonValue;

namespace oskavel {

// The updater's routines that the whole application uses: the running version and
// the release notes shipped with it.
struct Updater {
  // The notes of one version, as the shipped notes and the update feed carry them.
  struct Release {
    QString version;
    QStringList notes;
    bool operator==(const Release&) const = default;
  };

  // The application's version, "0" when the build has none.
  static QString currentVersion();

  // Whether version `a` is newer than `b`: dotted numbers compared piece by piece,
  // a missing piece counting as 0; of each piece only its leading decimal digits
  // count, and a piece without them (or beyond 64 bits) reads as 0.
  static bool isNewer(const QString& a, const QString& b);

  // Each note behind "•  ", one per line; the empty text for no notes.
  static QString bullets(const QStringList& notes);

  // The notes of the first shipped release whose version equals `version` as text;
  // empty when there is none or the notes cannot be read.
  static QStringList bundledNotes(const QString& version = currentVersion());
  // The same over a JSON array of releases.
  static QStringList notesFor(const QString& version, const QByteArray& releasesJSON);
  // A JSON array of releases; none when it is not one. Entries without a text
  // "version" and a list of text "notes" are skipped.
  static std::optional<std::vector<Release>> decodeReleases(const QByteArray& json);
  // One release: an object with a text "version" and a list of text "notes"; none
  // when it is anything else.
  static std::optional<Release> decodeRelease(const QJsonValue& value);
};

}  // namespace oskavel
