/*
 * Turns stored preferences of mixed kinds into the type a caller asks for. The getters share
 * present(), which fetches the object and hides non-finite doubles, and then test which kind the
 * variant holds. Bools and numbers convert into one another, while strings, lists and maps are
 * returned only when stored as that very kind.
 */
#include "platform/Defaults.h"

#include <cmath>
#include <limits>

namespace oskavel {

namespace {

// A stored NaN or infinity becomes none here, so has() says false and doubleValue() gives 0.
std::optional<PrefValue> present(const Defaults& defaults, const std::string& key) {
  auto value = defaults.object(key);
  if (value) {
    if (const double* d = std::get_if<double>(&*value); d && !std::isfinite(*d)) {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

bool Defaults::has(const std::string& key) const {
  return present(*this, key).has_value();
}

bool Defaults::boolValue(const std::string& key) const {
  auto value = present(*this, key);
  if (!value) {
    return false;
  }
  if (const bool* b = std::get_if<bool>(&*value)) {
    return *b;
  }
  if (const int64_t* i = std::get_if<int64_t>(&*value)) {
    return *i != 0;
  }
  if (const double* d = std::get_if<double>(&*value)) {
    return *d != 0;
  }
  return false;
}

double Defaults::doubleValue(const std::string& key) const {
  auto value = present(*this, key);
  if (!value) {
    return 0;
  }
  if (const double* d = std::get_if<double>(&*value)) {
    return *d;
  }
  if (const int64_t* i = std::get_if<int64_t>(&*value)) {
    // Integers beyond 2^53 in size may be rounded, as a double cannot hold each of them.
    return static_cast<double>(*i);
  }
  if (const bool* b = std::get_if<bool>(&*value)) {
    return *b ? 1 : 0;
  }
  return 0;
}

int64_t Defaults::integerValue(const std::string& key) const {
  auto value = present(*this, key);
  if (!value) {
    return 0;
  }
  if (const int64_t* i = std::get_if<int64_t>(&*value)) {
    return *i;
  }
  if (const double* d = std::get_if<double>(&*value)) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // Casting a double that does not fit is undefined behaviour, so the range is tested first:
    // -2.7 gives -2, and 1e19 gives 0.
    return (*d > -limit && *d < limit) ? static_cast<int64_t>(*d) : 0;
  }
  if (const bool* b = std::get_if<bool>(&*value)) {
    return *b ? 1 : 0;
  }
  return 0;
}

std::optional<std::string> Defaults::stringValue(const std::string& key) const {
  auto value = present(*this, key);
  if (value) {
    // Numbers are not formatted as text: a stored integer 5 reads as none here.
    if (const auto* s = std::get_if<std::string>(&*value)) {
      return *s;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> Defaults::stringList(const std::string& key) const {
  auto value = present(*this, key);
  if (value) {
    if (const auto* list = std::get_if<std::vector<std::string>>(&*value)) {
      return *list;
    }
  }
  return std::nullopt;
}

std::optional<std::map<std::string, std::string>> Defaults::stringMap(
    const std::string& key) const {
  auto value = present(*this, key);
  if (value) {
    if (const auto* map = std::get_if<std::map<std::string, std::string>>(&*value)) {
      return *map;
    }
  }
  return std::nullopt;
}

}  // namespace oskavel
