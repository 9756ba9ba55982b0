/*
 * Connects the chairs tab to the controller in both directions. `refresh` reads the controller and
 * hands ready-made texts to the tab, while the tab's callbacks bring the user's actions back here.
 * Rename and forget look the chair up by serial, ask through a modal alert, change the controller
 * and then have the icon and the settings refreshed. The `chair` and `runAlert` hooks are used
 * without a check and have to be set, while the plain action hooks may be left empty.
 */
#include "settings/presenters/ChairsTabPresenter.h"

#include <QLineEdit>
#include <exception>
#include <memory>

#include "chair/controller/SettingsChair.h"
#include "settings/ChairsTab.h"

namespace oskavel {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

// Lets an owner leave a hook out: calling an empty `std::function` directly would throw
// `std::bad_function_call`.
void call(const std::function<void()>& action) {
  if (action) {
    action();
  }
}

}  // namespace

// The note about keys is worked out once, here, so a later change in what `keyServerSetUp` answers
// doesn't reach it. The tab's callbacks capture `this`, so this presenter has to live as long as
// they can fire.
ChairsTabPresenter::ChairsTabPresenter(Hooks hooks)
    : hooks_(std::move(hooks)),
      tab_(new ChairsTab(qt(ChairsTabTexts::keysNote(keyServerSetUp())))) {
  tab_->onRename = [this](const std::string& serial) { renameChair(serial); };
  tab_->onForget = [this](const std::string& serial) { forgetChair(serial); };
  tab_->onImport = [this] { call(hooks_.importKeys); };
  tab_->onGetKeys = [this] {
    call(hooks_.retryKeyFetch);
    call(hooks_.refreshSettings);
  };
  tab_->onReadAgain = [this] {
    hooks_.chair->refreshFirmwareVersion();
    call(hooks_.refreshSettings);
  };
}

void ChairsTabPresenter::refresh() {
  SettingsChair& chair = *hooks_.chair;
  if (tab_->showChairs(chair.savedChairs())) {
    call(hooks_.refit);
  }
  // One status is read and all the flags below derive from it, so they can't contradict each other
  // if the chair's state changes during the refresh.
  const ChairStatus chairStatus = chair.status();
  const ChairStatus::Kind status = chairStatus.kind;
  const bool running = status == ChairStatus::Kind::running;
  const bool demo = chairStatus.isDemo();
  const bool needsKeys =
      status == ChairStatus::Kind::needsKeys || status == ChairStatus::Kind::wrongKeys;
  // Stays empty unless the chair is running, so the age of an earlier check isn't passed on for a
  // chair that has stopped.
  std::optional<ChairsTabTexts::SeenCheck> check;
  if (running && hooks_.lastCheck) {
    check = hooks_.lastCheck();
  }
  // The demo line takes precedence even while the status is `running`; otherwise the version is
  // asked for only from a running chair.
  const std::string firmware =
      demo
          ? ChairsTabTexts::demoLine
          : ChairsTabTexts::firmwareLine(running, running ? chair.firmwareVersion() : std::nullopt);
  // Without a key server there is nothing to get the keys from.
  tab_->showConnected(firmware, needsKeys && keyServerSetUp(),
                      ChairsTabTexts::autoRecenterLine(running, check));
}

// Returns a copy, so the caller's chair doesn't depend on the controller's list while an alert is
// open. An unknown serial gives none, and rename and forget then end without an alert.
std::optional<SavedChair> ChairsTabPresenter::find(const std::string& serial) {
  for (SavedChair& chair : hooks_.chair->savedChairs()) {
    if (chair.serial == serial) {
      return chair;
    }
  }
  return std::nullopt;
}

void ChairsTabPresenter::renameChair(const std::string& serial) {
  const auto chair = find(serial);
  if (!chair) {
    return;
  }
  // This function keeps ownership and the alert only borrows the pointer: the text is read after
  // the alert has closed, so the field must outlive it.
  auto field = std::make_unique<QLineEdit>(qt(chair->name.value_or("")));
  field->setFixedSize(260, 24);
  field->setPlaceholderText(QStringLiteral("Office"));
  field->setAccessibleName(QStringLiteral("Name"));
  Alert ask;
  ask.messageText = qt(ChairsTabTexts::renameMessage(chair->label));
  ask.informativeText = QString::fromUtf8(ChairsTabTexts::renameInformative);
  ask.style = Alert::Style::question;
  ask.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel")};
  ask.accessory = field.get();
  ask.focus = field.get();
  if (hooks_.runAlert(ask) != Alert::firstButton) {
    return;
  }
  // The text goes to the controller as typed, an empty one included. A failure is shown in its own
  // alert, and the refresh below still runs, so the tab returns to what is really stored.
  try {
    hooks_.chair->renameChair(serial, field->text().toStdString());
  } catch (const std::exception& error) {
    tellFailure(ChairsTabTexts::renameFailed, error);
  }
  refreshAfterChange();
}

void ChairsTabPresenter::forgetChair(const std::string& serial) {
  const auto chair = find(serial);
  if (!chair) {
    return;
  }
  Alert ask;
  ask.messageText = qt(ChairsTabTexts::forgetMessage(chair->label));
  ask.informativeText = qt(ChairsTabTexts::forgetInformative(keyServerSetUp()));
  ask.buttons = {QStringLiteral("Forget"), QStringLiteral("Cancel")};
  // Return keeps the keys: forgetting takes a deliberate press.
  ask.style = Alert::Style::warning;
  ask.destructive = true;
  if (hooks_.runAlert(ask) != Alert::firstButton) {
    return;
  }
  // The serial identifies the chair here, while the label served only for the question. As with
  // renaming, an error is reported first and the refresh follows either way.
  try {
    hooks_.chair->forgetChair(serial);
  } catch (const std::exception& error) {
    tellFailure(ChairsTabTexts::forgetFailed, error);
  }
  refreshAfterChange();
}

void ChairsTabPresenter::tellFailure(const char* message, const std::exception& error) {
  Alert failed;
  failed.style = Alert::Style::critical;
  failed.messageText = QString::fromUtf8(message);
  failed.informativeText = QString::fromUtf8(error.what());
  hooks_.runAlert(failed);
}

// Runs after failed changes as well as successful ones, since the icon and the tabs should show
// the controller's state and not the attempted one.
void ChairsTabPresenter::refreshAfterChange() {
  call(hooks_.refreshIcon);
  call(hooks_.refreshSettings);
}

}  // namespace oskavel
