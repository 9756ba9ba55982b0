// Sign-in through the browser (OAuth with PKCE) and with e-mail and password.
#include <QUrlQuery>
#include <algorithm>

#include "account/OskavelAccount.h"
#include "account/Pkce.h"
#include "base/ConstantTime.h"
#include "platform/LogCategories.h"
#include "platform/WebAuthSession.h"

namespace oskavel {

namespace {

// A provider's error text arrives in a URL anyone could open: show it as plain text,
// one line, of a length a message can hold.
QString plainText(const QString& text) {
  // The cut at 300 counts QString's UTF-16 units and comes before the trim, so the result can be
  // shorter than 300. A line break or tab turns into a space, which keeps the words on either side
  // of it apart; text made up of blanks and control characters alone comes back empty.
  constexpr int longest = 300;
  QString plain;
  for (QChar c : text) {
    if (plain.size() == longest) {
      break;
    }
    plain.append(c.category() == QChar::Other_Control ? QLatin1Char(' ') : c);
  }
  return plain.trimmed();
}

}  // namespace

// Any value other than apple yields "google", so a further provider needs a branch of its own
// here.
const char* OskavelAccount::rawValue(Provider provider) {
  return provider == Provider::apple ? "apple" : "google";
}

// Builds the address the browser opens. The path is appended to the base's own, so a base path of
// "/x" gives "/x/auth/v1/authorize", while a query on the base is replaced. Only the challenge
// goes out here; the verifier it was derived from is sent later, with the code.
QUrl OskavelAccount::authorizeURL(const QUrl& baseURL, Provider provider,
                                  const std::string& challenge, const std::string& state) {
  QUrl url = baseURL;
  url.setPath(url.path() + QStringLiteral("/auth/v1/authorize"));
  // The state travels inside the redirect address: the backend keeps a "state" of its
  // own for the provider, and adds the code to the redirect's query, keeping the rest.
  QUrl redirect(QString::fromLatin1(callbackURL));
  redirect.setQuery(QUrlQuery({{QStringLiteral("state"), QString::fromStdString(state)}}));
  QUrlQuery query;
  query.setQueryItems({
      {QStringLiteral("provider"), QString::fromLatin1(rawValue(provider))},
      {QStringLiteral("redirect_to"), redirect.toString()},
      {QStringLiteral("code_challenge"), QString::fromStdString(challenge)},
      {QStringLiteral("code_challenge_method"), QStringLiteral("s256")},
  });
  url.setQuery(query);
  return url;
}

// Starts a browser sign-in and returns at once; handleCallback finishes it when the redirect
// arrives. There is one pending sign-in at most: starting another replaces the stored state, so a
// late redirect from the earlier page no longer matches.
void OskavelAccount::signIn(Provider provider) {
  std::string verifier;
  std::string state;
  try {
    verifier = Pkce::makeVerifier();
    state = Pkce::makeState();
  } catch (const std::exception&) {
    setMessage(QStringLiteral("Couldn't open the sign-in page."));
    return;
  }
  const QUrl url = authorizeURL(options_.baseURL, provider, Pkce::challenge(verifier), state);
  // The empty base is tested first, so no browser is opened on an address without a host. When the
  // page can't be opened, an earlier pending sign-in is dropped too, along with its timer and the
  // busy state.
  if (options_.baseURL.isEmpty() || !browser_.open(url.toString().toStdString())) {
    webSession_.reset();
    signInTimer_.stop();
    setBusy(false);
    setMessage(QStringLiteral("Couldn't open the sign-in page."));
    return;
  }
  // The timeout is a number of seconds that may have a fraction, hence the duration in double.
  const auto limit = std::chrono::duration<double>(options_.signInTimeout);
  webSession_ = PendingSignIn{std::move(verifier), std::move(state), now() + limit};
  setBusy(true);
  setMessage(std::nullopt);
  signInTimer_.start();
}

// Does nothing unless a browser sign-in is pending. Without that check, a stray call would clear
// the busy state that belongs to another request, such as the token request that follows an
// accepted redirect.
void OskavelAccount::cancelSignIn() {
  if (!webSession_) {
    return;
  }
  webSession_.reset();
  signInTimer_.stop();
  setBusy(false);
}

// Returns true once the redirect is accepted as this sign-in's, even if it brings a refusal, and
// false if it is left alone or comes too late. A foreign or stale redirect changes nothing, so the
// real one can still arrive afterwards.
bool OskavelAccount::handleCallback(const QUrl& url) {
  if (!webSession_ || url.scheme() != QLatin1String(callbackScheme) ||
      url.host() != QStringLiteral("auth-callback")) {
    return false;
  }
  // The first "state" decides, as the first "code" does below.
  const QUrlQuery query(url);
  const auto items = query.queryItems(QUrl::FullyDecoded);
  const auto state = std::find_if(items.begin(), items.end(), [](const auto& item) {
    return item.first == QStringLiteral("state");
  });
  if (state == items.end() ||
      !equalInConstantTime(state->second.toStdString(), webSession_->state)) {
    // Not the redirect this sign-in asked for: another program's, or an old one.
    qCDebug(oskavelApp) << "a sign-in redirect without this sign-in's state was ignored";
    return false;
  }
  // The deadline is checked here as well as by the timer, since a redirect can be handled before
  // an overdue timer has fired. One that arrives exactly at the deadline still counts.
  if (now() > webSession_->deadline) {
    cancelSignIn();
    return false;
  }
  // The verifier is taken out before the reset destroys it. Clearing the pending sign-in before
  // anything is sent makes the state good for one use: the same redirect delivered twice fails the
  // first check of this function the second time.
  const std::string verifier = std::move(webSession_->verifier);
  webSession_.reset();
  signInTimer_.stop();

  // The state was found above, so a single item can only be the state itself.
  if (items.size() == 1) {
    setBusy(false);
    setMessage(QStringLiteral("Sign-in didn't finish."));  // nothing but our own state came back
    return true;
  }
  // A code takes precedence over an error in the same redirect. With "code=abc" the token request
  // starts and the function returns; with no code, or an empty first one, control falls through to
  // the refusal text below.
  for (const auto& [name, value] : items) {
    if (name == QStringLiteral("code")) {
      if (value.isEmpty()) {
        break;  // the first "code" decides; an empty one is no code
      }
      setBusy(true);
      // The backend can hash this verifier and compare it with the challenge from the authorize
      // address, which ties the code to the program that began the sign-in.
      tokenRequest("pkce", Json{{"auth_code", value.toStdString()}, {"code_verifier", verifier}});
      return true;
    }
  }
  QString text = QStringLiteral("Sign-in was refused.");
  for (const auto& [name, value] : items) {
    if (name == QStringLiteral("error_description")) {
      // QUrlQuery leaves "+" as it is, even when fully decoding, so form-style spaces are restored
      // here: "Access+denied" is shown as "Access denied". A description that is blank after
      // cleaning keeps the general text.
      QString description = plainText(QString(value).replace(QLatin1Char('+'), QLatin1Char(' ')));
      if (!description.isEmpty()) {
        text = description;
      }
      break;
    }
  }
  setBusy(false);
  setMessage(text);
  return true;
}

// Exchanges a grant for a session. The caller has set busy; the reply clears it whatever the
// outcome. A reply can succeed and still hold no usable session, which is reported separately from
// a failed request.
void OskavelAccount::tokenRequest(const std::string& grant, Json body) {
  request("auth/v1/token?grant_type=" + grant, "POST", std::move(body), false, {}, false,
          [this](const AccountResult<Json>& result) {
            setBusy(false);
            if (!result) {
              setMessage(QString::fromStdString(friendly(result.error())));
            } else if (auto fresh = session(result.value(), now())) {
              signedIn(*fresh);
            } else {
              setMessage(QStringLiteral("Sign-in didn't finish."));
            }
          });
}

// The completion receives true only when the account still awaits confirmation. False covers both
// a failure, which has set a message, and an immediate sign-in, so a caller can't take false for
// an error.
void OskavelAccount::signUp(const std::string& email, const std::string& password,
                            std::function<void(bool)> completion) {
  setBusy(true);
  setMessage(std::nullopt);
  request("auth/v1/signup", "POST", Json{{"email", email}, {"password", password}}, false, {},
          false, [this, completion](const AccountResult<Json>& result) {
            setBusy(false);
            bool awaiting = false;
            if (!result) {
              setMessage(QString::fromStdString(friendly(result.error())));
            } else if (auto fresh = session(result.value(), now())) {
              signedIn(*fresh);
            } else {
              // The request succeeded but brought no session.
              awaiting = true;
            }
            if (completion) {
              completion(awaiting);
            }
          });
}

// A quiet attempt leaves the busy state alone and keeps a failed request's error out of the
// message, so the caller learns of it through the completion's outcome.
void OskavelAccount::signIn(const std::string& email, const std::string& password, bool quiet,
                            std::function<void(EmailResult)> completion) {
  if (!quiet) {
    setBusy(true);
    setMessage(std::nullopt);
  }
  request("auth/v1/token?grant_type=password", "POST",
          Json{{"email", email}, {"password", password}}, false, {}, false,
          [this, quiet, completion](const AccountResult<Json>& result) {
            if (!quiet) {
              setBusy(false);
            }
            EmailResult outcome = EmailResult::failed;
            if (!result) {
              // The code is optional, and an absent one never equals this text. An unconfirmed
              // address sets no message even when not quiet, because the outcome tells the caller
              // to ask for the code.
              if (result.error().code == std::optional<std::string>("email_not_confirmed")) {
                outcome = EmailResult::needsCode;
              } else if (!quiet) {
                setMessage(QString::fromStdString(friendly(result.error())));
              }
            } else if (auto fresh = session(result.value(), now())) {
              signedIn(*fresh);
              outcome = EmailResult::done;
            } else {
              setMessage(QStringLiteral("Sign-in didn't finish."));
            }
            if (completion) {
              completion(outcome);
            }
          });
}

// Keeps just the digits, so a code pasted as "123 456" or "123-456" is sent as "123456". The
// completion gets true only after the reply's session has been passed to signedIn.
void OskavelAccount::verify(const std::string& email, const std::string& code, bool recovery,
                            std::function<void(bool)> completion) {
  std::string digits;
  for (QChar c : QString::fromStdString(code)) {
    if (c.isDigit()) {
      digits += QString(c).toStdString();
    }
  }
  setBusy(true);
  setMessage(std::nullopt);
  request("auth/v1/verify", "POST",
          Json{{"type", recovery ? "recovery" : "signup"}, {"email", email}, {"token", digits}},
          false, {}, false, [this, completion](const AccountResult<Json>& result) {
            setBusy(false);
            bool verified = false;
            if (!result) {
              setMessage(QString::fromStdString(friendly(result.error())));
            } else if (auto fresh = session(result.value(), now())) {
              signedIn(*fresh);
              verified = true;
            } else {
              setMessage(QStringLiteral("That code didn't work."));
            }
            if (completion) {
              completion(verified);
            }
          });
}

// The reply is dropped: neither busy nor the message changes, and a failure goes unreported.
void OskavelAccount::resendCode(const std::string& email) {
  request("auth/v1/resend", "POST", Json{{"type", "signup"}, {"email", email}}, false, {}, false,
          [](const AccountResult<Json>&) {});
}

// busyUntilAnswered runs while the arguments are evaluated, so busy is set and the old message
// cleared before the request starts.
void OskavelAccount::sendPasswordReset(const std::string& email,
                                       std::function<void(bool)> completion) {
  request("auth/v1/recover", "POST", Json{{"email", email}}, false, {}, false,
          busyUntilAnswered(std::move(completion)));
}

void OskavelAccount::setPassword(const std::string& password,
                                 std::function<void(bool)> completion) {
  request("auth/v1/user", "PUT", Json{{"password", password}}, true, {}, false,
          busyUntilAnswered(std::move(completion)));
}

// Acts at once as well as returning a handler: call it only when a request is about to take the
// result, since nothing but that handler ends the busy state it sets. The handler sets any error
// message before it calls the completion, which may be empty.
OskavelAccount::ReplyCompletion OskavelAccount::busyUntilAnswered(
    std::function<void(bool)> completion) {
  setBusy(true);
  setMessage(std::nullopt);
  return [this, completion = std::move(completion)](const AccountResult<Json>& result) {
    setBusy(false);
    if (!result) {
      setMessage(QString::fromStdString(friendly(result.error())));
    }
    if (completion) {
      completion(result.ok());
    }
  };
}

}  // namespace oskavel
