#pragma once

#include <QString>
#include <chrono>
#include <optional>

// Passwords of recorded connections, in the desktop's credential store, one per data
// source and user (compared exactly). When no store answers, a look-up finds nothing,
// storing stores nothing, and one warning line goes to standard error; neither waits
// longer than CredentialStoreTimeout.
//
// A look-up waits for its answer, after any store still under way. A store returns at
// once and finishes in the background; it is skipped when the store is already known to
// hold that password. An entry that the store refused (its prompt cancelled, no store at
// all) is not asked for again in this process: a store until the password changes, a
// look-up until a store of it succeeds. FinishPendingStores waits for those still under way, before the
// program ends.
std::optional<QString> LookUpPassword(const QString& tns, const QString& user);
void StorePassword(const QString& tns, const QString& user, const QString& password);
void FinishPendingStores();

inline constexpr std::chrono::milliseconds CredentialStoreTimeout{3000};
