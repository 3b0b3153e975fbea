#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

namespace zv {

// Stand-ins for the title rules that clean and compare catalogue names, until those rules are
// written: they keep to the final signatures, so callers need no change when they arrive.
// Pure functions; safe to call from any thread.

// The title cleaned for searching and for asking other services: trimmed and lower-cased.
QString plainSearchTitle(const QString &title);

// The lower-case leading tag of a title; none for now.
std::optional<QString> languageTagOf(const QString &title);

// The position in `titles` of the best entry for `title`: the first whose plain search title
// equals that of `title`. None when nothing matches.
std::optional<qsizetype> bestTitleMatchIndex(const QStringList &titles, const QString &title,
                                             const std::optional<QString> &preferLanguage = std::nullopt);

// The best entry of a catalogue list for a wanted title, each entry's title given by `titleOf`.
template<typename T, typename F>
    requires std::is_invocable_r_v<QString, const F &, const T &>
std::optional<T> pickBestMatch(const QList<T> &items, const F &titleOf, const QString &title,
                               const std::optional<QString> &preferLanguage = std::nullopt)
{
    QStringList titles;
    titles.reserve(items.size());
    for (const T &item : items)
        titles.append(titleOf(item));
    const std::optional<qsizetype> best = bestTitleMatchIndex(titles, title, preferLanguage);
    if (!best)
        return std::nullopt;
    return items.at(*best);
}

} // namespace zv
