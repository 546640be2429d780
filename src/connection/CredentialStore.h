#pragma once

#include <QString>
#include <chrono>
#include <optional>

class QWidget;

// Passwords of recorded connections, in the desktop's credential store, one per data
// source and user (compared exactly). When no store answers, a look-up finds nothing,
// storing stores nothing, and one warning line goes to standard error; neither waits
// longer than CredentialStoreTimeout.
//
// A look-up waits for its answer, after any store still under way. A store returns at
// once and finishes in the background. An empty password is never offered, and a process
// offers each password of an entry at most once: it is skipped while that offer is under
// way, after the store refused it (its prompt cancelled, no store at all), and when the
// store is known to hold it. A look-up that the store refused is not asked again until a
// store of that entry succeeds. FinishPendingStores waits for the stores still under way,
// before the program ends.
std::optional<QString> LookUpPassword(const QString& tns, const QString& user);
void StorePassword(const QString& tns, const QString& user, const QString& password);
void FinishPendingStores();

// The store may answer with a prompt of the desktop (a new keyring's password, an unlock),
// which takes the keyboard: so the password is offered only once the command that used it
// has returned to the event loop and `window` is the active window again. An offer whose
// window goes away first is dropped.
void StorePasswordOnceActive(QWidget& window, const QString& tns, const QString& user, const QString& password);

inline constexpr std::chrono::milliseconds CredentialStoreTimeout{3000};
