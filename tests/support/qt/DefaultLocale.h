#pragma once

#include <QLocale>
#include <QString>

namespace oskavel::test {

// Sets the default locale, as the user's language and region would, until it goes.
class DefaultLocale {
 public:
  explicit DefaultLocale(const char* name) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
  }
  ~DefaultLocale() { QLocale::setDefault(before_); }
  DefaultLocale(const DefaultLocale&) = delete;
  DefaultLocale& operator=(const DefaultLocale&) = delete;

 private:
  QLocale before_;
};

}  // namespace oskavel::test
