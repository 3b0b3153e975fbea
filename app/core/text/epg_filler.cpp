/*
 * Recognises guide titles that carry no information by looking up the trimmed, lower-cased title
 * in a fixed set, and both functions share that one decision.
 */
#include "core/text/epg_filler.h"

#include "core/text/ecma_text.h"

#include <QSet>

namespace zv {

namespace {

const QSet<QString> &epgFillerTitles()
{
    // Entries must be lower case and without outer spaces, since that is the form looked up.
    static const QSet<QString> titles = [] {
        QSet<QString> set;
        for (const char *title :
             {"no listing available", "no listing", "no listings available", "no listings", "no programme information",
              "no program information", "no information available", "no information", "no data available", "no data",
              "no epg", "no epg data", "no epg available", "not available", "n/a", "na", "-", "--", "tba", "tbc",
              "to be announced", "to be confirmed", "unknown", "unknown programme", "unknown program"})
            set.insert(QString::fromLatin1(title));
        return set;
    }();
    return titles;
}

} // namespace

std::optional<QString> realProgrammeTitle(const std::optional<QString> &title)
{
    if (!title)
        return std::nullopt;
    const QString trimmed = ecma::trim(*title);
    // The whole title must equal an entry: " TBA " gives none, while "No Data Today" is kept, with
    // its original case.
    if (trimmed.isEmpty() || epgFillerTitles().contains(ecma::toLower(trimmed)))
        return std::nullopt;
    return trimmed;
}

bool isEpgFillerTitle(const std::optional<QString> &title)
{
    return !realProgrammeTitle(title);
}

} // namespace zv
