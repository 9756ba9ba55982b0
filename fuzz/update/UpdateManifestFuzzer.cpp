// Update manifests from the feed: any bytes give a manifest or none, never a crash,
// and a decoded manifest's notes and version comparisons work.
#include <cstddef>
#include <cstdint>

#include "app/update/UpdateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (auto manifest = oskavel::UpdateManifest::decode(bytes)) {
    (void)manifest->whatsNew(QStringLiteral("1.0"));
    (void)oskavel::Updater::isNewer(manifest->version, QStringLiteral("1.2.3"));
  }
  (void)oskavel::Updater::isNewer(QString::fromUtf8(bytes), QStringLiteral("1"));
  return 0;
}
