/*
 * Drives the cast sheet: searching for receivers, connecting to one with a single retry, and
 * stopping. Each action is a detached coroutine counted in m_running, and the object deletes
 * itself once the sheet is closed and that count is zero. State changes are announced through
 * changed(), while finish() stores a result and asks the view to close. After a wait, the tasks
 * check m_open before touching what the sheet shows.
 */
#include "features/cast/cast_sheet_controller.h"

#include "core/async/clock.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/reactive/holder_engine.h"
#include "data/sources/cast_service.h"

#include <QVariantMap>

namespace zv {

namespace {

QString text(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

} // namespace

CastSheetController::CastSheetController(CastService &service, Clock &clock, Item item, QObject *parent)
    : QObject(parent), m_service(service), m_clock(clock), m_item(std::move(item))
{
}

CastSheetController::~CastSheetController() = default;

// With a receiver already connected no search starts, so the sheet opens ready to stop casting.
void CastSheetController::begin()
{
    if (m_service.isConnected()) {
        m_searching = false;
        Q_EMIT changed();
        return;
    }
    search();
}

void CastSheetController::sheetClosed()
{
    // With a connect still running the count is 1 here, so the object stays alive; taskEnded()
    // then brings it to 0 and deletes it.
    m_open = false;
    if (m_running == 0)
        deleteLater();
}

// Must be a task's last step, exactly once for each increment of m_running. While the sheet is
// open, reaching 0 deletes nothing.
void CastSheetController::taskEnded()
{
    if (--m_running == 0 && !m_open)
        deleteLater();
}

bool CastSheetController::connected() const
{
    return m_service.isConnected();
}

QString CastSheetController::connectedName() const
{
    const std::optional<CastTarget> &device = m_service.connectedDevice();
    return device && !device->name.isEmpty() ? device->name : text("your_tv");
}

QVariantList CastSheetController::receiverRows() const
{
    QVariantList rows;
    for (const CastTarget &receiver : m_receivers)
        rows.append(QVariantMap{{QStringLiteral("name"), receiver.name},
                                {QStringLiteral("serviceName"), receiver.serviceName},
                                {QStringLiteral("connecting"), m_connecting == receiver.serviceName}});
    return rows;
}

QString CastSheetController::warningKey() const
{
    // Once connected the warning is dropped, as it only helps in choosing whether to cast.
    if (connected() || !m_item.miss)
        return {};
    return *m_item.miss == CastMiss::audio ? QStringLiteral("cast_no_audio_warning") : QStringLiteral("cast_no_video_warning");
}

void CastSheetController::search()
{
    detail::detachTask(searchTask(), "cast sheet search");
}

void CastSheetController::connectTo(int index)
{
    // The index comes from the view and may be stale after a new search shortened the list.
    if (index < 0 || index >= m_receivers.size())
        return;
    // The task takes its own copy of the receiver, since a search finishing during the connection
    // replaces m_receivers.
    detail::detachTask(connectTask(m_receivers[index]), "cast sheet connect");
}

void CastSheetController::stop()
{
    detail::detachTask(stopTask(), "cast sheet stop");
}

void CastSheetController::finish(CastSheetResult result)
{
    // Stored before the signal, so a handler that closes the sheet at once already finds the
    // result.
    m_result = result;
    Q_EMIT closeRequested();
}

QCoro::Task<void> CastSheetController::searchTask()
{
    if (!m_open)
        co_return;
    ++m_running;
    m_searching = true;
    m_errorLine.clear();
    Q_EMIT changed();
    QList<CastTarget> found;
    try {
        auto discovering = m_service.discover();
        found = co_await std::move(discovering);
    } catch (...) {
        // A failed search looks like one that found nothing; no error line is set.
        found.clear();
    }
    if (m_open) {
        // A tile being connected keeps its receiver, so its spinner stays with it.
        m_receivers = std::move(found);
        m_searching = false;
        Q_EMIT changed();
    }
    taskEnded();
}

QCoro::Task<void> CastSheetController::connectTask(CastTarget device)
{
    // One connection at a time: further taps are ignored while m_connecting holds a name.
    if (!m_open || m_connecting)
        co_return;
    ++m_running;
    m_connecting = device.serviceName;
    m_errorLine.clear();
    Q_EMIT changed();

    bool refused = false;
    // At most two attempts. A first failure other than CastLoadException pauses for kRetryPause
    // and tries again; a second one leaves the loop with the "couldn't connect" text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool failed = false;
        try {
            auto loading = m_service.connectAndLoad(device, m_item.live, m_item.startAt, m_item.subtitle, m_item.title, m_item.url);
            co_await std::move(loading);
        } catch (const CastLoadException &) {
            // The receiver turned down the item itself, so no retry follows and the message
            // suggests trying another.
            refused = true;
            failed = true;
        } catch (...) {
            failed = true;
        }
        if (!failed) {
            if (!m_open) {
                // The viewer left meanwhile: the receiver must not keep playing unseen.
                detail::detachTask(m_service.disconnect(), "cast sheet late disconnect");
            } else {
                m_connecting.reset();
                finish(CastSheetResult::started);
            }
            taskEnded();
            co_return;
        }
        if (refused || !m_open)
            break;
        if (attempt == 0) {
            auto pausing = m_clock.sleep(kRetryPause);
            co_await std::move(pausing);
            // The sheet may have closed during the pause, and a second attempt would then start a
            // cast nobody is waiting for.
            if (!m_open)
                break;
        }
    }

    if (m_open) {
        m_connecting.reset();
        m_errorLine = refused ? device.name + QLatin1Char(' ') + text("cast_couldnt_play") + QStringLiteral(". ") + text("cast_try_another")
                              : text("cast_couldnt_connect") + QLatin1Char(' ') + device.name + QStringLiteral(". ") + text("cast_check_wifi");
        Q_EMIT changed();
    }
    taskEnded();
}

QCoro::Task<void> CastSheetController::stopTask()
{
    ++m_running;
    auto disconnecting = m_service.disconnect();
    co_await std::move(disconnecting);
    // finish() runs before taskEnded(), so this task still counts and a sheet closing at once
    // cannot trigger the deletion early.
    if (m_open)
        finish(CastSheetResult::stopped);
    taskEnded();
}

} // namespace zv
