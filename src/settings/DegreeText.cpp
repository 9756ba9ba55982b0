/*
 * Prints degree values through a fixed 64-character buffer, which snprintf cuts rather than
 * overruns, and appends the degree sign; signedWhole also turns "-0" into "+0".
 */
#include "settings/DegreeText.h"

#include <cstdio>

namespace oskavel {

namespace {

std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string DegreeText::whole(double degrees) {
  return printed("%.0f", degrees) + "\u00B0";
}

std::string DegreeText::signedWhole(double degrees) {
  std::string number = printed("%+.0f", degrees);
  if (number == "-0") {
    number = "+0";
  }
  return number + "\u00B0";
}

}  // namespace oskavel
