#pragma once

namespace oskavel {

// The chair's frames in a row that could not be read: encrypted while no key is
// known, or failing their authentication under the keys in use. A frame read, new
// keys or a new link clear the count. Past `shownAfter` of either kind the user sees
// the trouble in the status; a key fetch may start sooner.
class KeyTrouble {
 public:
  // The 21st unreadable frame in a row is the one that shows.
  static constexpr int shownAfter = 20;
  // With no pair stored for the chair, a fetch starts after the 6th.
  static constexpr int fetchAfter = 5;

  // Counts one unreadable frame; true when it is the one that makes its kind show.
  bool count(bool macFailed);
  void clear();

  bool shown() const;
  // The trouble shows as wrong keys (failed authentications) rather than missing ones.
  bool wrongKeys() const;
  // Whether the chair's keys should be fetched. A stored pair is replaced only once
  // its failures show; without one a few unreadable frames are enough.
  bool callsForFetch(bool pairStored) const;

 private:
  int noKey_ = 0;
  int macFailed_ = 0;
};

}  // namespace oskavel
