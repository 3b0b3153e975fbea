#include "features/friends/friends_routes.h"

#include "core/async/timeout.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/text/title_match.h"
#include "data/repositories/zelvonet_repository.h"
#include "features/detail/detail_routes.h"
#include "features/friends/share_resolver_opening.h"
#include "features/friends/shared_channel_screen.h"
#include "state/maker_service.h"
#include "state/search/search_index_readiness.h"
#include "state/state_spine.h"
#include "widgets/popup_choice.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>

#include <exception>

Q_LOGGING_CATEGORY(lcShareResolver, "zv.friends.open")

namespace zv {

namespace {

const QUrl kShareProgressUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ShareOpeningProgress.qml"));
const QUrl kSharePickerUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ShareCandidatePicker.qml"));
const QUrl kShareNoticeUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/ShareOpeningNotice.qml"));

Clock &shareClockOf(ProviderContainer &container)
{
    Clock *clock = container.read(shareResolverClockProvider);
    return clock ? *clock : systemClock();
}

// A resolution within the bound; a time-out or a failure counts as nothing found.
template<typename T>
QCoro::Task<T> shareBounded(ProviderContainer &container, QCoro::Task<T> work, T nothing)
{
    try {
        auto bounded = withTimeout(std::move(work), kShareResolutionLimit, shareClockOf(container));
        co_return co_await std::move(bounded);
    } catch (const TimeoutError &) {
        qCInfo(lcShareResolver) << "a share's search ran out of time";
    }
    co_return nothing;
}

QCoro::Task<void> shareReportOpened(std::shared_ptr<ZelvonetRepository> repo, qint64 id)
{
    if (!repo)
        co_return;
    try {
        auto reporting = repo->reportShareOpened(id);
        co_await std::move(reporting);
    } catch (const std::exception &error) {
        qCDebug(lcShareResolver) << "the opened report failed:" << error.what();
    }
}

bool shareScreenShown(const QPointer<QObject> &context)
{
    if (!context)
        return false;
    if (auto *item = qobject_cast<QQuickItem *>(context.data()))
        return item->isVisible() && item->window();
    return true;
}

// The modal indicator while the search runs; Back may close it, a tap outside does not.
class ShareProgress
{
public:
    explicit ShareProgress(QObject *context)
    {
        const PopupStage stage = popupStageFor(context);
        if (!stage.window)
            return;
        m_popup = makePopup(stage, kShareProgressUrl, withRootNavigator());
        if (m_popup)
            QMetaObject::invokeMethod(m_popup, "open");
    }
    ~ShareProgress() { close(); }
    ShareProgress(const ShareProgress &) = delete;
    ShareProgress &operator=(const ShareProgress &) = delete;

    void close()
    {
        if (!m_popup)
            return;
        if (m_popup->property("opened").toBool())
            QMetaObject::invokeMethod(m_popup, "close");
        m_popup->deleteLater();
        m_popup.clear();
    }

private:
    QPointer<QObject> m_popup;
};

QCoro::Task<std::optional<int>> shareAskPicker(QPointer<QObject> context, SharePickerController *picker)
{
    const std::unique_ptr<SharePickerController> owned(picker);
    auto asking = askPopup(context, kSharePickerUrl,
                           withRootNavigator({{QStringLiteral("picker"), QVariant::fromValue<QObject *>(picker)}}));
    const bool chose = co_await std::move(asking);
    if (!chose)
        co_return std::nullopt;
    co_return picker->chosen();
}

QCoro::Task<void> shareNoticeUp(QPointer<QObject> over, QVariantMap properties)
{
    auto asking = askPopup(over, kShareNoticeUrl, withRootNavigator(std::move(properties)));
    co_await std::move(asking);
}

// Up, not waited on: the opening ends once the user can read why.
void shareShowNotice(QObject *context, const ShareNotice &notice)
{
    QVariantMap properties{{QStringLiteral("title"), uiText(notice.titleKey)}, {QStringLiteral("body"), notice.body}};
    detail::detachTask(shareNoticeUp(QPointer<QObject>(context), std::move(properties)), "share notice");
}

QCoro::Task<void> shareOpen(QObject *contextObject, ProviderContainer &container, ShareLookup lookup, std::optional<QString> sharedBy,
                            std::optional<SharedProgramme> programme)
{
    if (lookup.title.isEmpty())
        co_return;
    const QPointer<QObject> context(contextObject);
    ShareOpenPlan plan;
    {
        ShareProgress progress(contextObject);
        auto planning = planShareOpening(container, lookup, [context] { return shareScreenShown(context); });
        plan = co_await std::move(planning);
    }
    switch (plan.step) {
    case ShareOpenStep::pickFilm: {
        auto picking = shareAskPicker(context, SharePickerController::forFilms(lookup.title, plan.films));
        const std::optional<int> row = co_await std::move(picking);
        if (!row)
            co_return;
        plan.films = {plan.films.at(*row)};
        [[fallthrough]];
    }
    case ShareOpenStep::openFilm: {
        auto opening = openMovieDetail(context, MovieDetailArgs{plan.films.first(), std::nullopt, sharedBy.value_or(QString())});
        co_await std::move(opening);
        co_return;
    }
    case ShareOpenStep::openSeries: {
        auto opening = openSeriesDetail(context, SeriesDetailArgs{*plan.series, std::nullopt, std::nullopt, sharedBy.value_or(QString())});
        co_await std::move(opening);
        co_return;
    }
    case ShareOpenStep::pickChannel: {
        auto picking = shareAskPicker(context, SharePickerController::forChannels(lookup.title, plan.channels));
        const std::optional<int> row = co_await std::move(picking);
        if (!row)
            co_return;
        plan.channels = {plan.channels.at(*row)};
        [[fallthrough]];
    }
    case ShareOpenStep::openChannel: {
        auto opening = openSharedChannelScreen(context, plan.channels.first(), sharedBy, programme);
        co_await std::move(opening);
        co_return;
    }
    case ShareOpenStep::notice:
        if (shareScreenShown(context))
            shareShowNotice(context, plan.notice);
        co_return;
    }
}

} // namespace

QCoro::Task<ShareNotice> shareUnavailableNotice(ProviderContainer &container, ShareLookup lookup)
{
    const QString activeId = activePlaylistIdOf(container.read(activePlaylistProvider));
    bool loading = false;
    if (!activeId.isEmpty()) {
        try {
            auto reading = catalogueIndexState(container.read(appDatabaseProvider), activeId);
            const CatalogueIndexState state = co_await std::move(reading);
            loading = state == CatalogueIndexState::building || state == CatalogueIndexState::absent;
        } catch (const std::exception &error) {
            qCDebug(lcShareResolver) << "the index state is unreadable:" << error.what();
        }
    }
    if (loading)
        co_return ShareNotice{QStringLiteral("share_catalogue_loading_title"), uiText(QStringLiteral("share_catalogue_loading"))};
    if (lookup.kind == QLatin1String("channel"))
        co_return ShareNotice{QStringLiteral("share_unavailable_title"),
                              fillPlaceholder(uiText(QStringLiteral("share_channel_no_match")), QStringLiteral("%s"), lookup.title,
                                              Occurrences::First)};
    co_return ShareNotice{QStringLiteral("share_unavailable_title"),
                          fillPlaceholder(uiText(QStringLiteral("share_not_in_playlist")), QStringLiteral("%s"),
                                          displayTitle(lookup.title), Occurrences::First)};
}

QCoro::Task<ShareOpenPlan> planShareOpening(ProviderContainer &container, ShareLookup lookup, std::function<bool()> screenShown)
{
    ShareOpenPlan plan;
    try {
        if (lookup.isFilm()) {
            auto searching = shareBounded(container, shareFilmCandidates(container, lookup), QList<Movie>{});
            const QList<Movie> films = co_await std::move(searching);
            if (!films.isEmpty()) {
                const bool ask = films.size() > 1 && shareNeedsConfirming(lookup.title, films.first().name()) && screenShown();
                plan.step = ask ? ShareOpenStep::pickFilm : ShareOpenStep::openFilm;
                plan.films = ask ? films : QList<Movie>{films.first()};
                co_return plan;
            }
        } else if (lookup.isSeries()) {
            auto searching = shareBounded(container, shareSeriesMatch(container, lookup), std::optional<Series>{});
            if (std::optional<Series> found = co_await std::move(searching)) {
                plan.step = ShareOpenStep::openSeries;
                plan.series = std::move(found);
                co_return plan;
            }
        } else {
            auto searching = shareBounded(container, shareChannelCandidates(container, lookup), QList<LiveChannel>{});
            const QList<LiveChannel> channels = co_await std::move(searching);
            if (channels.size() == 1) {
                plan.step = ShareOpenStep::openChannel;
                plan.channels = channels;
                co_return plan;
            }
            if (channels.size() > 1 && screenShown()) {
                plan.step = ShareOpenStep::pickChannel;
                plan.channels = channels;
                co_return plan;
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcShareResolver) << "a share's search failed:" << error.what();
    }
    plan = ShareOpenPlan{};
    auto noticing = shareUnavailableNotice(container, lookup);
    plan.notice = co_await std::move(noticing);
    co_return plan;
}

SharePickerController::SharePickerController(QString title, QString body, QStringList rows, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_body(std::move(body)), m_rows(std::move(rows))
{
}

SharePickerController *SharePickerController::forFilms(const QString &sharedTitle, const QList<Movie> &films, QObject *parent)
{
    QStringList rows;
    for (const Movie &film : films)
        rows.append(displayTitle(film.name()));
    return new SharePickerController(uiText(QStringLiteral("share_pick_title_title")),
                                     fillPlaceholder(uiText(QStringLiteral("share_pick_title_body")), QStringLiteral("%s"),
                                                     displayTitle(sharedTitle), Occurrences::First),
                                     rows, parent);
}

SharePickerController *SharePickerController::forChannels(const QString &sharedTitle, const QList<LiveChannel> &channels, QObject *parent)
{
    QStringList rows;
    for (const LiveChannel &channel : channels)
        rows.append(channel.name());
    return new SharePickerController(uiText(QStringLiteral("share_pick_channel_title")),
                                     fillPlaceholder(uiText(QStringLiteral("share_pick_channel_body")), QStringLiteral("%s"), sharedTitle,
                                                     Occurrences::First),
                                     rows, parent);
}

void SharePickerController::choose(int row)
{
    if (m_answered || row < 0 || row >= m_rows.size())
        return;
    m_answered = true;
    m_chosen = row;
    Q_EMIT answered(true);
}

void SharePickerController::cancel()
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT answered(false);
}

QCoro::Task<void> openSharedItem(QObject *context, ProviderContainer &container, SharedItem share)
{
    // Told whatever the search finds, blank titles included; never waited on.
    detail::detachTask(shareReportOpened(container.read(zelvonetRepositoryProvider), share.id), "share opened report");
    auto opening = shareOpen(context, container, ShareLookup::of(share), share.fromName, share.programme());
    co_await std::move(opening);
}

QCoro::Task<void> openSentShare(QObject *context, ProviderContainer &container, SentShare share)
{
    auto opening = shareOpen(context, container, ShareLookup::of(share), std::nullopt, SharedProgramme::fromExtra(share.extra));
    co_await std::move(opening);
}

QCoro::Task<std::optional<ResolvedShare>> resolveSharedItemLocally(ProviderContainer &container, SharedItem share)
{
    const ShareLookup lookup = ShareLookup::of(share);
    if (lookup.title.isEmpty())
        co_return std::nullopt;
    try {
        if (lookup.isFilm()) {
            auto searching = shareBounded(container, shareFilmCandidates(container, lookup), QList<Movie>{});
            const QList<Movie> films = co_await std::move(searching);
            if (!films.isEmpty())
                co_return ResolvedShare(films.first());
        } else if (lookup.isSeries()) {
            auto searching = shareBounded(container, shareSeriesMatch(container, lookup), std::optional<Series>{});
            if (std::optional<Series> found = co_await std::move(searching))
                co_return ResolvedShare(*found);
        } else {
            auto searching = shareBounded(container, shareChannelMatch(container, lookup), std::optional<LiveChannel>{});
            if (std::optional<LiveChannel> found = co_await std::move(searching))
                co_return ResolvedShare(*found);
        }
    } catch (const std::exception &error) {
        qCDebug(lcShareResolver) << "a quiet share resolution failed:" << error.what();
    }
    co_return std::nullopt;
}

} // namespace zv
