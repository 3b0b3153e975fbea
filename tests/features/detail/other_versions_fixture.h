/*
 * Lets a test fill the search index of playlist "p" by hand and read back the versions the
 * provider reports for a key. Rows go straight into the database through indexRows, the overrides
 * put the fake clock, the recorder of index builds and the adult ids in place of the app's own,
 * and versionsFor watches the provider until it holds a value. The overrides read the fixture's
 * members when they run, so a test sets the adult ids and their flag before the first lookup that
 * needs them.
 */
#pragma once

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "state/catalog/other_versions.h"
#include "state/parental/adult_filter.h"
#include "state/search/search_answering.h"
#include "state/search/search_kind.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {

// The app scope with the stand-in panel as the active playlist "p", the finder's waits on a
// FakeClock, the on-demand index build recorded, and the adult ids in the test's hands.
class OtherVersionsTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        resetOtherVersionsProbeLog();
        // The sink captures this fixture, so TearDown has to replace it with an empty one; a line
        // logged after the test would otherwise be appended to a destroyed list.
        setOtherVersionsLogSink([this](const QString &line) { m_log.append(line); });
        addPanel();
        waitForPlaylists(1);
    }
    void TearDown() override
    {
        setOtherVersionsLogSink({});
        ContentActionsTest::TearDown();
    }

    std::vector<Override> extraOverrides() override
    {
        // The clock is handed over by address and the lambdas capture this, so these overrides are
        // tied to the life of the fixture.
        return {
            otherVersionsClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            searchIndexEnsureProvider.overrideWith([this](Ref &) -> SearchIndexEnsure {
                return [this](QString id) { m_ensured.append(id); };
            }),
            adultCategoryIdsProvider.overrideWith([this](Ref) -> QCoro::Task<QSet<QString>> {
                if (m_adultIdsNeverCome) {
                    // The wait is on the fake clock, not on real time: the ids stay pending
                    // without slowing the test down.
                    auto never = m_clock.sleep(std::chrono::hours(24));
                    co_await std::move(never);
                }
                co_return m_adultIds;
            }),
            highResCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
        };
    }

    struct Row
    {
        QString id;
        QString name;
        QString category = {}; // "" for none
        QString art = {};      // "" for none
    };

    // Rows of playlist "p"'s index, as the index build writes them.
    void indexRows(const QList<Row> &items, SearchKind kind = SearchKind::movie, const QString &playlistId = QStringLiteral("p"))
    {
        QList<SearchIndexRow> rows;
        for (const Row &item : items) {
            // Films and series name the same facts differently: stream_id and stream_icon for a
            // film, series_id and cover for a series. An empty category or art leaves its key out
            // of the summary instead of writing an empty string.
            const bool series = kind == SearchKind::series;
            QJsonObject summary{{series ? QStringLiteral("series_id") : QStringLiteral("stream_id"), item.id},
                                {QStringLiteral("name"), item.name}};
            if (!item.category.isEmpty())
                summary.insert(QStringLiteral("category_id"), item.category);
            if (!item.art.isEmpty())
                summary.insert(series ? QStringLiteral("cover") : QStringLiteral("stream_icon"), item.art);
            SearchIndexRow row;
            row.playlistId = playlistId;
            row.kind = static_cast<int>(kind);
            row.itemId = item.id;
            row.nameLower = item.name.toLower();
            row.summaryJson = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
            rows.append(row);
        }
        runTask(db().searchIndexInsert(rows));
    }

    static OtherVersionsKey filmKey(const QString &title, const std::optional<QString> &year = std::nullopt,
                                    const QString &id = QStringLiteral("viewed"))
    {
        return OtherVersionsKey{id, QStringLiteral("p"), false, title, year};
    }

    // The first settled answer for the key, watched meanwhile; none when it never settles.
    std::optional<QList<TitleVersion>> versionsFor(const OtherVersionsKey &key)
    {
        const auto holder = otherVersionsProvider(key);
        // The callback does nothing; the subscription itself matters, as it keeps the provider
        // watched between the polls below until the function returns.
        ProviderSubscription keep = c().listen(holder, [](const AsyncValue<QList<TitleVersion>> *, const AsyncValue<QList<TitleVersion>> &) {});
        std::optional<QList<TitleVersion>> out;
        waitUntil([&] {
            const AsyncValue<QList<TitleVersion>> v = c().read(holder);
            // A state that is still loading does not count, even when it carries an earlier value,
            // and neither does an error without a value.
            if (!v.isLoading() && v.hasValue())
                out = *v.valueOrNull();
            return out.has_value();
        });
        return out;
    }

    // The settled answer's size, -1 when none settled.
    qsizetype answerSize(const OtherVersionsKey &key)
    {
        const std::optional<QList<TitleVersion>> found = versionsFor(key);
        // -1 keeps an answer that never settled apart from an empty list, which gives 0.
        return found ? found->size() : -1;
    }

    static QStringList idsOf(const QList<TitleVersion> &versions)
    {
        QStringList out;
        for (const TitleVersion &version : versions)
            out.append(version.id);
        return out;
    }

    int logLines(const QString &start) const
    {
        int n = 0;
        for (const QString &line : m_log)
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }

    FakeClock m_clock;
    // Playlist ids in the order in which index builds were asked for; a repeated request is listed
    // again.
    QStringList m_ensured;
    QStringList m_log;
    QSet<QString> m_adultIds;
    // Read when the ids are computed, so it has no effect on an answer that is already there.
    bool m_adultIdsNeverCome = false;
};

} // namespace zv::test
