#include "settings/presenters/KeyImportFlow.h"

#include <sys/stat.h>

#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "chair/controller/SettingsChair.h"
#include "chair/keys/KeyStore.h"
#include "platform/DataFile.h"
#include "settings/ChairsTabTexts.h"
#include "ui/SettingsLook.h"

namespace oskavel {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

// The whole text of `bytes` in one encoding; none when it is not that (a sequence cut
// off at the end counts as wrong too).
std::optional<QString> decoded(const QByteArray& bytes, QStringConverter::Encoding encoding) {
  if (encoding != QStringConverter::Utf8 && bytes.size() % 2 != 0) {
    return std::nullopt;  // half a character at the end, which the decoder would keep
  }
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    return std::nullopt;
  }
  return text;
}

// The UTF-16 byte orders to try: the one a byte order mark names (the decoder reads it),
// else first the one that puts the zero bytes of Latin text where they fall.
std::vector<QStringConverter::Encoding> utf16Orders(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    return {QStringConverter::Utf16};
  }
  qsizetype zerosFirst = 0;  // zero bytes at even offsets: the high byte of big-endian units
  qsizetype zerosSecond = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      (i % 2 == 0 ? zerosFirst : zerosSecond) += 1;
    }
  }
  if (zerosFirst > zerosSecond) {
    return {QStringConverter::Utf16BE, QStringConverter::Utf16LE};
  }
  return {QStringConverter::Utf16LE, QStringConverter::Utf16BE};
}

// The pasting area: plain monospaced text, wrapping at its width, scrolling down.
std::unique_ptr<QPlainTextEdit> keyField(const QString& prefill) {
  auto field = std::make_unique<QPlainTextEdit>();
  field->setFixedSize(440, 110);
  // Monospaced, a step below the body text (11 points against 13 where it was drawn).
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPointSizeF(SettingsLook::smallFont(field->font()).pointSizeF());
  mono.setWeight(QFont::Normal);
  field->setFont(mono);
  field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setTabChangesFocus(true);
  field->setPlainText(prefill);
  field->setAccessibleName(QStringLiteral("Keys"));
  return field;
}

// The result alert's icon: news when every pair was saved, a failure when none was,
// a warning in between (or when the chair could not be told).
Alert::Style styleOf(const std::vector<KeyImportResult>& results) {
  using Kind = KeyImportResult::Kind;
  size_t saved = 0;
  bool failed = false;
  for (const KeyImportResult& result : results) {
    if (result.kind == Kind::verified || result.kind == Kind::savedUnverified) {
      ++saved;
    } else if (result.kind != Kind::noSerial) {
      failed = true;
    }
  }
  if (saved == results.size()) {
    return Alert::Style::informational;
  }
  return saved == 0 && failed ? Alert::Style::critical : Alert::Style::warning;
}

}  // namespace

KeyImportFlow::FileText KeyImportFlow::readFile(const QString& path) {
  const std::filesystem::path file = path.toStdString();
  // Anything but a regular file (a FIFO, a device, a folder) is refused before it is
  // opened: opening or reading a FIFO waits for a writer that may never come.
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {FileText::Kind::notAFile, {}, {}};
  }
  std::optional<std::string> read;
  try {
    // Opens without blocking and checks the kind again, in case the file was swapped.
    read = DataFile::read(file, static_cast<size_t>(maxFileBytes));
  } catch (const std::system_error& error) {
    switch (error.code().value()) {
      case EINVAL:
        return {FileText::Kind::notAFile, {}, {}};
      case EFBIG:
        return {FileText::Kind::tooLarge, {}, {}};
      default:
        return {FileText::Kind::unreadable, {}, QString::fromStdString(error.code().message())};
    }
  }
  if (!read) {
    return {FileText::Kind::unreadable,
            {},
            QString::fromStdString(
                std::make_error_code(std::errc::no_such_file_or_directory).message())};
  }
  if (read->size() > static_cast<size_t>(maxFileBytes)) {
    return {FileText::Kind::tooLarge, {}, {}};
  }
  const QByteArray bytes = QByteArray::fromStdString(*read);
  // Text with NUL bytes in it is not UTF-8 text, however valid the bytes: most likely
  // UTF-16 without a byte order mark.
  if (!bytes.contains('\0')) {
    if (auto text = decoded(bytes, QStringConverter::Utf8)) {
      return {FileText::Kind::text, *text, {}};
    }
  }
  for (auto encoding : utf16Orders(bytes)) {
    if (auto text = decoded(bytes, encoding)) {
      return {FileText::Kind::text, *text, {}};
    }
  }
  return {FileText::Kind::notText, {}, {}};
}

void KeyImportFlow::run() {
  if (!hooks_.chair || !hooks_.runAlert) {
    return;
  }
  if (auto text = askForText()) {
    importText(*text);
  }
}

std::optional<QString> KeyImportFlow::askForText() {
  QString prefill;
  if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
    const QString pasted = clipboard->text();
    if (!KeyStore::parse(pasted.toStdString()).empty()) {
      prefill = pasted;
    }
  }
  const auto field = keyField(prefill);
  Alert alert;
  alert.messageText = QString::fromUtf8(ChairsTabTexts::importMessage);
  alert.informativeText = qt(ChairsTabTexts::importInformative(hooks_.keyServerHost));
  alert.style = Alert::Style::question;
  alert.buttons = {QStringLiteral("Import"), QStringLiteral("Cancel"),
                   QStringLiteral("Choose File\u2026")};
  alert.accessory = field.get();
  alert.focus = field.get();
  const int response = hooks_.runAlert(alert);
  if (response == Alert::firstButton) {
    return field->toPlainText();
  }
  if (response != Alert::thirdButton || !hooks_.chooseFile) {
    return std::nullopt;
  }
  const auto path = hooks_.chooseFile();
  if (!path || path->isEmpty()) {
    return std::nullopt;
  }
  const FileText file = readFile(*path);
  const QString name = QFileInfo(*path).fileName();
  switch (file.kind) {
    case FileText::Kind::text:
      return file.text;
    case FileText::Kind::notText:
      return std::nullopt;
    case FileText::Kind::notAFile:
      tell(Alert::Style::critical, QStringLiteral("This isn't a key file"),
           QStringLiteral("\u201C%1\u201D isn't a regular file (a pipe, a device or a folder). "
                          "Choose the file that holds Oskavel's keys.")
               .arg(name));
      return std::nullopt;
    case FileText::Kind::tooLarge:
      tell(Alert::Style::critical, QStringLiteral("This isn't a key file"),
           QStringLiteral("\u201C%1\u201D is larger than a key file can be (%2 MB at most). Choose "
                          "the file that holds Oskavel's keys.")
               .arg(name)
               .arg(maxFileBytes >> 20));
      return std::nullopt;
    case FileText::Kind::unreadable:
      tell(Alert::Style::critical, QStringLiteral("Couldn't read the file"),
           QStringLiteral("\u201C%1\u201D: %2").arg(name, file.reason));
      return std::nullopt;
  }
  return std::nullopt;
}

void KeyImportFlow::importText(const QString& text) {
  const auto entries = KeyStore::parse(text.toStdString());
  if (entries.empty()) {
    tell(Alert::Style::warning, QString::fromUtf8(ChairsTabTexts::noKeysMessage),
         QString::fromUtf8(ChairsTabTexts::noKeysInformative));
    return;
  }
  SettingsChair& chair = *hooks_.chair;
  const ChairsTabTexts::Label label = [&chair](const std::string& serial) {
    return chair.label(serial);
  };
  std::string informative;
  std::vector<KeyImportResult> results;
  if (entries.size() == 1) {
    results.push_back(chair.importKeys(entries.front(), true));
    informative = ChairsTabTexts::describe(results.front(), label);
  } else {
    results = chair.importKeys(entries, false);
    informative = ChairsTabTexts::summary(results, label);
  }
  tell(styleOf(results), QString::fromUtf8(ChairsTabTexts::resultMessage), qt(informative));
  if (hooks_.done) {
    hooks_.done();
  }
}

void KeyImportFlow::tell(Alert::Style style, const QString& message, const QString& informative) {
  Alert alert;
  alert.style = style;
  alert.messageText = message;
  alert.informativeText = informative;
  hooks_.runAlert(alert);
}

}  // namespace oskavel
