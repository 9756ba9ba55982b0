/*
 * Connects the Wi-Fi tab's controls to the controller, the preferences and the secret store's
 * queue. User actions change the controller or the preferences and then ask for a settings
 * refresh, which gathers the current state into one set of facts and has the tab's lines made from
 * it. The name field drives the password field: a new name starts a queued read, whose answer is
 * used only if the fields have not moved on. A set-up also leaves its name and password with the
 * bookkeeping, which waits for its end.
 */
#include "settings/presenters/WifiTabPresenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

#include "chair/controller/SettingsChair.h"
#include "chair/wifi/MacNetwork.h"
#include "chair/wifi/SavedNetworks.h"
#include "chair/wifi/WifiText.h"
#include "platform/Defaults.h"
#include "platform/KeychainQueue.h"
#include "settings/Preferences.h"
#include "settings/WifiTab.h"
#include "settings/presenters/WifiBookkeeping.h"

namespace oskavel {

namespace {

using Tone = WifiTabTexts::Tone;

// Calling an empty std::function throws, so a hook that was not given is skipped here.
void call(const std::function<void()>& action) {
  if (action) {
    action();
  }
}

}  // namespace

WifiTabPresenter::WifiTabPresenter(Hooks hooks) : hooks_(std::move(hooks)), tab_(new WifiTab) {
  tab_->onSetUp = [this] { startWifiSetup(); };
  tab_->onCheck = [this] { checkWifi(); };
  tab_->onTurnOff = [this] { turnOffWifi(); };
  tab_->onCopy = [this] { copyWifiDetails(); };
  tab_->onShowName = [this] { showMacNetworkName(); };
  tab_->onNamePicked = [this] {
    // Set at once rather than in the delayed step, so a network change arriving in between cannot
    // put this computer's network in the field.
    nameChosen_ = true;
    // The field holds the chosen name once the list has closed.
    QTimer::singleShot(0, tab_, [this] {
      fillSavedPassword();
      call(hooks_.refreshSettings);
    });
  };
  tab_->onNameEdited = [this] {
    // Clearing the field counts as a choice too: it stays empty when this computer's network
    // becomes known later.
    nameChosen_ = true;
    fillSavedPassword();
    call(hooks_.refreshSettings);
  };
  if (hooks_.network) {
    hooks_.network->onChange = [this] { macNetworkChanged(); };
  }

  fillWifiNetworks();
  std::string name;
  // The remembered name wins over this computer's network. The latter is only a suggestion, so it
  // leaves nameChosen_ false.
  if (auto ssid = Preferences::wifiSSID.read(*hooks_.defaults)) {
    name = *ssid;
    nameChosen_ = true;
  } else if (const MacNetwork::Link mac = link(); mac.kind == MacNetwork::Link::Kind::wifi) {
    name = mac.name.value_or("");
  }
  tab_->setName(QString::fromStdString(name));
  fillSavedPassword();
}

WifiTabPresenter::~WifiTabPresenter() {
  if (hooks_.network) {
    hooks_.network->onChange = nullptr;
  }
}

// Gives a link of kind none when there is no network object, so callers test the kind and need no
// null check.
MacNetwork::Link WifiTabPresenter::link() const {
  return hooks_.network ? hooks_.network->link() : MacNetwork::Link::none();
}

// This computer's network is learnt without waiting, so its name may come after the
// tab was built: it joins the list, and fills the name field the user has not touched.
void WifiTabPresenter::macNetworkChanged() {
  showNetworks();
  const MacNetwork::Link mac = link();
  // A name already in the field stays. With an empty, untouched field, joining "Home" fills it in,
  // and moving on to "Work" leaves "Home" there.
  if (!nameChosen_ && tab_->name().trimmed().isEmpty() &&
      mac.kind == MacNetwork::Link::Kind::wifi && mac.name) {
    tab_->setName(QString::fromStdString(*mac.name));
    fillSavedPassword();
  }
  call(hooks_.refreshSettings);
}

void WifiTabPresenter::refresh() {
  SettingsChair& chair = *hooks_.chair;
  const Defaults& defaults = *hooks_.defaults;
  WifiTabTexts::Facts facts;
  facts.state = chair.wifiSetupState();
  // The demo is no chair: the tab reads as with none.
  const ChairStatus status = chair.status();
  facts.running = status.kind == ChairStatus::Kind::running && !status.isDemo();
  facts.host = Preferences::wifiHost.read(defaults);
  facts.ssid = Preferences::wifiSSID.read(defaults);
  facts.chair = chair.wifiChairStatus();
  facts.seen = chair.wifiLastSeen();
  facts.onWifi = chair.isOnWifi();
  facts.senderAddress = chair.wifiSenderAddress();
  facts.now = chair.now();
  facts.wifiOff = Preferences::wifiOff.read(defaults);
  facts.wifiOffPending = Preferences::wifiOffPending.read(defaults);
  facts.mac = link();
  if (hooks_.network) {
    facts.canAskForName = hooks_.network->canAskForName();
    facts.nameDenied = hooks_.network->nameDenied();
  }
  facts.typedName = tab_->name().trimmed().toStdString();
  facts.canSetUp = chair.canSetUpWifi();
  facts.transcriptEmpty = chair.wifiTranscript().empty();
  facts.port = chair.wifiPort();
  // The result now on show goes in with the facts, so the new lines can take account of it. The
  // refit comes last because new lines may change the tab's size.
  tab_->show(WifiTabTexts::refresh(facts, tab_->result()));
  call(hooks_.refit);
}

void WifiTabPresenter::startWifiSetup() {
  SettingsChair& chair = *hooks_.chair;
  const std::string name = tab_->name().trimmed().toStdString();
  const std::string password = tab_->password().toStdString();
  // The three checks come before anything is stored, so a refused set-up leaves the remembered
  // name and the pending password as they were.
  if (!chair.canSetUpWifi()) {
    call(hooks_.refreshSettings);
    return;
  }
  const auto address = WifiTabTexts::address(link());
  if (!address) {
    tab_->setResult({WifiTabTexts::noNetwork, Tone::red, true});
    return;
  }
  if (auto problem = WifiText::wifiProblem(name, password)) {
    tab_->setResult({*problem, Tone::red, true});
    return;
  }
  Preferences::wifiSSID.write(*hooks_.defaults, name);
  // This also sets the bookkeeping's last state to running. Without that, a second failure equal
  // to the first would look like no change, and its password would be kept.
  if (hooks_.bookkeeping) {
    hooks_.bookkeeping->setPending({name, password});
  }
  clearResult();
  chair.setUpWifi(WifiPlan{name, password, *address, chair.wifiPort()});
  call(hooks_.refreshSettings);
}

void WifiTabPresenter::checkWifi() {
  if (hooks_.chair->canSetUpWifi()) {
    clearResult();
    hooks_.chair->checkWifi();
  }
  call(hooks_.refreshSettings);
}

void WifiTabPresenter::turnOffWifi() {
  Defaults& defaults = *hooks_.defaults;
  // The stored state says off at once, even when the chair can only be told later. A set-up that
  // succeeds clears both flags again.
  Preferences::wifiHost.remove(defaults);
  Preferences::wifiOff.write(defaults, true);
  clearResult();
  if (hooks_.chair->canSetUpWifi()) {
    hooks_.chair->turnOffWifi();
  } else {
    // Sent by the status timer once the cable is back.
    Preferences::wifiOffPending.write(defaults, true);
  }
  call(hooks_.refreshSettings);
}

void WifiTabPresenter::copyWifiDetails() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    // The controller masks the set-up's password in every line it keeps.
    clipboard->setText(QString::fromStdString(hooks_.chair->wifiTranscript()));
  }
  tab_->setCopyTitle(QStringLiteral("Copied"));
  // The tab is the timer's context and the only thing captured, so nothing runs if the tab is gone
  // by then.
  QTimer::singleShot(copiedMilliseconds, tab_,
                     [tab = tab_] { tab->setCopyTitle(QStringLiteral("Copy Details")); });
}

void WifiTabPresenter::showMacNetworkName() {
  if (hooks_.network) {
    hooks_.network->askForName();
  }
}

void WifiTabPresenter::fillWifiNetworks() {
  // Shows the names known so far without waiting for the store; the list is shown again when the
  // read is answered.
  showNetworks();
  if (!hooks_.secrets) {
    return;
  }
  hooks_.secrets->run<std::vector<std::string>>(
      tab_, [](Keychain& keychain) { return SavedNetworks(keychain).names(); },
      [this](std::vector<std::string> names) {
        savedNames_ = std::move(names);
        showNetworks();
      });
}

void WifiTabPresenter::showNetworks() {
  // Works on a copy, so savedNames_ stays as read and the order is made anew for each link. Saved
  // A, Home, B while on Home gives Home, A, B; off Wi-Fi it is A, Home, B again.
  std::vector<std::string> names = savedNames_;
  if (const MacNetwork::Link mac = link(); mac.kind == MacNetwork::Link::Kind::wifi && mac.name) {
    std::erase(names, *mac.name);
    names.insert(names.begin(), *mac.name);
  }
  tab_->setNetworks(names);
}

void WifiTabPresenter::fillSavedPassword() {
  const std::string name = tab_->name().trimmed().toStdString();
  // Counted before the early return, so emptying the name also makes an answer still on its way
  // too old to use.
  const int ask = ++passwordAsks_;
  if (name.empty() || !hooks_.secrets) {
    tab_->setPassword(QString());
    return;
  }
  // The answer may come late (a locked keyring): it fills the field only while the
  // name is still the one asked about and nobody has typed a password meanwhile.
  const QString before = tab_->password();
  hooks_.secrets->run<std::optional<std::string>>(
      tab_, [name](Keychain& keychain) { return SavedNetworks(keychain).password(name); },
      [this, ask, name, before](std::optional<std::string> password) {
        // The name alone is not enough: after "Home", "Home2" and "Home" again, the first answer
        // has the right name but is ask 1 of 3, and is dropped. A name with no saved password
        // empties the field.
        if (ask == passwordAsks_ && tab_->name().trimmed().toStdString() == name &&
            tab_->password() == before) {
          tab_->setPassword(QString::fromStdString(password.value_or("")));
        }
      });
}

void WifiTabPresenter::clearResult() {
  tab_->setResult({"", Tone::secondary, false});
}

}  // namespace oskavel
