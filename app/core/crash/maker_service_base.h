#pragma once

#include <QString>
#include <QUrl>

namespace zv {

// Where the maker's web service lives: every "/api/<name>.php" path is joined to this base.
// It is a setting: the environment variable ZV_SERVICE_BASE (an http or https URL) chooses it
// for a run, setMakerServiceBase() for the rest of the process (tests and the demo point it at
// a stand-in); otherwise the built-in placeholder applies. Safe to read from any thread.
QUrl makerServiceBase();
void setMakerServiceBase(const QUrl &base);

// The base with `path` ("/api/crash.php") joined to whatever path the base has.
QUrl makerServiceUrl(const QString &path);

// Whether `host` is the maker's host or one of its subdomains; never a mere substring match,
// so "maker.example.evil.test" or "evilmaker.example" do not count.
bool isMakerServiceHost(const QString &host);

} // namespace zv
