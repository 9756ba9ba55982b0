#include "activity/PackedSession.h"

#include <bit>
#include <cmath>
#include <optional>

namespace oskavel {

namespace {

// Each minute is two tag bytes, then the parts the tags say follow:
//   tag 0: bit 0 the minute number is not the one after the last (its difference
//          follows), bit 1 the revision is the last minute's, bits 2-3, 4-5 and 6-7
//          how connected, active and game are kept;
//   tag 1: bits 0-1 how the metres are kept, bit 2 no steps.
// A figure is the last minute's (nothing follows), a short decimal (one number), its
// eight bytes, or for the metres none at all. Numbers are little-endian base-128.
enum Kind : unsigned { same = 0, decimal = 1, raw = 2, absent = 3 };

constexpr unsigned minuteJumps = 1;
constexpr unsigned revSame = 2;
constexpr unsigned noSteps = 4;

// A decimal is k / 10^d with d up to 9, kept as zigzag(k) * 10 + d.
constexpr double powersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int digitsKinds = 10;
constexpr double exactIntegers = 9007199254740992.0;  // 2^53

uint64_t bitsOf(double value) {
  return std::bit_cast<uint64_t>(value);
}

uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// The short decimal that gives back exactly this value (a negative zero has none).
std::optional<uint64_t> decimalOf(double value) {
  for (int digits = 0; digits < digitsKinds; ++digits) {
    const double scaled = value * powersOfTen[digits];
    if (!(std::fabs(scaled) < exactIntegers)) {
      return std::nullopt;
    }
    const auto whole = static_cast<int64_t>(std::nearbyint(scaled));
    if (bitsOf(static_cast<double>(whole) / powersOfTen[digits]) == bitsOf(value)) {
      return zigzag(whole) * digitsKinds + static_cast<uint64_t>(digits);
    }
  }
  return std::nullopt;
}

double fromDecimal(uint64_t packed) {
  return static_cast<double>(unzigzag(packed / digitsKinds)) / powersOfTen[packed % digitsKinds];
}

class Packer {
 public:
  explicit Packer(std::string& out) : out_(out) {}

  void minute(const ChairMinute& m) {
    const size_t tags = out_.size();
    out_.append(2, '\0');
    unsigned first = 0;
    unsigned second = 0;
    const uint64_t step = static_cast<uint64_t>(m.minute) - static_cast<uint64_t>(minute_);
    if (step != 1) {
      first |= minuteJumps;
      number(zigzag(static_cast<int64_t>(step)));
    }
    first |= figure(m.connected, connected_) << 2;
    first |= figure(m.active, active_) << 4;
    first |= figure(m.game, game_) << 6;
    if (!m.meters) {
      second |= meters_ ? absent : same;
    } else {
      second |= meters_ ? figure(*m.meters, *meters_) : figure(*m.meters, std::nullopt);
    }
    if (m.steps == 0) {
      second |= noSteps;
    } else {
      number(zigzag(m.steps));
    }
    if (m.rev == rev_) {
      first |= revSame;
    } else {
      number(zigzag(m.rev));
    }
    out_[tags] = static_cast<char>(first);
    out_[tags + 1] = static_cast<char>(second);
    minute_ = m.minute;
    connected_ = m.connected;
    active_ = m.active;
    game_ = m.game;
    meters_ = m.meters;
    rev_ = m.rev;
  }

 private:
  unsigned figure(double value, std::optional<double> last) {
    if (last && bitsOf(value) == bitsOf(*last)) {
      return same;
    }
    if (auto packed = decimalOf(value)) {
      number(*packed);
      return decimal;
    }
    const uint64_t bits = bitsOf(value);
    for (int shift = 0; shift < 64; shift += 8) {
      out_ += static_cast<char>(bits >> shift);
    }
    return raw;
  }

  void number(uint64_t value) {
    while (value >= 0x80) {
      out_ += static_cast<char>((value & 0x7f) | 0x80);
      value >>= 7;
    }
    out_ += static_cast<char>(value);
  }

  std::string& out_;
  int64_t minute_ = 0;
  double connected_ = 0;
  double active_ = 0;
  double game_ = 0;
  std::optional<double> meters_;
  int64_t rev_ = 0;
};

class Unpacker {
 public:
  explicit Unpacker(const std::string& in) : in_(in) {}

  bool done() const { return at_ + 2 > in_.size(); }

  ChairMinute minute() {
    const auto first = static_cast<unsigned char>(in_[at_]);
    const auto second = static_cast<unsigned char>(in_[at_ + 1]);
    at_ += 2;
    ChairMinute m;
    const uint64_t step =
        (first & minuteJumps) != 0 ? static_cast<uint64_t>(unzigzag(number())) : 1;
    m.minute = static_cast<int64_t>(static_cast<uint64_t>(last_.minute) + step);
    m.connected = figure((first >> 2) & 3, last_.connected);
    m.active = figure((first >> 4) & 3, last_.active);
    m.game = figure((first >> 6) & 3, last_.game);
    const unsigned meters = second & 3;
    if (meters == absent) {
      m.meters.reset();
    } else if (meters == same) {
      m.meters = last_.meters;
    } else {
      m.meters = figure(meters, 0);
    }
    m.steps = (second & noSteps) != 0 ? 0 : unzigzag(number());
    m.rev = (first & revSame) != 0 ? last_.rev : unzigzag(number());
    last_ = m;
    return m;
  }

 private:
  double figure(unsigned kind, double last) {
    if (kind == decimal) {
      return fromDecimal(number());
    }
    if (kind == raw) {
      uint64_t bits = 0;
      for (int shift = 0; shift < 64 && at_ < in_.size(); shift += 8) {
        bits |= static_cast<uint64_t>(static_cast<unsigned char>(in_[at_++])) << shift;
      }
      return std::bit_cast<double>(bits);
    }
    return last;
  }

  uint64_t number() {
    uint64_t value = 0;
    for (int shift = 0; shift < 64 && at_ < in_.size(); shift += 7) {
      const auto byte = static_cast<unsigned char>(in_[at_++]);
      value |= static_cast<uint64_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) {
        break;
      }
    }
    return value;
  }

  const std::string& in_;
  size_t at_ = 0;
  ChairMinute last_;
};

// The heap bytes of a text beyond what fits in the string itself.
size_t heapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

}  // namespace

PackedSession::PackedSession(const ChairSession& session)
    : head_{session.id, session.serial,    session.start, session.end,
            {},         session.estimator, session.seq},
      count_(session.minutes.size()) {
  Packer packer(minutes_);
  for (const ChairMinute& minute : session.minutes) {
    packer.minute(minute);
  }
  minutes_.shrink_to_fit();
}

ChairSession PackedSession::unpack() const {
  ChairSession session = head_;
  session.minutes.reserve(count_);
  Unpacker unpacker(minutes_);
  while (session.minutes.size() < count_ && !unpacker.done()) {
    session.minutes.push_back(unpacker.minute());
  }
  return session;
}

size_t PackedSession::memoryBytes() const {
  return sizeof(*this) + heapBytes(head_.id) + (head_.serial ? heapBytes(*head_.serial) : 0) +
         heapBytes(head_.estimator) + heapBytes(minutes_);
}

}  // namespace oskavel
