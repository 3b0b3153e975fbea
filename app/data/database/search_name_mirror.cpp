/*
 * Answers name searches over search_index from memory and falls back to the table when memory
 * cannot give the same answer. Each list, keyed by playlist and kind, is one byte arena of names
 * plus entries that point into it, loaded on first use. insertSearchRows writes the table and
 * passes the changes to apply, which only appends them; tidy merges them before the next match.
 * checkVersion drops everything once another connection has committed. Searches work on raw
 * pointers into the arena, so calls on one mirror must not overlap.
 */
#include "data/database/search_name_mirror.h"

#include "data/database/sql_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace zv {

namespace {

// Put in an entry's length, it marks an added name that has since been replaced. The size checks
// before each append keep real offsets and lengths below it.
constexpr quint32 kDead = std::numeric_limits<quint32>::max();
// How many names are looked at between two looks at the stop flag.
constexpr std::size_t kStopStride = 8192;

// SQLite's LIKE folds ASCII letters only; a name holding one, or a NUL, which ends a text
// for LIKE, is left to the table. The builder stores lower-cased names, so neither occurs.
bool judgeable(const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = bytes[i];
        if (ch == '\0' || (ch >= 'A' && ch <= 'Z'))
            return false;
    }
    return true;
}

// Folds as LIKE does: A to Z only. Bytes of other letters lie outside that range and stay as they
// are, so an accented capital matches only itself.
QByteArray asciiFolded(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    for (char &ch : bytes) {
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    }
    return bytes;
}

// Steps over one whole UTF-8 character by skipping continuation bytes (10xxxxxx). From the start
// of a two-byte letter such as C3 A9 it goes from 0 to 2. `at` must be below `size`.
inline std::size_t nextChar(const char *s, std::size_t at, std::size_t size)
{
    ++at;
    while (at < size && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// LIKE without an escape character: "%" any run of characters, "_" one character, anything
// else itself. `pattern` is folded; `name` holds no capital ASCII letter.
bool likeMatches(const QByteArray &pattern, const char *name, std::size_t size)
{
    const char *p = pattern.constData();
    const std::size_t pn = std::size_t(pattern.size());
    std::size_t pi = 0, si = 0;
    std::size_t starP = std::string::npos, starS = 0;
    // Only the latest "%" is remembered; on a mismatch it takes in one more character and matching
    // resumes after it. For "%ab" on "aab", the "a" at 0 fits but the next "a" is not "b", so the
    // retry starts at 1 and succeeds.
    while (si < size) {
        // The wildcard test must come before the literal one, or a "%" in the name would use up
        // the pattern's "%" as an ordinary character.
        if (pi < pn && p[pi] == '%') {
            starP = ++pi;
            starS = si;
        } else if (pi < pn && p[pi] == '_') {
            ++pi;
            si = nextChar(name, si, size);
        } else if (pi < pn && p[pi] == name[si]) {
            ++pi;
            ++si;
        } else if (starP != std::string::npos) {
            pi = starP;
            starS = nextChar(name, starS, size);
            si = starS;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be "%", which also matches
    // nothing.
    while (pi < pn && p[pi] == '%')
        ++pi;
    return pi == pn;
}

// A null flag means the work cannot be stopped. Relaxed order is enough, since no other data is
// read on the strength of the flag.
bool stopped(const WorkerStop &stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries from toUtf8(),
// which are gone before the statement is stepped.
void bindText(sqlite3_stmt *stmt, int at, const QByteArray &utf8)
{
    sqlite3_bind_text64(stmt, at, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

// Also true for a list marked unusable; apply skips such a list itself.
bool SearchNameMirror::holds(const QString &playlistId, int kind) const
{
    return m_lists.contains(Key(playlistId, kind));
}

void SearchNameMirror::forgetPlaylist(const QString &playlistId)
{
    m_lists.removeIf([&playlistId](const auto &it) { return it.key().first == playlistId; });
}

// Loads and merges ahead of time, so that the first search does not have to.
void SearchNameMirror::load(SqlConnection &c, const QString &playlistId, int kind)
{
    checkVersion(c);
    if (Names *names = namesOf(c, playlistId, kind); names->usable)
        tidy(*names);
}

void SearchNameMirror::forgetKind(const QString &playlistId, int kind)
{
    m_lists.remove(Key(playlistId, kind));
}

void SearchNameMirror::forgetAll()
{
    m_lists.clear();
    m_dataVersion.reset();
}

void SearchNameMirror::checkVersion(SqlConnection &c)
{
    // Changes only when another connection has committed: another process on the same file.
    sqlite3_stmt *stmt = c.keptStatement(QStringLiteral("PRAGMA data_version"));
    std::optional<qint64> version;
    // If the version cannot be read, it stays empty and the lists are dropped as a precaution, as
    // they are at the first call, when nothing is remembered yet.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    if (!version || version != m_dataVersion)
        forgetAll();
    // Must follow forgetAll, which clears the remembered version.
    m_dataVersion = version;
}

// Returns the cached list or reads it from the table. The pointer is good only until the list is
// forgotten. A list found unusable is cached too, empty, so that later searches do not read the
// whole table again just to give up.
SearchNameMirror::Names *SearchNameMirror::namesOf(SqlConnection &c, const QString &playlistId, int kind)
{
    const Key key(playlistId, kind);
    if (auto it = m_lists.constFind(key); it != m_lists.constEnd())
        return it->get();

    auto names = std::make_shared<Names>();
    // The name index orders by bytes only in a UTF-8 database.
    sqlite3_stmt *encoding = c.keptStatement(QStringLiteral("PRAGMA encoding"));
    if (sqlite3_step(encoding) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(encoding, 0));
        names->usable = text && std::strcmp(text, "UTF-8") == 0;
    } else {
        names->usable = false;
    }
    sqlite3_reset(encoding);

    if (names->usable) {
        sqlite3_stmt *stmt = c.keptStatement(QStringLiteral(
            "SELECT rowid, name_lower FROM search_index WHERE playlist_id = ? AND kind = ? ORDER BY name_lower, rowid"));
        bindText(stmt, 1, playlistId.toUtf8());
        sqlite3_bind_int64(stmt, 2, kind);
        int rc;
        // Rows arrive ordered by name bytes and then rowid, the same order that tidy's comparison
        // keeps, so no sort is needed here.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // The text is fetched before its byte count, the order SQLite asks for, because
            // fetching may convert the value.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
            const int size = sqlite3_column_bytes(stmt, 1);
            if (!judgeable(text, size) || qsizetype(names->arena.size()) + size + 1 > qsizetype(kDead)) {
                names->usable = false;
                break;
            }
            names->order.push_back({sqlite3_column_int64(stmt, 0), quint32(names->arena.size()), quint32(size)});
            names->arena.append(text, size);
            // The NUL keeps names apart: a search term holds none, so a hit cannot run from one
            // name into the next.
            names->arena.append('\0');
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // Leaving the loop by break leaves rc at SQLITE_ROW, so an unusable list is not taken for
        // a read error.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            c.fail(QStringLiteral("search names"));
    }
    if (!names->usable) {
        names->arena.clear();
        names->order.clear();
    }
    // Taken before the move below empties `names`.
    Names *out = names.get();
    m_lists.insert(key, std::move(names));
    return out;
}

void SearchNameMirror::apply(const std::vector<Change> &changes)
{
    for (const Change &change : changes) {
        const auto it = m_lists.find(Key(change.playlistId, change.kind));
        // A list that is not loaded needs no change, because loading it will read the new rows
        // from the table.
        if (it == m_lists.end() || !(*it)->usable)
            continue;
        Names &names = **it;
        // A replaced row is either in the sorted part or among the names added since. If 7 is
        // replaced by 12 and then 12 by 13, 7 goes into `removed`, the entry for 12 is marked
        // dead, and 13 is the one that stays.
        if (change.oldRowid) {
            if (const auto added = names.addedAt.find(*change.oldRowid); added != names.addedAt.end()) {
                names.added[added->second].length = kDead;
                names.addedAt.erase(added);
            } else {
                names.removed.insert(*change.oldRowid);
            }
        }
        const QByteArray bytes = change.newName.toUtf8();
        // One such name makes the whole list unusable, and it stays so until it is forgotten;
        // searches then use the table.
        if (!judgeable(bytes.constData(), bytes.size()) || names.arena.size() + bytes.size() + 1 > qsizetype(kDead)) {
            names.usable = false;
            continue;
        }
        // Records the index the next push_back will fill. Indexes hold until tidy, since `added`
        // only grows and dead entries stay in place.
        names.addedAt[change.newRowid] = names.added.size();
        names.added.push_back({change.newRowid, quint32(names.arena.size()), quint32(bytes.size())});
        names.arena.append(bytes);
        names.arena.append('\0');
    }
}

void SearchNameMirror::tidy(Names &names)
{
    if (names.added.empty() && names.removed.empty())
        return;
    const char *base = names.arena.constData();
    // Orders by unsigned bytes, then length, then rowid: "ab" comes before "abc", as in SQLite's
    // binary order.
    const auto before = [base](const Entry &a, const Entry &b) {
        const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.length, b.length));
        if (c != 0)
            return c < 0;
        if (a.length != b.length)
            return a.length < b.length;
        return a.rowid < b.rowid;
    };
    std::vector<Entry> kept;
    kept.reserve(names.order.size() + names.added.size());
    // `removed` is checked against the sorted part only, so a new row that was given a removed
    // rowid again is not lost.
    for (const Entry &e : names.order) {
        if (!names.removed.contains(e.rowid))
            kept.push_back(e);
    }
    const auto middle = kept.size();
    for (const Entry &e : names.added) {
        if (e.length != kDead)
            kept.push_back(e);
    }
    // Filtering left the first part sorted, so only the additions are sorted and then merged in,
    // which is cheaper than sorting a large list for a few changes.
    std::sort(kept.begin() + qsizetype(middle), kept.end(), before);
    std::inplace_merge(kept.begin(), kept.begin() + qsizetype(middle), kept.end(), before);

    // The names are copied in their new order, so offsets rise with the index; match's binary
    // search relies on this. Replaced names are left behind. The old arena must live until the
    // loop ends, because `base` points into it.
    QByteArray arena;
    arena.reserve(names.arena.size());
    for (Entry &e : kept) {
        const quint32 at = quint32(arena.size());
        arena.append(base + e.offset, e.length);
        arena.append('\0');
        e.offset = at;
    }
    names.arena = std::move(arena);
    names.order = std::move(kept);
    names.added.clear();
    names.addedAt.clear();
    names.removed.clear();
}

std::optional<std::vector<qint64>> SearchNameMirror::match(SqlConnection &c, const QString &playlistId, int kind,
                                                             const QString &needle, const QStringList &patterns, int limit,
                                                             const WorkerStop &stop)
{
    // An empty optional means "ask the table", unlike an empty vector, which is a valid answer of
    // no hits. Broken UTF-16 would be altered by toUtf8, and a NUL could match the separators.
    if (!needle.isValidUtf16())
        return std::nullopt;
    const QByteArray wanted = asciiFolded(needle);
    if (wanted.contains('\0'))
        return std::nullopt;
    std::vector<QByteArray> likes;
    for (const QString &pattern : patterns) {
        if (!pattern.isValidUtf16() || pattern.contains(QChar(0)))
            return std::nullopt;
        likes.push_back(asciiFolded(pattern));
    }

    checkVersion(c);
    Names *names = namesOf(c, playlistId, kind);
    if (!names->usable)
        return std::nullopt;
    tidy(*names);

    const std::vector<Entry> &order = names->order;
    const std::size_t count = order.size();
    // A negative limit means no limit, as it does for LIMIT in SQLite.
    const std::size_t wantedCount = limit < 0 ? count : std::size_t(limit);
    const char *base = names->arena.constData();
    const std::size_t arenaSize = std::size_t(names->arena.size());

    // The first name at or after `from` that contains the term.
    const auto nextHolding = [&](std::size_t from) -> std::size_t {
        // An empty term is in every name, so the next one is `from` itself. At the end this gives
        // `count`, which callers read as no further hit.
        if (wanted.isEmpty() || from >= count)
            return from;
        const std::size_t start = order[from].offset;
        // One scan covers all the remaining names at once instead of one search per name.
        const void *hit = memmem(base + start, arenaSize - start, wanted.constData(), std::size_t(wanted.size()));
        if (!hit)
            return count;
        const auto at = quint32(static_cast<const char *>(hit) - base);
        // Finds the first entry that starts after the hit; the one before it holds the hit. With
        // "ab" at 0 and "cab" at 3, "ca" is found at 3, the bound is index 2, and the answer is 1.
        const auto after = std::upper_bound(order.begin() + qsizetype(from), order.end(), at,
                                            [](quint32 offset, const Entry &e) { return offset < e.offset; });
        return std::size_t(after - order.begin()) - 1;
    };

    std::vector<qint64> out;
    std::size_t holding = nextHolding(0);
    if (likes.empty()) {
        // Without patterns the loop jumps from hit to hit and never visits the names between, so
        // the stop flag is looked at by results found.
        while (holding < count && out.size() < wantedCount) {
            out.push_back(order[holding].rowid);
            if (out.size() % kStopStride == 0 && stopped(stop))
                return std::nullopt;
            holding = nextHolding(holding + 1);
        }
        return out;
    }
    // With patterns each name must be visited. `holding` is never behind `i`: if it is 5, names 0
    // to 4 are tried against the patterns only, 5 is taken at once, and the scan goes on from 6.
    for (std::size_t i = 0; i < count && out.size() < wantedCount; ++i) {
        bool hit = i == holding;
        if (hit) {
            holding = nextHolding(i + 1);
        } else {
            const Entry &e = order[i];
            hit = std::any_of(likes.begin(), likes.end(),
                              [&](const QByteArray &like) { return likeMatches(like, base + e.offset, e.length); });
        }
        if (hit)
            out.push_back(order[i].rowid);
        if (i % kStopStride == 0 && stopped(stop))
            return std::nullopt;
    }
    return out;
}

QString likeLiteral(QString text)
{
    // Backslashes go first; done later, this would double the ones added for "%" and "_". For
    // example, 50%_a becomes 50\%\_a.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

void insertSearchRows(SqlConnection &c, SearchNameMirror &names, const QList<SearchIndexRow> &rows)
{
    // Collected during the transaction and applied after it, so a write that throws leaves the
    // mirror as it was.
    std::vector<SearchNameMirror::Change> changes;
    c.transaction([&] {
        // A whole list is hundreds of thousands of rows: one statement, bound by hand.
        sqlite3_stmt *insert = c.keptStatement(QStringLiteral(
            "INSERT OR REPLACE INTO search_index (playlist_id, kind, item_id, name_lower, summary_json) VALUES (?,?,?,?,?)"));
        sqlite3_stmt *prior = nullptr;
        QByteArray playlist;
        QString playlistOf;
        for (const auto &r : rows) {
            const int kind = int(r.kind);
            // The playlist id is converted again only when it changes, as neighbouring rows tend
            // to share it.
            if (playlist.isEmpty() || r.playlistId != playlistOf) {
                playlistOf = r.playlistId;
                playlist = r.playlistId.toUtf8();
            }
            const QByteArray item = r.itemId.toUtf8();
            const bool held = names.holds(r.playlistId, kind);
            std::optional<qint64> replaced;
            // The old rowid must be read before the insert, because REPLACE deletes that row and
            // the new one gets its own rowid. Lists not in memory skip this lookup.
            if (held) {
                if (!prior)
                    prior = c.keptStatement(
                        QStringLiteral("SELECT rowid FROM search_index WHERE playlist_id = ? AND kind = ? AND item_id = ?"));
                bindText(prior, 1, playlist);
                sqlite3_bind_int64(prior, 2, kind);
                bindText(prior, 3, item);
                const int rc = sqlite3_step(prior);
                if (rc == SQLITE_ROW)
                    replaced = sqlite3_column_int64(prior, 0);
                sqlite3_reset(prior);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    c.fail(QStringLiteral("search index row"));
            }
            bindText(insert, 1, playlist);
            sqlite3_bind_int64(insert, 2, kind);
            bindText(insert, 3, item);
            bindText(insert, 4, r.nameLower.toUtf8());
            bindText(insert, 5, r.summaryJson.toUtf8());
            c.stepBound(insert);
            // lastInsertRowId belongs to the latest insert on the connection, so it is read before
            // another one runs.
            if (held)
                changes.push_back({r.playlistId, kind, replaced, c.lastInsertRowId(), r.nameLower});
        }
    });
    names.apply(changes);
}

namespace {

// The summaries of the rows the names found, in their order; none when one of them is not the
// row it was, so that the table answers instead.
std::optional<QStringList> summariesOf(SqlConnection &c, const QString &playlistId, int kind, const std::vector<qint64> &rowids)
{
    QStringList out;
    out.reserve(qsizetype(rowids.size()));
    for (const qint64 rowid : rowids) {
        const auto row = c.queryOne(QStringLiteral("SELECT playlist_id, kind, summary_json FROM search_index WHERE rowid = ?"), {rowid});
        // The row must still exist and belong to the same list; the name itself is not compared.
        if (!row || row->text(QStringLiteral("playlist_id")) != playlistId || row->integer(QStringLiteral("kind")) != kind)
            return std::nullopt;
        out << row->text(QStringLiteral("summary_json"));
    }
    return out;
}

} // namespace

QStringList querySearchRows(SqlConnection &c, SearchNameMirror &names, const QString &playlistId, int kind,
                            const QString &query, const QStringList &alsoLike, int limit, const WorkerStop &stop)
{
    if (stopped(stop))
        return {};
    if (const auto rowids = names.match(c, playlistId, kind, query, alsoLike, limit, stop)) {
        if (auto found = summariesOf(c, playlistId, kind, *rowids))
            return *found;
        // The list no longer agrees with the table, so it is dropped to be loaded afresh by the
        // next search, and this one goes on to the table.
        names.forgetKind(playlistId, kind);
    }
    // match gives no answer when it was stopped as well, so without this check a cancelled search
    // would still run the table query.
    if (stopped(stop))
        return {};
    return tableSearchRows(c, playlistId, kind, query, alsoLike, limit);
}

QStringList tableSearchRows(SqlConnection &c, const QString &playlistId, int kind, const QString &query, const QStringList &alsoLike,
                            int limit)
{
    // The user's text is matched literally. The extra patterns are complete LIKE patterns of
    // the caller's making.
    QString condition = QStringLiteral("name_lower LIKE ? ESCAPE '\\'");
    // Values are added in the order of the question marks: playlist, kind, term, extra patterns,
    // limit. The query 50% is bound as %50\%%.
    QVariantList params{playlistId, kind, QStringLiteral("%") + likeLiteral(query) + QStringLiteral("%")};
    // These have no ESCAPE clause, so a backslash in them is an ordinary character, as it is in
    // likeMatches.
    for (const auto &pattern : alsoLike) {
        condition += QStringLiteral(" OR name_lower LIKE ?");
        params << pattern;
    }
    params << limit;
    QStringList out;
    // The brackets around the condition matter: AND binds tighter than OR, so without them an
    // extra pattern would bring in rows of other playlists and kinds.
    c.forEachRow(QStringLiteral("SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? AND (%1) LIMIT ?").arg(condition),
                 params, [&out](const SqlRow &row) {
                     out << row.text(QStringLiteral("summary_json"));
                     return true;
                 });
    return out;
}

} // namespace zv
