#include "core/i18n/text_placeholders.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zv {

QString fillPlaceholder(const QString &text, const QString &placeholder, const QString &value, Occurrences which)
{
    return fillPlaceholders(text, {{placeholder, value}}, which);
}

QString fillPlaceholders(const QString &text, const QList<std::pair<QString, QString>> &values, Occurrences which)
{
    QVarLengthArray<bool, 8> used(values.size());
    std::fill(used.begin(), used.end(), false);

    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // The longest placeholder that starts here wins, so "%na" is not taken for "%n".
        const QStringView rest = QStringView(text).sliced(i);
        qsizetype best = -1;
        for (qsizetype v = 0; v < values.size(); ++v) {
            const QString &placeholder = values[v].first;
            if (placeholder.isEmpty() || (which == Occurrences::First && used[v]))
                continue;
            if (rest.startsWith(placeholder) && (best < 0 || placeholder.size() > values[best].first.size()))
                best = v;
        }
        if (best >= 0) {
            out += values[best].second;
            used[best] = true;
            i += values[best].first.size();
            continue;
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

} // namespace zv
