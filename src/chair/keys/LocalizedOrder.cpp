/*
 * Walks both names with one cursor each. Where both cursors stand on digits, the whole runs are
 * compared as numbers; elsewhere single bytes are compared with ASCII case folded, and the first
 * difference decides. Zero does not mean equal strings: "A07" ties with "a7".
 */
#include "chair/keys/LocalizedOrder.h"

namespace oskavel {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

unsigned char folded(char c) {
  // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// Compares the digit runs starting at i and j by value and advances past them.
int compareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j) {
  while (i < a.size() && a[i] == '0') {
    ++i;
  }
  while (j < b.size() && b[j] == '0') {
    ++j;
  }
  size_t endA = i;
  size_t endB = j;
  while (endA < a.size() && isDigit(a[endA])) {
    ++endA;
  }
  while (endB < b.size() && isDigit(b[endB])) {
    ++endB;
  }
  int result = 0;
  // With leading zeros gone, the longer run is the larger number, so no run is converted and none
  // can overflow.
  if (endA - i != endB - j) {
    result = endA - i < endB - j ? -1 : 1;
  } else {
    for (size_t k = 0; k < endA - i && result == 0; ++k) {
      if (a[i + k] != b[j + k]) {
        result = a[i + k] < b[j + k] ? -1 : 1;
      }
    }
  }
  i = endA;
  j = endB;
  return result;
}

}  // namespace

int LocalizedOrder::compare(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      if (int result = compareNumbers(a, i, b, j); result != 0) {
        return result;
      }
      continue;
    }
    const unsigned char x = folded(a[i]);
    const unsigned char y = folded(b[j]);
    if (x != y) {
      return x < y ? -1 : 1;
    }
    ++i;
    ++j;
  }
  if (i < a.size()) {
    return 1;
  }
  if (j < b.size()) {
    return -1;
  }
  return 0;
}

}  // namespace oskavel
