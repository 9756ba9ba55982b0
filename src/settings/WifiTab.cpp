#include "settings/WifiTab.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "settings/SettingsPage.h"
#include "ui/SettingsLook.h"

namespace oskavel {

namespace {

using Tone = WifiTabTexts::Tone;

constexpr int fieldWidth = 260;
constexpr int captionWidth = 70;
constexpr QChar nameKey = QLatin1Char('a');   // "Show N&ame"
constexpr QChar setUpKey = QLatin1Char('u');  // "Set &Up Wi-Fi", "Set &Up Again"
constexpr QChar copyKey = QLatin1Char('d');   // "Copy &Details", "Copie&d"

// A right-aligned caption, 70 points wide, and its field.
QWidget* labeled(const QString& caption, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setFixedWidth(captionWidth);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The buddy ties the caption to its field, for mnemonics and for assistive technology.
  label->setBuddy(field);
  return SettingsPage::row({label, field}, parent);
}

QLabel* plain(QWidget* parent, bool wrapping = false) {
  QLabel* label = SettingsPage::plain(QString(), parent);
  if (wrapping) {
    // Wrapped lines get the page's text width, so their height follows from the text alone.
    label->setWordWrap(true);
    label->setFixedWidth(SettingsPage::textWidth);
  }
  return label;
}

QLabel* small(QLabel* label) {
  // Scales the font the label has now, so calling it twice shrinks twice: 13 points to 11, then to
  // about 9.3.
  label->setFont(SettingsLook::smallFont(label->font()));
  return label;
}

// The button and field handlers capture the tab and look up the callback when they fire, so the
// owner may set callbacks after construction and leave out those it doesn't need.
void call(const std::function<void()>& action) {
  if (action) {
    action();
  }
}

}  // namespace

WifiTab::WifiTab(QWidget* parent) : QWidget(parent) {
  mac_ = plain(this);
  // Each control with its mnemonic; none takes a letter of the window's tabs. The
  // buttons whose titles change keep theirs.
  showName_ = SettingsPage::button(
      SettingsPage::withMnemonic(QStringLiteral("Show Name"), nameKey),
      [this] { call(onShowName); }, this);
  showName_->setVisible(false);
  status_ = plain(this);
  QFont semibold = status_->font();
  semibold.setWeight(QFont::DemiBold);
  status_->setFont(semibold);
  detail_ = small(plain(this, true));
  chair_ = plain(this, true);
  reach_ = plain(this, true);
  check_ = SettingsPage::button(
      QStringLiteral("&Check Wi-Fi"), [this] { call(onCheck); }, this);
  off_ = SettingsPage::button(
      QStringLiteral("&Turn Off Wi-Fi"), [this] { call(onTurnOff); }, this);

  band_ = plain(this, true);
  band_->setText(QString::fromUtf8(WifiTabTexts::bandWarning));

  nameField_ = new QComboBox(this);
  nameField_->setEditable(true);
  nameField_->setInsertPolicy(QComboBox::NoInsert);
  nameField_->setFixedWidth(fieldWidth);
  nameField_->lineEdit()->setPlaceholderText(QString::fromUtf8(WifiTabTexts::namePlaceholder));
  nameField_->completer()->setCompletionMode(QCompleter::InlineCompletion);
  nameField_->completer()->setCaseSensitivity(Qt::CaseSensitive);
  nameField_->setAccessibleName(QStringLiteral("Network"));
  connect(nameField_, qOverload<int>(&QComboBox::activated), this,
          [this](int) { call(onNamePicked); });
  connect(nameField_->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { call(onNameEdited); });
  connect(nameField_->lineEdit(), &QLineEdit::returnPressed, this, [this] { call(onSetUp); });

  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  password_->setPlaceholderText(QStringLiteral("Password"));
  password_->setFixedWidth(fieldWidth);
  password_->setAccessibleName(QStringLiteral("Password"));
  connect(password_, &QLineEdit::returnPressed, this, [this] { call(onSetUp); });

  sameNote_ = plain(this, true);
  sameNote_->setVisible(false);
  setUp_ = SettingsPage::button(
      SettingsPage::withMnemonic(QString::fromUtf8(WifiTabTexts::setUpTitle), setUpKey),
      [this] { call(onSetUp); }, this);
  cableNote_ = SettingsPage::note(QString::fromUtf8(WifiTabTexts::cableNote), this);
  resultLabel_ = small(plain(this, true));
  resultLabel_->setVisible(false);
  copy_ = SettingsPage::button(
      SettingsPage::withMnemonic(QStringLiteral("Copy Details"), copyKey), [this] { call(onCopy); },
      this);
  copy_->setVisible(false);
  // The tab's two small buttons.
  for (QPushButton* button : {showName_, copy_}) {
    button->setFont(SettingsLook::smallFont(button->font()));
  }

  actions_ = SettingsPage::row({check_, off_}, this);
  SettingsPage::stack(
      this, {SettingsPage::heading(QString::fromUtf8(WifiTabTexts::title), this),
             SettingsPage::row({mac_, showName_}, this), status_, detail_, chair_, reach_, actions_,
             SettingsPage::heading(QStringLiteral("Set Up"), this), band_,
             labeled(QStringLiteral("&Network"), nameField_, this),
             labeled(QStringLiteral("&Password"), password_, this), sameNote_, setUp_, cableNote_,
             resultLabel_, copy_});
  tintAll();
}

void WifiTab::show(const WifiTabTexts::View& view) {
  view_ = view;
  showLine(*mac_, view.mac);
  showName_->setVisible(view.nameButtonVisible);
  showName_->setText(
      SettingsPage::withMnemonic(QString::fromStdString(view.nameButtonTitle), nameKey));
  showLine(*status_, view.status);
  showLine(*detail_, view.detail);
  showLine(*chair_, view.chair);
  showLine(*reach_, view.reach);
  showLine(*sameNote_, view.sameNote);
  setResult(view.result);
  copy_->setVisible(view.copyVisible);
  setUp_->setEnabled(view.setUpEnabled);
  setUp_->setText(SettingsPage::withMnemonic(QString::fromStdString(view.setUpTitle), setUpKey));
  check_->setEnabled(view.checkEnabled);
  check_->setVisible(view.checkVisible);
  off_->setEnabled(view.offEnabled);
  off_->setVisible(view.offVisible);
  actions_->setVisible(view.checkVisible || view.offVisible);
  cableNote_->setVisible(view.cableNoteVisible);
}

void WifiTab::setResult(const WifiTabTexts::Line& line) {
  // Stored apart from view_.result, which would be out of date once a result is set without show;
  // tintAll reads this one.
  result_ = line;
  showLine(*resultLabel_, line);
}

void WifiTab::showLine(QLabel& label, const WifiTabTexts::Line& line) {
  label.setText(QString::fromStdString(line.text));
  label.setVisible(line.visible);
  tint(label, line.tone);
}

void WifiTab::tint(QLabel& label, Tone tone) {
  const SettingsLook look(palette());
  // On a light window the system colours are too pale for lines of text.
  auto text = [&look](const QColor& colour) { return look.dark ? colour : colour.darker(135); };
  QPalette colours = palette();
  QPalette::ColorRole role = QPalette::WindowText;
  switch (tone) {
    case Tone::label:
      break;
    case Tone::secondary:
      role = QPalette::PlaceholderText;
      break;
    case Tone::green:
      colours.setColor(QPalette::WindowText, text(look.green));
      break;
    case Tone::orange:
      colours.setColor(QPalette::WindowText, text(look.orange));
      break;
    case Tone::red:
      colours.setColor(QPalette::WindowText, text(look.red));
      break;
  }
  // Setting a palette again repaints the line even when no colour changed: the
  // status timer's refresh would redraw the tab every second.
  if (label.foregroundRole() == role && label.palette() == colours) {
    return;
  }
  label.setForegroundRole(role);
  label.setPalette(colours);
}

void WifiTab::tintAll() {
  tint(*mac_, view_.mac.tone);
  tint(*status_, view_.status.tone);
  tint(*detail_, Tone::secondary);
  tint(*chair_, view_.chair.tone);
  tint(*reach_, view_.reach.tone);
  // The band warning has a fixed text and never passes through showLine, so this is where it gets
  // its colour.
  tint(*band_, Tone::orange);
  tint(*sameNote_, Tone::orange);
  tint(*resultLabel_, result_.tone);
}

void WifiTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Tinting sets the palettes of the labels, not of the tab, so it doesn't lead back here.
  if (event->type() == QEvent::PaletteChange) {
    // The tinted lines take the new appearance's colours.
    tintAll();
  }
}

void WifiTab::setNetworks(const std::vector<std::string>& names) {
  // Saved first because clear() empties the field, and the first item added to an empty combo box
  // becomes current and fills it. With "Home" typed and "Cafe" first in the list, the field would
  // otherwise end up as "Cafe".
  const QString typed = nameField_->currentText();
  nameField_->clear();
  for (const auto& name : names) {
    nameField_->addItem(QString::fromStdString(name));
  }
  nameField_->setEditText(typed);
}

std::vector<std::string> WifiTab::networks() const {
  std::vector<std::string> names;
  for (int i = 0; i < nameField_->count(); ++i) {
    names.push_back(nameField_->itemText(i).toStdString());
  }
  return names;
}

QString WifiTab::name() const {
  return nameField_->currentText();
}

void WifiTab::setName(const QString& name) {
  // Changes the text only: the list stays as it is, and neither onNamePicked nor onNameEdited is
  // called.
  nameField_->setEditText(name);
}

QString WifiTab::password() const {
  // The text as typed; the password echo mode masks only what is displayed.
  return password_->text();
}

void WifiTab::setPassword(const QString& password) {
  password_->setText(password);
}

void WifiTab::setCopyTitle(const QString& title) {
  copy_->setText(SettingsPage::withMnemonic(title, copyKey));
}

}  // namespace oskavel
