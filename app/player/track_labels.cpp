/*
 * Turns the title and language a stream gives for its tracks into menu labels. A track's title
 * comes first, then the name of its language, then its position. The list function labels each
 * track alone, then numbers the labels that came out equal.
 */
#include "player/track_labels.h"

#include <QHash>

namespace zv {

namespace {

// Maps each lower-case tag to its English name; built on the first call and only read after that.
const QHash<QString, QString> &languageTable()
{
    static const QHash<QString, QString> table = [] {
        // Each row: the English name, then its tags; rows end at a null.
        static const char *const rows[][4] = {
            {"English", "eng", "en", nullptr},
            {"French", "fra", "fre", "fr"},
            {"Spanish", "spa", "es", nullptr},
            {"German", "ger", "deu", "de"},
            {"Italian", "ita", "it", nullptr},
            {"Portuguese", "por", "pt", nullptr},
            {"Russian", "rus", "ru", nullptr},
            {"Arabic", "ara", "ar", nullptr},
            {"Hindi", "hin", "hi", nullptr},
            {"Chinese", "chi", "zho", "zh"},
            {"Japanese", "jpn", "ja", nullptr},
            {"Korean", "kor", "ko", nullptr},
            {"Turkish", "tur", "tr", nullptr},
            {"Dutch", "nld", "dut", "nl"},
            {"Polish", "pol", "pl", nullptr},
            {"Swedish", "swe", "sv", nullptr},
            {"Danish", "dan", "da", nullptr},
            {"Norwegian", "nor", "no", nullptr},
            {"Finnish", "fin", "fi", nullptr},
            {"Greek", "ell", "gre", "el"},
            {"Hebrew", "heb", "he", nullptr},
            {"Romanian", "ron", "rum", "ro"},
            {"Czech", "ces", "cze", "cs"},
            {"Hungarian", "hun", "hu", nullptr},
            {"Ukrainian", "ukr", "uk", nullptr},
            {"Vietnamese", "vie", "vi", nullptr},
            {"Thai", "tha", "th", nullptr},
            {"Indonesian", "ind", "id", nullptr},
            {"Persian", "fas", "per", "fa"},
            {"Urdu", "urd", "ur", nullptr},
        };
        QHash<QString, QString> t;
        for (const auto &row : rows)
            for (int i = 1; i < 4 && row[i]; ++i)
                t.insert(QString::fromLatin1(row[i]), QString::fromLatin1(row[0]));
        return t;
    }();
    return table;
}

} // namespace

std::optional<QString> cleanTrackField(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty() || t == QLatin1String("und"))
        return std::nullopt;
    return t;
}

std::optional<QString> languageName(const QString &tag)
{
    // Only the case is evened out: "EN" is found as "en", but a tag with spaces around it is not,
    // so callers trim first.
    const auto it = languageTable().constFind(tag.toLower());
    if (it == languageTable().constEnd())
        return std::nullopt;
    return *it;
}

QString trackLabel(const std::optional<QString> &title, const std::optional<QString> &language, int n)
{
    if (auto t = cleanTrackField(title))
        return *t;
    // cleanTrackField drops only the exact "und"; this second test also catches "UND" or "Und". A
    // tag missing from the table is shown in capitals, so "xx" gives "XX".
    if (auto lang = cleanTrackField(language); lang && lang->toLower() != QLatin1String("und"))
        return languageName(*lang).value_or(lang->toUpper());
    return QStringLiteral("Track %1").arg(n);
}

QStringList trackMenuLabels(const std::vector<TrackNaming> &tracks)
{
    QStringList labels;
    labels.reserve(static_cast<qsizetype>(tracks.size()));
    QHash<QString, int> counts;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The pair holds the language first, while trackLabel takes the title first.
        labels.append(trackLabel(tracks[i].second, tracks[i].first, static_cast<int>(i) + 1));
        ++counts[labels.back()];
    }
    QHash<QString, int> running;
    for (QString &label : labels) {
        // Labels English, French, English become "English 1", "French", "English 2". The count is
        // looked up before the label changes, and the number runs per label, not per track
        // position.
        if (counts.value(label) > 1)
            label += QLatin1Char(' ') + QString::number(++running[label]);
    }
    return labels;
}

} // namespace zv
