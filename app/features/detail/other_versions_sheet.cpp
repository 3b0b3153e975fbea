/*
 * Turns a list of title versions into display rows for a popup sheet and hands back the version
 * picked there. setVersions() takes the list and builds each row through versionNeedsOrdinal(),
 * versionSubLine() and the tag table, so the sheet gets ready-made text. showOtherVersionsSheet()
 * fills a model, opens the popup with it and waits. During that wait pick() records a row index,
 * which choice() turns back into a version. Rows, versions and the picked index all refer to the
 * same list order, so they have to change together.
 */
#include "features/detail/other_versions_sheet.h"

#include "core/shell/device_tier.h"
#include "core/text/ecma_text.h"
#include "core/text/title_brand.h"
#include "core/text/title_match.h"
#include "widgets/popup_stage.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <utility>

namespace zv {

namespace {

const QUrl kOtherVersionsSheetUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/OtherVersionsSheet.qml"));

// One table row maps a single meaning to several tags, which keeps synonyms such as "fr fra fre
// vf" side by side. tagMeanings() flattens the rows into one entry per tag.
struct TagMeaning
{
    const char *meaning;
    const char *tags; // separated by blanks
};

// The hash is built on the first call and kept for the life of the process, so later lookups cost
// one hash access. Tags have to be written in lower case and parted by exactly one blank:
// versionTagMeaning() lowers its key before looking it up, and a double blank would add an empty
// tag.
const QHash<QString, QString> &tagMeanings()
{
    static const QHash<QString, QString> map = [] {
        const TagMeaning table[] = {
            {"English", "en eng"},
            {"English (US)", "us usa"},
            {"English (UK)", "uk gb"},
            {"English (AU)", "au"},
            {"English (NZ)", "nz"},
            {"Canadian", "ca"},
            {"Irish", "ie"},
            {"South African", "za"},
            {"French", "fr fra fre vf"},
            {"German", "de ger deu"},
            {"Spanish", "es esp spa"},
            {"Latin Spanish", "lat latino"},
            {"Italian", "it ita"},
            {"Portuguese", "pt por"},
            {"Brazilian", "br bra"},
            {"Dutch", "nl dut nld"},
            {"Swedish", "se swe"},
            {"Norwegian", "no nor"},
            {"Danish", "dk dan"},
            {"Finnish", "fi fin"},
            {"Polish", "pl pol"},
            {"Romanian", "ro rom"},
            {"Greek", "gr gre"},
            {"Turkish", "tr tur"},
            {"Russian", "ru rus"},
            {"Ukrainian", "ua ukr"},
            {"Czech", "cz"},
            {"Slovak", "sk"},
            {"Hungarian", "hu"},
            {"Bulgarian", "bg"},
            {"Croatian", "hr"},
            {"Serbian", "rs"},
            {"Slovenian", "si"},
            {"Macedonian", "mk"},
            {"Albanian", "al alb"},
            {"Ex-Yugoslav", "exyu"},
            {"Balkan", "balkan"},
            {"Nordic", "nordic"},
            {"Arabic", "ar ara arabic"},
            {"Egyptian", "eg"},
            {"Moroccan", "ma"},
            {"Algerian", "dz"},
            {"Hebrew", "he il"},
            {"Persian", "ir per fa"},
            {"Kurdish", "kur"},
            {"Hindi", "hi hin"},
            {"Indian", "in india"},
            {"Tamil", "tam"},
            {"Telugu", "tel"},
            {"Urdu", "urd"},
            {"Bengali", "ben"},
            {"Pakistani", "pk"},
            {"Japanese", "jp jpn"},
            {"Korean", "kr kor"},
            {"Chinese", "cn chi"},
            {"Taiwanese", "tw"},
            {"Thai", "th"},
            {"Vietnamese", "vn"},
            {"Indonesian", "id"},
            {"Malay", "my"},
            {"Filipino", "ph"},
            {"Mexican", "mx"},
            {"Chilean", "cl"},
            {"Colombian", "co"},
            {"Peruvian", "pe"},
            {"Venezuelan", "ve"},
            {"Netflix", "nf"},
            {"Amazon", "amz"},
            {"Disney+", "dsny ds"},
            {"HBO", "hbo"},
            {"Apple TV+", "appl"},
            {"Multi-language", "multi"},
            {"4K Ultra HD", "4k uhd"},
            {"8K", "8k"},
            {"Full HD", "fhd"},
            {"HD", "hd"},
            {"Standard quality", "sd"},
            {"VIP feed", "vip"},
            {"Pay-per-view", "ppv"},
            {"Subtitled", "sub vost"},
            {"Dubbed", "dub"},
            {"3D", "3d"},
            {"IMAX", "imax"},
        };
        QHash<QString, QString> out;
        // insert() replaces an existing entry, so a tag listed in two rows would end up with the
        // meaning of the later row.
        for (const TagMeaning &row : table)
            for (const QString &tag : QString::fromLatin1(row.tags).split(u' '))
                out.insert(tag, QString::fromUtf8(row.meaning));
        return out;
    }();
    return map;
}

// Compares what the viewer reads and not the raw name: two names that differ only in parts
// displayTitle() drops, in case or in outer blanks give the same key and count as the same title.
QString shownTitleKey(const TitleVersion &version)
{
    return ecma::toLower(ecma::trim(displayTitle(version.name)));
}

// Builds the map for one row. A missing artwork address becomes an empty string, so "artUrl" holds
// text in every row.
QVariantMap rowMap(const TitleVersion &version, std::optional<int> ordinal)
{
    return {
        {QStringLiteral("title"), displayTitle(version.name)},
        {QStringLiteral("badge"), version.label},
        {QStringLiteral("accentBadge"), version.is4k},
        {QStringLiteral("sub"), versionSubLine(version, ordinal)},
        {QStringLiteral("artUrl"), version.artUrl.value_or(QString())},
    };
}

} // namespace

std::optional<QString> versionTagMeaning(const std::optional<QString> &tag)
{
    if (!tag)
        return std::nullopt;
    // The table holds lower-case keys without blanks, so the tag is brought to that form first: "
    // FR " becomes "fr" and finds "French".
    const QString key = ecma::toLower(ecma::trim(*tag));
    if (key.isEmpty())
        return std::nullopt;
    const auto found = tagMeanings().constFind(key);
    if (found == tagMeanings().constEnd())
        return std::nullopt;
    return *found;
}

// `index` must lie inside the list, since at() does not accept anything else. Each call walks the
// whole list, so setVersions() does quadratic work over the versions.
bool versionNeedsOrdinal(const QList<TitleVersion> &versions, qsizetype index)
{
    const QString shown = shownTitleKey(versions.at(index));
    int same = 0;
    for (const TitleVersion &version : versions)
        same += shownTitleKey(version) == shown ? 1 : 0;
    // The count includes the row itself, so 1 means the title is unique and 2 or more means it is
    // shared.
    return same > 1;
}

// The order of the parts is fixed. A version tagged "fr" from 2019 with artwork and ordinal 2
// reads "French · 2019 · Copy 2"; if nothing applies the line is empty.
QString versionSubLine(const TitleVersion &version, std::optional<int> ordinal)
{
    QStringList parts;
    // A known tag wins over the 4K flag, so a 4K version tagged "fr" reads "French" here and shows
    // its 4K state through the row's accentBadge. It also keeps a "4k" tag from putting "4K Ultra
    // HD" on the line twice.
    if (const std::optional<QString> meaning = versionTagMeaning(languageTagOf(version.name)))
        parts.append(*meaning);
    else if (version.is4k)
        parts.append(QStringLiteral("4K Ultra HD"));
    if (version.year)
        parts.append(QString::number(*version.year));
    if (version.isCam)
        parts.append(QStringLiteral("Cam copy"));
    if (!version.hasArt)
        parts.append(QStringLiteral("No artwork"));
    if (ordinal)
        parts.append(QStringLiteral("Copy ") + QString::number(*ordinal));
    return parts.join(QStringLiteral(" · "));
}

OtherVersionsSheetModel::OtherVersionsSheetModel(QObject *parent) : QObject(parent) {}

// Replaces the list and rebuilds all rows from it. m_versions has to be set before the loop,
// because each ordinal depends on the complete list.
void OtherVersionsSheetModel::setVersions(QList<TitleVersion> versions)
{
    m_versions = std::move(versions);
    m_rows.clear();
    for (qsizetype i = 0; i < m_versions.size(); ++i) {
        // The number is the position in the whole list, not a count among the equal titles: if
        // rows 0 and 2 share a title, they read "Copy 1" and "Copy 3".
        const std::optional<int> ordinal = versionNeedsOrdinal(m_versions, i) ? std::optional<int>(int(i) + 1) : std::nullopt;
        m_rows.append(rowMap(m_versions.at(i), ordinal));
    }
    // Keeps m_picked either -1 or a valid index when the list shrinks. With nothing picked, -1 is
    // below any size, so no signal goes out, even for an empty list.
    if (m_picked >= m_versions.size()) {
        m_picked = -1;
        Q_EMIT pickedChanged();
    }
    Q_EMIT rowsChanged();
}

// A missing year or artwork address is written as an invalid QVariant, which setVersionMaps()
// reads back as missing. orderFound is left out, because the reader derives it from the position.
QVariantList OtherVersionsSheetModel::versionMaps() const
{
    QVariantList out;
    for (const TitleVersion &version : m_versions)
        out.append(QVariantMap{
            {QStringLiteral("id"), version.id},
            {QStringLiteral("name"), version.name},
            {QStringLiteral("label"), version.label},
            {QStringLiteral("year"), version.year ? QVariant(*version.year) : QVariant()},
            {QStringLiteral("is4k"), version.is4k},
            {QStringLiteral("isCam"), version.isCam},
            {QStringLiteral("hasArt"), version.hasArt},
            {QStringLiteral("artUrl"), version.artUrl ? QVariant(*version.artUrl) : QVariant()},
        });
    return out;
}

// Reads maps in the form versionMaps() writes and passes the result to setVersions(), so rows and
// signals follow the same path as for a list from C++. Missing text keys give empty strings and
// missing flags give false.
void OtherVersionsSheetModel::setVersionMaps(const QVariantList &maps)
{
    QList<TitleVersion> versions;
    for (const QVariant &entry : maps) {
        const QVariantMap map = entry.toMap();
        TitleVersion version;
        version.id = map.value(QStringLiteral("id")).toString();
        version.name = map.value(QStringLiteral("name")).toString();
        version.label = map.value(QStringLiteral("label")).toString();
        const QVariant year = map.value(QStringLiteral("year"));
        // toInt() on an absent or null value would give 0, and the sub line would then show "0" as
        // the year.
        if (year.isValid() && !year.isNull())
            version.year = year.toInt();
        version.is4k = map.value(QStringLiteral("is4k")).toBool();
        version.isCam = map.value(QStringLiteral("isCam")).toBool();
        const QString art = map.value(QStringLiteral("artUrl")).toString().trimmed();
        if (!art.isEmpty())
            version.artUrl = art;
        // An explicit "hasArt" is taken as it is, even next to an empty address. Without that key,
        // a non-blank address counts as having artwork.
        version.hasArt = map.contains(QStringLiteral("hasArt")) ? map.value(QStringLiteral("hasArt")).toBool() : !art.isEmpty();
        version.orderFound = int(versions.size());
        versions.append(version);
    }
    setVersions(std::move(versions));
}

bool OtherVersionsSheetModel::focusFirstRow() const
{
    return DeviceTier::tvBox();
}

// A rejected row leaves the earlier pick untouched. Picking the same row again still emits
// pickedChanged().
bool OtherVersionsSheetModel::pick(int row)
{
    if (row < 0 || row >= m_versions.size())
        return false;
    m_picked = row;
    Q_EMIT pickedChanged();
    return true;
}

// Returns a copy of the picked version, so the result stays valid after the model is gone.
std::optional<TitleVersion> OtherVersionsSheetModel::choice() const
{
    if (m_picked < 0 || m_picked >= m_versions.size())
        return std::nullopt;
    return m_versions.at(m_picked);
}

// Gives no value for an empty list, without opening a popup, and for a popup that ends without a
// choice.
QCoro::Task<std::optional<TitleVersion>> showOtherVersionsSheet(QObject *context, QList<TitleVersion> versions)
{
    if (versions.isEmpty())
        co_return std::nullopt;
    // The popup gets a raw pointer to this model. The coroutine frame owns it, so it stays alive
    // across the wait and is destroyed when the coroutine ends.
    auto model = std::make_unique<OtherVersionsSheetModel>();
    model->setVersions(std::move(versions));
    const QVariantMap properties = withRootNavigator({{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(model.get())}});
    auto asking = askPopup(context, kOtherVersionsSheetUrl, properties);
    const bool chose = co_await std::move(asking);
    // The popup's answer decides, not the model: a row marked by pick() counts for nothing if the
    // popup returns false.
    if (!chose)
        co_return std::nullopt;
    std::optional<TitleVersion> picked = model->choice();
    co_return picked;
}

} // namespace zv
