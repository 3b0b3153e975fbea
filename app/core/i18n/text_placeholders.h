#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace zv {

// Translated texts carry placeholders that the caller fills after the lookup: a per-cent sign
// with a letter ("%s", "%n") or a word in braces ("{n}", "{title}"). The placeholder is given
// whole, in either style.
enum class Occurrences { First, All };

// `text` with `placeholder` replaced by `value`.
QString fillPlaceholder(const QString &text, const QString &placeholder, const QString &value,
                        Occurrences which = Occurrences::All);

// Every placeholder of `values` filled in one pass over `text`, so a value that itself looks
// like a placeholder (a friend called "%t") is never filled again.
QString fillPlaceholders(const QString &text, const QList<std::pair<QString, QString>> &values,
                         Occurrences which = Occurrences::All);

} // namespace zv
