/*
 * Turns typed table records into text, variant maps, SQL column lists and hashes, and builds them
 * back from result rows. One field list per table drives all of it: each list is expanded with a
 * small per-field macro, and overloads chosen by the member's type do the conversion. Row records
 * and companions share these lists, so their column names stay in step. They differ on writing: a
 * record leaves out its null fields, while a companion leaves out only absent ones and can
 * therefore write NULL.
 */
#include "data/database/db_rows.h"

#include "data/database/sql_connection.h"

#include <QHashFunctions>
#include <QStringList>

namespace zv {

namespace {

// The scalar overloads take exactly QString, qint64 and bool. A plain int member would not
// compile, because its conversions to qint64 and bool rank equally.
QString fieldText(const QString &v) { return v; }
QString fieldText(qint64 v) { return QString::number(v); }
QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// Must stay below the scalar overloads: for qint64 and bool the inner call finds only functions
// declared before this template. The same holds for the optional templates of fieldVariant and
// hashField.
template<typename T>
QString fieldText(const std::optional<T> &v)
{
    return v ? fieldText(*v) : QStringLiteral("null");
}

QVariant fieldVariant(const QString &v) { return v; }
QVariant fieldVariant(qint64 v) { return QVariant::fromValue<qlonglong>(v); }
QVariant fieldVariant(bool v) { return v; }
template<typename T>
QVariant fieldVariant(const std::optional<T> &v)
{
    // An empty optional becomes an invalid QVariant, which counts as null and so stands for NULL
    // in ColumnValues.
    return v ? fieldVariant(*v) : QVariant();
}

// Each call takes the hash so far as its seed and returns the new one, so fields are chained in
// list order.
size_t hashField(size_t seed, const QString &v) { return qHashMulti(seed, v); }
size_t hashField(size_t seed, qint64 v) { return qHashMulti(seed, v); }
size_t hashField(size_t seed, bool v) { return qHashMulti(seed, v); }
template<typename T>
size_t hashField(size_t seed, const std::optional<T> &v)
{
    // Mixes in a presence flag before the value, so an empty optional and a present 0 or empty
    // string feed different input to the hash.
    return v ? hashField(qHashMulti(seed, true), *v) : qHashMulti(seed, false);
}

// The type of `out` picks the SqlRow accessor. As a non-const reference it binds only to that
// exact type, so a member of another type needs its own overload here.
void readField(const SqlRow &row, const QString &column, QString &out) { out = row.text(column); }
void readField(const SqlRow &row, const QString &column, qint64 &out) { out = row.integer(column); }
void readField(const SqlRow &row, const QString &column, bool &out) { out = row.boolean(column); }
void readField(const SqlRow &row, const QString &column, OptText &out) { out = row.optText(column); }
void readField(const SqlRow &row, const QString &column, OptInt &out) { out = row.optInteger(column); }

template<typename T>
void appendNonNull(ColumnValues &out, const QString &column, const T &v)
{
    out.emplace_back(column, fieldVariant(v));
}
// Preferred over the general template for optionals because it is more specialised. Without it, an
// empty optional would be written as an explicit NULL instead of being left out.
template<typename T>
void appendNonNull(ColumnValues &out, const QString &column, const std::optional<T> &v)
{
    if (v)
        out.emplace_back(column, fieldVariant(*v));
}

template<typename T>
QString columnText(const Column<T> &c)
{
    // Keeps the two kinds of "nothing" apart: a present std::nullopt prints Value(null), an unset
    // column prints Value.absent().
    return c.present() ? QStringLiteral("Value(%1)").arg(fieldText(c.value())) : QStringLiteral("Value.absent()");
}

template<typename T>
void appendPresent(ColumnValues &out, const QString &column, const Column<T> &c)
{
    // Tests presence, not nullness. For a nullable integer column, absent adds nothing, a present
    // std::nullopt adds a null QVariant that writes NULL, and a present 5 adds 5.
    if (c.present())
        out.emplace_back(column, fieldVariant(c.value()));
}

// Gives for example Name(id: 7, title: null), with the parts in field-list order.
QString joinText(const char *name, const QStringList &parts)
{
    return QLatin1String(name) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

// Per-field steps, each ending in its own semicolon because the lists are expanded without
// separators. Text and map keys use the C++ member name, while reading and writing use the SQL
// column name, which has to be a string literal for QStringLiteral.
#define ZV_IMPL_TEXT(type, member, column) parts << QStringLiteral(#member ": ") + fieldText(member);
#define ZV_IMPL_MAP(type, member, column) map.insert(QStringLiteral(#member), fieldVariant(member));
#define ZV_IMPL_HASH(type, member, column) seed = hashField(seed, value.member);
#define ZV_IMPL_READ(type, member, column) readField(row, QStringLiteral(column), r.member);
#define ZV_IMPL_COLUMNS(type, member, column) appendNonNull(out, QStringLiteral(column), member);
#define ZV_IMPL_COMP_TEXT(type, member, column) parts << QStringLiteral(#member ": ") + columnText(member);
#define ZV_IMPL_COMP_COLUMNS(type, member, column) appendPresent(out, QStringLiteral(column), member);

// toMap keeps null fields as null variants, so its keys are the same for every record, but
// toColumns drops them. An update from toColumns therefore leaves such a column unchanged and
// cannot clear it; that takes a companion holding a present std::nullopt. fromRow fills a
// default-constructed record field by field. qHash sits in the record's namespace so that QHash
// and QSet find it by argument-dependent lookup.
#define ZV_ROW_RECORD_IMPL(Name, FIELDS)                                                           \
    QString Name::toString() const                                                                 \
    {                                                                                              \
        QStringList parts;                                                                         \
        FIELDS(ZV_IMPL_TEXT)                                                                       \
        return joinText(#Name, parts);                                                             \
    }                                                                                              \
    QVariantMap Name::toMap() const                                                                \
    {                                                                                              \
        QVariantMap map;                                                                           \
        FIELDS(ZV_IMPL_MAP)                                                                        \
        return map;                                                                                \
    }                                                                                              \
    ColumnValues Name::toColumns() const                                                           \
    {                                                                                              \
        ColumnValues out;                                                                          \
        FIELDS(ZV_IMPL_COLUMNS)                                                                    \
        return out;                                                                                \
    }                                                                                              \
    Name Name::fromRow(const SqlRow &row)                                                          \
    {                                                                                              \
        Name r;                                                                                    \
        FIELDS(ZV_IMPL_READ)                                                                       \
        return r;                                                                                  \
    }                                                                                              \
    size_t qHash(const Name &value, size_t seed) noexcept                                          \
    {                                                                                              \
        FIELDS(ZV_IMPL_HASH)                                                                       \
        return seed;                                                                               \
    }

// rowid is not part of the field list. It is added by hand as the last part of the text, and
// toColumns does not emit it, so setting it has no effect on the columns written.
#define ZV_COMPANION_IMPL(Name, FIELDS)                                                            \
    QString Name::toString() const                                                                 \
    {                                                                                              \
        QStringList parts;                                                                         \
        FIELDS(ZV_IMPL_COMP_TEXT)                                                                  \
        parts << QStringLiteral("rowid: ") + columnText(rowid);                                    \
        return joinText(#Name, parts);                                                             \
    }                                                                                              \
    ColumnValues Name::toColumns() const                                                           \
    {                                                                                              \
        ColumnValues out;                                                                          \
        FIELDS(ZV_IMPL_COMP_COLUMNS)                                                               \
        return out;                                                                                \
    }

// A field added to a list reaches every function generated from it, in both the record and its
// companion. Types such as MostWatchedRow and PlaylistDataCounts are expanded only as row records,
// with no companion below.
ZV_ROW_RECORD_IMPL(Profile, ZV_PROFILE_FIELDS)
ZV_ROW_RECORD_IMPL(Playlist, ZV_PLAYLIST_FIELDS)
ZV_ROW_RECORD_IMPL(Favourite, ZV_FAVOURITE_FIELDS)
ZV_ROW_RECORD_IMPL(MediaGroup, ZV_MEDIA_GROUP_FIELDS)
ZV_ROW_RECORD_IMPL(MediaGroupMember, ZV_MEDIA_GROUP_MEMBER_FIELDS)
ZV_ROW_RECORD_IMPL(WatchHistoryData, ZV_WATCH_HISTORY_FIELDS)
ZV_ROW_RECORD_IMPL(EpgEntry, ZV_EPG_ENTRY_FIELDS)
ZV_ROW_RECORD_IMPL(EpgSource, ZV_EPG_SOURCE_FIELDS)
ZV_ROW_RECORD_IMPL(Reminder, ZV_REMINDER_FIELDS)
ZV_ROW_RECORD_IMPL(ContentCacheData, ZV_CONTENT_CACHE_FIELDS)
ZV_ROW_RECORD_IMPL(AppSetting, ZV_APP_SETTING_FIELDS)
ZV_ROW_RECORD_IMPL(ChannelOrderData, ZV_CHANNEL_ORDER_FIELDS)
ZV_ROW_RECORD_IMPL(SearchIndexRow, ZV_SEARCH_INDEX_ROW_FIELDS)
ZV_ROW_RECORD_IMPL(SearchIndexName, ZV_SEARCH_INDEX_NAME_FIELDS)
ZV_ROW_RECORD_IMPL(MostWatchedRow, ZV_MOST_WATCHED_FIELDS)
ZV_ROW_RECORD_IMPL(PlaylistDataCounts, ZV_PLAYLIST_DATA_COUNTS_FIELDS)

ZV_COMPANION_IMPL(ProfilesCompanion, ZV_PROFILE_FIELDS)
ZV_COMPANION_IMPL(PlaylistsCompanion, ZV_PLAYLIST_FIELDS)
ZV_COMPANION_IMPL(FavouritesCompanion, ZV_FAVOURITE_FIELDS)
ZV_COMPANION_IMPL(MediaGroupsCompanion, ZV_MEDIA_GROUP_FIELDS)
ZV_COMPANION_IMPL(MediaGroupMembersCompanion, ZV_MEDIA_GROUP_MEMBER_FIELDS)
ZV_COMPANION_IMPL(EpgEntriesCompanion, ZV_EPG_ENTRY_FIELDS)
ZV_COMPANION_IMPL(EpgSourcesCompanion, ZV_EPG_SOURCE_FIELDS)
ZV_COMPANION_IMPL(RemindersCompanion, ZV_REMINDER_FIELDS)
ZV_COMPANION_IMPL(ContentCacheCompanion, ZV_CONTENT_CACHE_FIELDS)
ZV_COMPANION_IMPL(AppSettingsCompanion, ZV_APP_SETTING_FIELDS)
ZV_COMPANION_IMPL(ChannelOrderCompanion, ZV_CHANNEL_ORDER_FIELDS)

} // namespace zv
