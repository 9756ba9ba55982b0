// Numbers and dates read the same on every machine: the window tests run in one
// English locale that measures in metres.
#include <gtest/gtest.h>

#include <QLocale>

namespace {

class FixedLocale : public ::testing::Environment {
 public:
  void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_IE"))); }
};

const auto* const fixedLocale = ::testing::AddGlobalTestEnvironment(new FixedLocale);

}  // namespace
