#pragma once

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/clock.h"
#include "core/async/ready_latch.h"
#include "data/repositories/content_repository.h"
#include "data/sources/xtream_api.h"
#include "state/live/live_lists.h"
#include "state/parental/adult_filter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {

// What a test sets for the adult rules of the Live lists.
inline const SettableProvider<AdultVisibility> liveTestVisibility =
    SettableProvider<AdultVisibility>(AdultVisibility::hidden).named("liveTestVisibility");
// Opened when the pinned playlists' adult categories may answer (empty: none are adult).
inline ReadyLatch *liveTestAdultIdsGate = nullptr;

// The app scope with the stand-in panel as the active playlist "p", a FakeClock behind the
// Live lists' waits, the adult rules in the test's hands and a catalogue of any playlist built
// from its row, as the active one's is.
class LiveListsTest : public ContentActionsTest
{
protected:
    void TearDown() override
    {
        ContentActionsTest::TearDown();
        liveTestAdultIdsGate = nullptr;
    }

    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra{
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            adultVisibilityProvider.overrideWith([](Ref &ref) { return ref.watch(liveTestVisibility); }),
            adultStrictProvider.overrideWithValue(false),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
            adultCategoryIdsForPlaylistProvider.overrideWith([](Ref, QString) -> QCoro::Task<std::optional<QSet<QString>>> {
                if (ReadyLatch *gate = liveTestAdultIdsGate) {
                    const ReadyLatch held = *gate;
                    auto waiting = held.wait();
                    co_await std::move(waiting);
                }
                co_return QSet<QString>{};
            }),
            contentRepoForPlaylistProvider.overrideWith(
                [](Ref ref, QString id) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
                    const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
                    auto reading = db->playlistById(id);
                    const std::optional<Playlist> row = co_await std::move(reading);
                    if (!row)
                        co_return std::shared_ptr<ContentRepository>();
                    auto building = ref.read(playlistRepositoryProvider)->buildXtreamApi(*row);
                    const std::shared_ptr<XtreamApi> api = co_await std::move(building);
                    if (!api)
                        co_return std::shared_ptr<ContentRepository>();
                    ref.onDispose([api] { api->dispose(); });
                    co_return std::shared_ptr<ContentRepository>(new ContentRepository(api, *db, id),
                                                                 [db](ContentRepository *r) { delete r; });
                }),
        };
        for (Override &more : liveExtraOverrides())
            extra.push_back(std::move(more));
        return extra;
    }
    virtual std::vector<Override> liveExtraOverrides() { return {}; }

    // A playlist row over `panel`, with its login in the keychain.
    void addPanelPlaylist(XtreamPanel &panel, const QString &id, bool active, qint64 position)
    {
        const auto account = panel.account();
        addRow(id, active, position, panel.baseUrl());
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{account.username, account.password, {}, {}}.toJson()));
    }

    // Until the active playlist's catalogue is there: before it, every list is rightly empty.
    void waitForActiveRepo()
    {
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(contentRepoForActivePlaylistProvider);
            return !v.isLoading() && v.valueOrNull() && *v.valueOrNull();
        }));
    }

    struct LiveRow
    {
        QString id;
        QString name;
        QString category; // "" for none
    };
    static QByteArray categoriesJson(const QList<std::pair<QString, QString>> &idAndName)
    {
        QJsonArray out;
        for (const auto &[id, name] : idAndName)
            out.append(QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), name}});
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }
    static QByteArray streamsJson(const QList<LiveRow> &rows)
    {
        QJsonArray out;
        for (const LiveRow &row : rows) {
            QJsonObject o{{QStringLiteral("stream_id"), row.id}, {QStringLiteral("name"), row.name}};
            if (!row.category.isEmpty())
                o.insert(QStringLiteral("category_id"), row.category);
            out.append(o);
        }
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }

    // Waits for a settled list of an asynchronous holder and returns it; fails on an error.
    template<typename T>
    T settled(const AsyncProvider<T> &p)
    {
        T out{};
        const bool ready = waitUntil([&] {
            const auto v = c().read(p);
            if (v.hasValue() && !v.isLoading())
                out = *v.valueOrNull();
            return !v.isLoading() && (v.hasValue() || v.hasError());
        });
        EXPECT_TRUE(ready);
        const auto v = c().read(p);
        EXPECT_FALSE(v.hasError()) << v.errorText().toStdString();
        return out;
    }
    // Qualified: test_media.h's zv::test::LiveChannel may share a unity batch with this header.
    static QStringList namesOf(const QList<zv::LiveChannel> &channels)
    {
        QStringList names;
        for (const zv::LiveChannel &channel : channels)
            names.append(channel.name());
        return names;
    }

    FakeClock m_clock;
};

} // namespace zv::test
