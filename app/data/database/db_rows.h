/*
 * Builds the value types that carry table rows and insert values, each from one field list per
 * table. A list applies the macro it is handed to its columns in turn: ZV_ROW_RECORD hands it one
 * that makes plain members, ZV_COMPANION one that makes members which may be absent. Rows are read
 * with fromRow, and both kinds become write values through toColumns. The structs are aggregates,
 * so the order of a list is also the order of positional initialisation, and moving an entry
 * changes what such an initialiser means.
 */
#pragma once

#include "data/database/column.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace zv {

// A forward declaration is enough, because fromRow takes the row by reference only.
class SqlRow;

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;

// Each table's columns as F(type, member, "sql_column"), in the column order of a fresh table.
#define ZV_PROFILE_FIELDS(F)                                                                       \
    F(QString, id, "id") F(QString, name, "name") F(QString, avatar, "avatar")                     \
    F(bool, isKid, "is_kid") F(OptText, parentalPin, "parental_pin")                               \
    F(bool, adultContentVisible, "adult_content_visible") F(qint64, createdAt, "created_at")

// serverUrl to epgUrl are five optional texts in a row, so a positional initialiser with two of
// them swapped still compiles. An empty optional and one holding empty text are unequal, and a
// lastSynced of null is likewise not the same as 0.
#define ZV_PLAYLIST_FIELDS(F)                                                                      \
    F(QString, id, "id") F(QString, name, "name") F(QString, type, "type")                         \
    F(OptText, serverUrl, "server_url") F(OptText, username, "username")                           \
    F(OptText, password, "password") F(OptText, m3uUrl, "m3u_url") F(OptText, epgUrl, "epg_url")   \
    F(bool, isActive, "is_active") F(OptInt, lastSynced, "last_synced")                            \
    F(qint64, createdAt, "created_at") F(qint64, position, "position")

// year is text, not a number: it compares character by character, and arithmetic on it needs a
// conversion that copes with null.
#define ZV_FAVOURITE_FIELDS(F)                                                                     \
    F(QString, profileId, "profile_id") F(QString, contentType, "content_type")                    \
    F(QString, contentId, "content_id") F(QString, playlistId, "playlist_id")                      \
    F(qint64, addedAt, "added_at") F(bool, isAdult, "is_adult") F(OptText, title, "title")         \
    F(OptText, imageUrl, "image_url") F(OptText, year, "year")                                     \
    F(OptText, containerExt, "container_ext") F(OptText, categoryId, "category_id")                \
    F(qint64, position, "position")

// position comes before createdAt here but after it in the playlist list. Both are qint64, so
// values copied by place from one order to the other would compile and land in the wrong columns.
#define ZV_MEDIA_GROUP_FIELDS(F)                                                                   \
    F(QString, id, "id") F(QString, profileId, "profile_id") F(QString, contentType, "content_type") \
    F(QString, name, "name") F(qint64, position, "position") F(qint64, createdAt, "created_at")

// A member carries neither profile nor content type; those are fields of the media group, reached
// through groupId.
#define ZV_MEDIA_GROUP_MEMBER_FIELDS(F)                                                            \
    F(QString, groupId, "group_id") F(QString, contentId, "content_id")                            \
    F(QString, playlistId, "playlist_id") F(qint64, addedAt, "added_at")                           \
    F(bool, isAdult, "is_adult") F(qint64, position, "position") F(OptText, title, "title")        \
    F(OptText, imageUrl, "image_url") F(OptText, year, "year")                                     \
    F(OptText, containerExt, "container_ext") F(OptText, categoryId, "category_id")

// containerExt comes before year here, while favourites and group members have year first; both
// are OptText, so copy between these records by name, not by place. A watched share needs a
// duration that is neither null nor 0: positionSeconds 600 of durationSeconds 2400 gives a
// quarter.
#define ZV_WATCH_HISTORY_FIELDS(F)                                                                 \
    F(QString, profileId, "profile_id") F(QString, contentType, "content_type")                    \
    F(QString, contentId, "content_id") F(OptText, seriesId, "series_id")                          \
    F(QString, playlistId, "playlist_id") F(qint64, positionSeconds, "position_seconds")           \
    F(OptInt, durationSeconds, "duration_seconds") F(qint64, watchedAt, "watched_at")              \
    F(bool, completed, "completed") F(bool, isAdult, "is_adult") F(OptText, title, "title")        \
    F(OptText, imageUrl, "image_url") F(OptText, containerExt, "container_ext")                    \
    F(OptText, year, "year") F(OptText, categoryId, "category_id")                                 \
    F(OptText, episodeLabel, "episode_label")

// The guide batch writer repeats this order by hand in its SQL, its bindings and its presence bits
// 1, 2, 4, 8 and 16, so a change here has to be made there too. A row with all five columns has
// the mask 31 and goes into a many-row statement; one without a description has 15 and is inserted
// singly.
#define ZV_EPG_ENTRY_FIELDS(F)                                                                     \
    F(QString, channelId, "channel_id") F(qint64, startTime, "start_time")                         \
    F(qint64, endTime, "end_time") F(QString, title, "title") F(OptText, description, "description")

// A row whose lastError is null leaves last_error out of toColumns, so writing it that way does
// not clear a stored error. Clearing takes a companion whose lastError is present and holds null.
#define ZV_EPG_SOURCE_FIELDS(F)                                                                    \
    F(QString, id, "id") F(QString, playlistId, "playlist_id") F(QString, url, "url")              \
    F(QString, label, "label") F(bool, enabled, "enabled") F(OptInt, lastFetchedAt, "last_fetched_at") \
    F(OptInt, lastCount, "last_count") F(OptText, lastError, "last_error")

// channelId and startTime have the names and types of the pair on which the guide upsert detects a
// conflict. The title is held here as well, so it does not follow a later change to the guide
// entry.
#define ZV_REMINDER_FIELDS(F)                                                                      \
    F(QString, id, "id") F(QString, profileId, "profile_id") F(QString, channelId, "channel_id")   \
    F(qint64, startTime, "start_time") F(QString, title, "title")

#define ZV_CONTENT_CACHE_FIELDS(F)                                                                 \
    F(QString, cacheKey, "cache_key") F(QString, payload, "payload") F(qint64, cachedAt, "cached_at")

#define ZV_APP_SETTING_FIELDS(F)                                                                   \
    F(qint64, id, "id") F(OptText, currentProfileId, "current_profile_id")                         \
    F(OptText, currentPlaylistId, "current_playlist_id") F(QString, theme, "theme")                \
    F(OptText, externalPlayer, "external_player") F(bool, showStreamStats, "show_stream_stats")    \
    F(bool, subtitlesEnabled, "subtitles_enabled")

// kind is text here but an integer in the search index row, so the two cannot be compared or
// assigned directly.
#define ZV_CHANNEL_ORDER_FIELDS(F)                                                                 \
    F(QString, playlistId, "playlist_id") F(QString, kind, "kind") F(QString, categoryId, "category_id") \
    F(QString, itemId, "item_id") F(qint64, position, "position")

// F(bool, isKid, "is_kid") becomes "bool isKid{};", with the column name unused. The braces matter
// for bool and qint64, which would otherwise start with indeterminate values; here they start as
// false and 0.
#define ZV_ROW_FIELD(type, member, column) type member{};
// F(OptText, description, "description") becomes "Column<OptText> description{};", which has three
// states to keep apart: absent, present with null, and present with text. The guide writer leaves
// the first out of its statement, binds NULL for the second and the text for the third.
#define ZV_COMPANION_FIELD(type, member, column) Column<type> member{};

// A row record: an immutable value with equality and hash over every field, a text form
// "Name(field: value, ...)" and a map form keyed by the member names.
#define ZV_ROW_RECORD(Name, FIELDS)                                                                \
    struct Name                                                                                    \
    {                                                                                              \
        FIELDS(ZV_ROW_FIELD)                                                                       \
        bool operator==(const Name &) const = default;                                             \
        QString toString() const;                                                                  \
        QVariantMap toMap() const;                                                                 \
        /* The row as write values: every member except the null optionals. */                    \
        ColumnValues toColumns() const;                                                            \
        static Name fromRow(const SqlRow &row);                                                    \
    };                                                                                             \
    size_t qHash(const Name &value, size_t seed = 0) noexcept;

// An insert record: every column absent or present; `rowid` is never written.
#define ZV_COMPANION(Name, FIELDS)                                                                 \
    struct Name                                                                                    \
    {                                                                                              \
        FIELDS(ZV_COMPANION_FIELD)                                                                 \
        Column<qint64> rowid{};                                                                    \
        bool operator==(const Name &) const = default;                                             \
        QString toString() const;                                                                  \
        ColumnValues toColumns() const;                                                            \
    };

// An expansion defines only the members and the equality; the other functions are merely declared
// and need a definition for each record. qHash sits in the record's own namespace, where QHash and
// QSet find it by argument-dependent lookup.
ZV_ROW_RECORD(Profile, ZV_PROFILE_FIELDS)
ZV_ROW_RECORD(Playlist, ZV_PLAYLIST_FIELDS)
ZV_ROW_RECORD(Favourite, ZV_FAVOURITE_FIELDS)
ZV_ROW_RECORD(MediaGroup, ZV_MEDIA_GROUP_FIELDS)
ZV_ROW_RECORD(MediaGroupMember, ZV_MEDIA_GROUP_MEMBER_FIELDS)
ZV_ROW_RECORD(WatchHistoryData, ZV_WATCH_HISTORY_FIELDS)
ZV_ROW_RECORD(EpgEntry, ZV_EPG_ENTRY_FIELDS)
ZV_ROW_RECORD(EpgSource, ZV_EPG_SOURCE_FIELDS)
ZV_ROW_RECORD(Reminder, ZV_REMINDER_FIELDS)
ZV_ROW_RECORD(ContentCacheData, ZV_CONTENT_CACHE_FIELDS)
ZV_ROW_RECORD(AppSetting, ZV_APP_SETTING_FIELDS)
ZV_ROW_RECORD(ChannelOrderData, ZV_CHANNEL_ORDER_FIELDS)

ZV_COMPANION(ProfilesCompanion, ZV_PROFILE_FIELDS)
ZV_COMPANION(PlaylistsCompanion, ZV_PLAYLIST_FIELDS)
ZV_COMPANION(FavouritesCompanion, ZV_FAVOURITE_FIELDS)
ZV_COMPANION(MediaGroupsCompanion, ZV_MEDIA_GROUP_FIELDS)
ZV_COMPANION(MediaGroupMembersCompanion, ZV_MEDIA_GROUP_MEMBER_FIELDS)
ZV_COMPANION(EpgEntriesCompanion, ZV_EPG_ENTRY_FIELDS)
ZV_COMPANION(EpgSourcesCompanion, ZV_EPG_SOURCE_FIELDS)
ZV_COMPANION(RemindersCompanion, ZV_REMINDER_FIELDS)
ZV_COMPANION(ContentCacheCompanion, ZV_CONTENT_CACHE_FIELDS)
ZV_COMPANION(AppSettingsCompanion, ZV_APP_SETTING_FIELDS)
ZV_COMPANION(ChannelOrderCompanion, ZV_CHANNEL_ORDER_FIELDS)

// Small result records of single operations.
#define ZV_SEARCH_INDEX_ROW_FIELDS(F)                                                              \
    F(QString, playlistId, "playlist_id") F(qint64, kind, "kind") F(QString, itemId, "item_id")    \
    F(QString, nameLower, "name_lower") F(QString, summaryJson, "summary_json")
#define ZV_SEARCH_INDEX_NAME_FIELDS(F) F(QString, itemId, "item_id") F(QString, nameLower, "name_lower")
#define ZV_MOST_WATCHED_FIELDS(F) F(QString, contentType, "content_type") F(QString, contentId, "content_id")
#define ZV_PLAYLIST_DATA_COUNTS_FIELDS(F)                                                          \
    F(qint64, channels, "c") F(qint64, favourites, "f") F(qint64, groupMembers, "m")               \
    F(qint64, groups, "g") F(qint64, history, "h") F(qint64, watchlist, "w")

// One row handed to the search index (kind: 0 live channel, 1 film, 2 series).
ZV_ROW_RECORD(SearchIndexRow, ZV_SEARCH_INDEX_ROW_FIELDS)
ZV_ROW_RECORD(SearchIndexName, ZV_SEARCH_INDEX_NAME_FIELDS)
ZV_ROW_RECORD(MostWatchedRow, ZV_MOST_WATCHED_FIELDS)
ZV_ROW_RECORD(PlaylistDataCounts, ZV_PLAYLIST_DATA_COUNTS_FIELDS)

// A cached payload with its age in milliseconds (negative when stamped in the future).
struct CacheEntryWithAge
{
    // Signed on purpose of the range: an entry stamped 1000 ms ahead of the clock has the age
    // -1000. A test against an upper limit alone would count it as fresh.
    qint64 ageMs = 0;
    QString payload;
    // The age takes part in the comparison, so two reads of one unchanged payload at different
    // moments are usually unequal.
    bool operator==(const CacheEntryWithAge &) const = default;
};

} // namespace zv
