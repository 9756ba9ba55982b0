// The statistics upload of the usage service: the pending days to the key server's
// "v1/activity", and the acknowledgement with the score that reminders go by.
#include <QPointer>

#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"
#include "platform/MainQueue.h"
#include "usage/UploadPayload.h"
#include "usage/Usage.h"

namespace oskavel {

void Usage::send() {
  const Date now = environment_.now();
  const std::vector<UsageDay> pending = log_->pendingDays(now);
  // Without a key server the days stay pending: one may be set up later.
  if (pending.empty() || !environment_.keyServer || !environment_.keyServer->isSetUp() ||
      !environment_.macInfo) {
    lastSend_ = now;  // the next attempt is measured from here
    return;
  }
  sendingNow_ = true;
  lastSend_ = now;

  UploadPayload::Context context{log_->homeNetwork(), log_->sightings(),
                                 remindersOn() ? notificationStatus_ : std::string("off")};
  const MacInfo& info = *environment_.macInfo;
  ActivityPayload payload{info.installID(), "Oskavel/" + MacInfo::appVersion(), info.osVersion(),
                          info.model(), UploadPayload::days(pending, context)};

  // The reply arrives on the network thread; it touches the service only once it is
  // back on the main thread, and only while the service still exists.
  environment_.keyServer->activity(
      payload, [self = QPointer<Usage>(this), now](KeyServer::Result<ActivityReply> result) {
        const auto* reply = std::get_if<ActivityReply>(&result);
        const bool accepted = reply != nullptr;
        const std::optional<double> score = reply ? reply->score : std::nullopt;
        qtMainQueue(WithoutApplication::drop)([self, accepted, score, now] {
          if (self) {
            self->uploadAnswered(accepted, score, now);
          }
        });
      });
}

void Usage::uploadAnswered(bool accepted, std::optional<double> score, Date builtAt) {
  sendingNow_ = false;
  if (!accepted) {
    return;  // the days stay pending; the heartbeat tries again later
  }
  log_->acknowledge(score, builtAt, environment_.now());
  log_->save();
}

}  // namespace oskavel
