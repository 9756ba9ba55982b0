/*
 * Compares dotted version texts and turns release notes from JSON into text lists. The notes path
 * runs from the bundled resource through a lookup by version to a decoder that takes the array
 * entry by entry. Nothing is kept between calls, so each lookup parses its JSON again. Unreadable
 * JSON is told apart from an empty list only in the decoder; the lookups answer both with no
 * notes.
 */
#include "app/update/Updater.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/Version.h"
#include "base/StrictJson.h"

namespace oskavel {

namespace {

// The numbers of a version text, empty pieces dropped.
std::vector<qint64> versionNumbers(const QString& text) {
  std::vector<qint64> numbers;
  for (const auto& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    // The leading run of numeric characters; one that is not plain ASCII digits, or
    // that does not fit, reads as 0.
    qsizetype end = 0;
    // isNumber() also accepts numerals such as "²", so "5²" is taken whole and then reads as 0,
    // not 5.
    while (end < piece.size() && piece[end].isNumber()) {
      ++end;
    }
    bool ok = false;
    const qint64 value = piece.left(end).toLongLong(&ok, 10);
    bool ascii = true;
    for (qsizetype i = 0; i < end; ++i) {
      ascii = ascii && piece[i] >= QLatin1Char('0') && piece[i] <= QLatin1Char('9');
    }
    // A piece without a number still takes its place, so later pieces keep their rank: "1.x.3"
    // gives 1, 0, 3.
    numbers.push_back(ok && ascii ? value : 0);
  }
  return numbers;
}

}  // namespace

bool Updater::isNewer(const QString& a, const QString& b) {
  const auto left = versionNumbers(a);
  const auto right = versionNumbers(b);
  // The first differing piece decides: "1.10" beats "1.9" since 10 > 9, while "1.2" and "1.2.0"
  // tie and neither is newer.
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const qint64 x = i < left.size() ? left[i] : 0;
    const qint64 y = i < right.size() ? right[i] : 0;
    if (x != y) {
      return x > y;
    }
  }
  return false;
}

QString Updater::currentVersion() {
  const QString version = QStringLiteral(OSKAVEL_VERSION);
  return version.isEmpty() ? QStringLiteral("0") : version;
}

QString Updater::bullets(const QStringList& notes) {
  QStringList lines;
  for (const auto& note : notes) {
    lines << QStringLiteral("•  ") + note;
  }
  return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<Updater::Release>> Updater::decodeReleases(const QByteArray& json) {
  // Must come before fromJson, which builds the whole tree. Text that is not JSON can pass here
  // and is refused by the parse below.
  if (!StrictJson::withinDepth(
          std::string_view(json.constData(), static_cast<size_t>(json.size())))) {
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    return std::nullopt;
  }
  std::vector<Release> releases;
  for (const auto& value : document.array()) {
    if (auto release = decodeRelease(value)) {
      releases.push_back(std::move(*release));
    }
  }
  return releases;
}

std::optional<Updater::Release> Updater::decodeRelease(const QJsonValue& value) {
  const QJsonObject object = value.toObject();
  const QJsonValue version = object.value(QStringLiteral("version"));
  const QJsonValue notes = object.value(QStringLiteral("notes"));
  // toObject() gives an empty object for any other kind, so the lookups above are harmless before
  // this check.
  if (!value.isObject() || !version.isString() || !notes.isArray()) {
    return std::nullopt;
  }
  Release release{version.toString(), {}};
  for (const auto& note : notes.toArray()) {
    // One note of another kind rejects the whole release, so a partial list is never returned.
    if (!note.isString()) {
      return std::nullopt;
    }
    release.notes << note.toString();
  }
  return release;
}

QStringList Updater::notesFor(const QString& version, const QByteArray& releasesJSON) {
  const auto releases = decodeReleases(releasesJSON);
  if (!releases) {
    return {};
  }
  for (const auto& release : *releases) {
    if (release.version == version) {
      return release.notes;
    }
  }
  return {};
}

QStringList Updater::bundledNotes(const QString& version) {
  QFile file(QStringLiteral(":/ReleaseNotes.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return notesFor(version, file.readAll());
}

}  // namespace oskavel
