#pragma once

#include <QString>

#include <optional>

namespace zv {

// The top ten's text rules for the maker's trending titles and the catalogue's names: pure,
// any thread, and a unit of their own so the fuzz build compiles them without the home.

// "the matrix|1999" for "The Matrix (1999)" and "EN - The Matrix 1999 4K": the title's words
// in lower-case ASCII, "|" and its year. None for a title without a year.
std::optional<QString> trendingCanonKey(const QString &title);

// Whether a catalogue name fits a canonical key and a year (empty: any). A name without a
// year of its own can match, though it has no key.
bool trendingTitleMatches(const QString &name, const QString &key, const QString &year);

// The host of a server address, lower-cased: what the service ranks a provider by.
QString tvHost(const QString &address);

// What the index and the catalogue search are asked for an unplaced title, and the year its
// finds must carry: the first "(19xx)" or "(20xx)" of the title as given, else empty.
QString trendingSearchTerm(const QString &title);
QString trendingTitleYear(const QString &title);

} // namespace zv
