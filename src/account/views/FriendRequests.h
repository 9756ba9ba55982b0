#pragma once

#include <QWidget>
#include <vector>

#include "account/FriendRequest.h"
#include "ui/RowList.h"

class QPushButton;

namespace oskavel {

class ActivityLabel;
class Avatar;
class OskavelAccount;

// Someone who asked to be friends, with "Decline" and "Accept".
class RequestRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static const int indent;

  explicit RequestRow(QWidget* parent = nullptr);
  void set(const FriendRequest& request);

  const FriendRequest& request() const { return request_; }
  Avatar* avatar() const { return avatar_; }
  ActivityLabel* text() const { return text_; }
  QPushButton* declineButton() const { return decline_; }
  QPushButton* acceptButton() const { return accept_; }

 private:
  FriendRequest request_;
  Avatar* avatar_;
  ActivityLabel* text_;
  QPushButton* decline_;
  QPushButton* accept_;
};

// The requests waiting for the user's answer, and how many of the user's own requests
// still wait for someone else's.
class FriendRequests : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 6;

  explicit FriendRequests(OskavelAccount& account, QWidget* parent = nullptr);
  void refresh(const std::vector<FriendRequest>& requests, int sentRequests);

  std::vector<RequestRow*> rows() const;
  ActivityLabel* waiting() const { return waiting_; }

  // "1 request is waiting for an answer.", "3 requests are waiting for an answer.";
  // empty for none.
  static QString waitingText(int sentRequests);

 private:
  OskavelAccount& account_;
  RowList<RequestRow> rows_;
  ActivityLabel* waiting_;
};

}  // namespace oskavel
