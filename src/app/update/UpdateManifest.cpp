/*
 * Turns the raw bytes of an update feed into a manifest and picks the notes to show from it.
 * Decoding is all or nothing: the first member of a wrong kind ends it without a result, so
 * callers never see a half-filled manifest. The notes are then chosen by comparing versions
 * through Updater, which also decodes the releases and formats the bullets.
 */
#include "app/update/UpdateManifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/StrictJson.h"

namespace oskavel {

namespace {

// A text member, or none when it is missing or null; false when it is of another kind.
bool optionalText(const QJsonObject& object, const char* key, QString* out) {
  const QJsonValue value = object.value(QLatin1String(key));
  // Leaves `out` untouched, so an absent member keeps the field's empty default.
  if (value.isUndefined() || value.isNull()) {
    return true;
  }
  if (!value.isString()) {
    return false;
  }
  *out = value.toString();
  return true;
}

}  // namespace

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray& json) {
  // Nesting is checked on the raw bytes, before the parser works through them.
  if (!StrictJson::withinDepth(
          std::string_view(json.constData(), static_cast<size_t>(json.size())))) {
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    return std::nullopt;
  }
  const QJsonObject object = document.object();
  const QJsonValue version = object.value(QStringLiteral("version"));
  const QJsonValue url = object.value(QStringLiteral("url"));
  if (!version.isString() || !url.isString()) {
    return std::nullopt;
  }
  UpdateManifest manifest;
  manifest.version = version.toString();
  manifest.url = url.toString();
  if (!optionalText(object, "notes", &manifest.notes) ||
      !optionalText(object, "signature", &manifest.signature)) {
    return std::nullopt;
  }
  const QJsonValue releases = object.value(QStringLiteral("releases"));
  if (!releases.isUndefined() && !releases.isNull()) {
    if (!releases.isArray()) {
      return std::nullopt;
    }
    for (const auto& entry : releases.toArray()) {
      auto release = Updater::decodeRelease(entry);
      // Stricter than Updater::decodeReleases, which skips a bad entry: here one rejects the whole
      // manifest.
      if (!release) {
        return std::nullopt;
      }
      manifest.releases.push_back(std::move(*release));
    }
  }
  return manifest;
}

QString UpdateManifest::whatsNew(const QString& current) const {
  std::vector<const Updater::Release*> selected;
  for (const auto& release : releases) {
    // With `current` 1.2 and `version` 1.4, releases 1.3 and 1.4 pass, while 1.2 and 1.5 do not.
    // The feed's order is kept.
    if (Updater::isNewer(release.version, current) && !Updater::isNewer(release.version, version) &&
        !release.notes.isEmpty()) {
      selected.push_back(&release);
    }
  }
  if (selected.empty()) {
    return notes;
  }
  QStringList blocks;
  for (const auto* release : selected) {
    // A single block needs no header.
    const QString header = selected.size() > 1 ? release->version + QLatin1Char('\n') : QString();
    blocks << header + Updater::bullets(release->notes);
  }
  return blocks.join(QStringLiteral("\n\n"));
}

}  // namespace oskavel
