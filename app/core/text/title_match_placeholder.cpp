/*
 * Matches titles by equality after trimming and lower-casing; the leading tag is always none, and
 * the preferred language plays no part.
 */
#include "core/text/title_match_placeholder.h"

namespace zv {

QString plainSearchTitle(const QString &title)
{
    return title.trimmed().toLower();
}

std::optional<QString> languageTagOf(const QString &)
{
    return std::nullopt;
}

std::optional<qsizetype> bestTitleMatchIndex(const QStringList &titles, const QString &title, const std::optional<QString> &)
{
    const QString wanted = plainSearchTitle(title);
    // Otherwise a blank title would match the first blank entry.
    if (wanted.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (plainSearchTitle(titles.at(i)) == wanted)
            return i;
    }
    return std::nullopt;
}

} // namespace zv
