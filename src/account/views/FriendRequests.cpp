/*
 * Shows incoming friend requests as rows with two buttons, above a caption counting the user's own
 * unanswered requests. refresh() passes the list to rows_, which gets new rows from one callback
 * and has them filled by another. A click goes straight to the account client and changes nothing
 * here; the view follows when refresh() is next called with new data.
 */
#include "account/views/FriendRequests.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/OskavelAccount.h"
#include "account/views/Avatar.h"
#include "account/views/FriendRanking.h"
#include "account/views/TextRules.h"
#include "ui/ActivityLabel.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

const int RequestRow::indent = FriendRow::rankWidth + FriendRow::spacing;

RequestRow::RequestRow(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  // The badge sits in the ranking's badge column, under the places.
  row->setContentsMargins(indent, 0, 0, 0);
  row->setSpacing(spacing);
  avatar_ = new Avatar;
  row->addWidget(avatar_);
  text_ = new ActivityLabel(Text::body);  // holds the requester's name: plain text
  text_->setElided(true);
  row->addWidget(text_, 1);
  decline_ = new QPushButton(QStringLiteral("Decline"));
  decline_->setAutoDefault(true);
  row->addWidget(decline_);
  accept_ = new QPushButton(QStringLiteral("Accept"));
  accept_->setAutoDefault(true);
  row->addWidget(accept_);
}

void RequestRow::set(const FriendRequest& request) {
  // Kept as received, because the accept button hands this whole request to the client; only the
  // texts below use the name flattened to one line.
  request_ = request;
  const QString name = TextRules::oneLine(QString::fromStdString(request.displayName));
  avatar_->set(name, request.hue);
  text_->showText(name + QStringLiteral(" wants to be friends"));
  decline_->setAccessibleName(QStringLiteral("Decline ") + name);
  accept_->setAccessibleName(QStringLiteral("Accept ") + name);
}

FriendRequests::FriendRequests(OskavelAccount& account, QWidget* parent)
    : QWidget(parent), account_(account), rows_(plainColumn(spacing)) {
  auto* column = plainColumn(spacing);
  setLayout(column);
  column->addLayout(rows_.layout());
  waiting_ = new ActivityLabel(Text::caption, Tone::secondary);
  waiting_->setContentsMargins(RequestRow::indent, 0, 0, 0);
  column->addWidget(waiting_);
}

QString FriendRequests::waitingText(int sentRequests) {
  if (sentRequests < 1) {
    return {};
  }
  if (sentRequests == 1) {
    return QStringLiteral("1 request is waiting for an answer.");
  }
  return QString::number(sentRequests) + QStringLiteral(" requests are waiting for an answer.");
}

void FriendRequests::refresh(const std::vector<FriendRequest>& requests, int sentRequests) {
  // The buttons are connected when a row is made, not when it is filled: connecting on each fill
  // would add a connection every time, and one click would then act several times.
  rows_.show(
      requests.size(),
      [this] {
        auto* row = new RequestRow(this);
        // The row may be reused by the reload: each click takes what it shows now.
        connect(row->declineButton(), &QPushButton::clicked, this, [this, row] {
          // Taken as a copy, because remove() may set off a refresh that fills this row with
          // another request while the id is still in use.
          const std::string id = row->request().userId;
          account_.remove(id);
        });
        connect(row->acceptButton(), &QPushButton::clicked, this, [this, row] {
          const FriendRequest request = row->request();
          account_.accept(request);
        });
        return row;
      },
      [&requests](RequestRow& row, size_t i) { row.set(requests[i]); });
  waiting_->showText(waitingText(sentRequests));
  waiting_->setVisible(sentRequests >= 1);
  // One sent request is enough to show the widget, with the caption and no rows; with neither kind
  // it hides as a whole.
  setVisible(!requests.empty() || sentRequests >= 1);
}

std::vector<RequestRow*> FriendRequests::rows() const {
  return rows_.shown();
}

}  // namespace oskavel
