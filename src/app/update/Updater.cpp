#include "app/update/Updater.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "app/Version.h"
#include "base/StrictJson.h"
#include "platform/MnemonicText.h"

namespace oskavel {

namespace {

// The numbers of a version text, empty pieces dropped.
std::vector<qint64> versionNumbers(const QString& text) {
  std::vector<qint64> numbers;
  for (const auto& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    // The leading run of numeric characters; one that is not plain ASCII digits, or
    // that does not fit, reads as 0.
    qsizetype end = 0;
    while (end < piece.size() && piece[end].isNumber()) {
      ++end;
    }
    bool ok = false;
    const qint64 value = piece.left(end).toLongLong(&ok, 10);
    bool ascii = true;
    for (qsizetype i = 0; i < end; ++i) {
      ascii = ascii && piece[i] >= QLatin1Char('0') && piece[i] <= QLatin1Char('9');
    }
    numbers.push_back(ok && ascii ? value : 0);
  }
  return numbers;
}

// Puts `view` under the informative text, above the buttons; false when the box has
// no place for it.
bool addAccessory(QMessageBox& box, QWidget* view) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* buttonBox = box.findChild<QDialogButtonBox*>();
  if (!grid || !buttonBox) {
    return false;
  }
  int row = 0;
  int column = 0;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(buttonBox);
  grid->addWidget(view, row, 1, 1, grid->columnCount() - 1);
  grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
  return true;
}

}  // namespace

bool Updater::isNewer(const QString& a, const QString& b) {
  const auto left = versionNumbers(a);
  const auto right = versionNumbers(b);
  for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const qint64 x = i < left.size() ? left[i] : 0;
    const qint64 y = i < right.size() ? right[i] : 0;
    if (x != y) {
      return x > y;
    }
  }
  return false;
}

std::function<void(QMessageBox&)>& Updater::beforeRunHook() {
  static std::function<void(QMessageBox&)> hook;
  return hook;
}

int Updater::runInFront(const Alert& alert) {
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("Oskavel"));
  box.setText(alert.messageText);
  box.setInformativeText(alert.informativeText);
  switch (alert.style) {
    case Alert::Style::informational:
      box.setIcon(QMessageBox::Information);
      break;
    case Alert::Style::warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Alert::Style::critical:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  const QStringList titles =
      alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  std::vector<QPushButton*> buttons;
  for (int i = 0; i < titles.size(); ++i) {
    // The first button answers the action; a second one titled "Cancel" also answers Escape.
    auto role = i == 0 ? QMessageBox::AcceptRole
                       : (titles[i] == QStringLiteral("Cancel") ? QMessageBox::RejectRole
                                                                : QMessageBox::ActionRole);
    // A title's "&" is shown as written, not taken for a mnemonic.
    buttons.push_back(box.addButton(MnemonicText::asWritten(titles[i]), role));
  }
  box.setDefaultButton(buttons.front());
  if (!alert.news.isEmpty()) {
    QWidget* news = whatsNewView(alert.news);
    if (!addAccessory(box, news)) {
      delete news;
    }
  }
  if (alert.accessory) {
    addAccessory(box, alert.accessory);
  }

  // A tray application has no window of its own in front: raise the alert above
  // everything and centre it on the screen under the pointer.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.adjustSize();
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen) {
    box.move(screen->availableGeometry().center() - box.rect().center());
  }
  box.show();
  box.raise();
  box.activateWindow();
  if (alert.focus) {
    alert.focus->setFocus();
  }
  if (beforeRunHook()) {
    beforeRunHook()(box);
  }
  box.exec();
  if (alert.accessory) {
    // Back to the caller, who reads it and lets it go.
    alert.accessory->hide();
    alert.accessory->setParent(nullptr);
  }

  auto clicked = box.clickedButton();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i] == clicked) {
      return Alert::firstButton + static_cast<int>(i);
    }
  }
  // Closed without a button (Escape with no "Cancel"): the last button's answer.
  return Alert::firstButton + static_cast<int>(buttons.size()) - 1;
}

QString Updater::currentVersion() {
  const QString version = QStringLiteral(OSKAVEL_VERSION);
  return version.isEmpty() ? QStringLiteral("0") : version;
}

QString Updater::bullets(const QStringList& notes) {
  QStringList lines;
  for (const auto& note : notes) {
    lines << QStringLiteral("•  ") + note;
  }
  return lines.join(QLatin1Char('\n'));
}

std::optional<std::vector<Updater::Release>> Updater::decodeReleases(const QByteArray& json) {
  if (!StrictJson::withinDepth(
          std::string_view(json.constData(), static_cast<size_t>(json.size())))) {
    return std::nullopt;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    return std::nullopt;
  }
  std::vector<Release> releases;
  for (const auto& value : document.array()) {
    const QJsonObject object = value.toObject();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    if (!version.isString() || !notes.isArray()) {
      continue;
    }
    Release release{version.toString(), {}};
    bool allText = true;
    for (const auto& note : notes.toArray()) {
      allText = allText && note.isString();
      release.notes << note.toString();
    }
    if (allText) {
      releases.push_back(std::move(release));
    }
  }
  return releases;
}

QStringList Updater::notesFor(const QString& version, const QByteArray& releasesJSON) {
  const auto releases = decodeReleases(releasesJSON);
  if (!releases) {
    return {};
  }
  for (const auto& release : *releases) {
    if (release.version == version) {
      return release.notes;
    }
  }
  return {};
}

QStringList Updater::bundledNotes(const QString& version) {
  QFile file(QStringLiteral(":/ReleaseNotes.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  return notesFor(version, file.readAll());
}

}  // namespace oskavel
