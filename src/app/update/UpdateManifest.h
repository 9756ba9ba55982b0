#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "app/update/Updater.h"

namespace oskavel {

// What the update feed says about the newest release, as its JSON manifest carries
// it (keys equal to the field names, other keys ignored).
struct UpdateManifest {
  QString version;    // required, dotted numbers
  QString url;        // required, the archive
  QString notes;      // used when no per-release notes apply
  QString signature;  // base64 of the archive's Ed25519 signature
  std::vector<Updater::Release> releases;

  bool operator==(const UpdateManifest&) const = default;

  // None unless `json` is an object with text "version" and "url", text (or null)
  // "notes" and "signature", and "releases" (or null) an array of releases each with
  // a text "version" and a list of text "notes".
  static std::optional<UpdateManifest> decode(const QByteArray& json);

  // The notes of the releases after `current` up to this one, each block headed by
  // its version when there are several; the manifest's own notes when none applies.
  QString whatsNew(const QString& current) const;
};

}  // namespace oskavel
