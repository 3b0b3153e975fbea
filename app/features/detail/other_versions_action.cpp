/*
 * Keeps the list of a title's other versions in step with five inputs, and runs the sheet that
 * swaps the detail page for a picked version. A changed input rebinds the watch, whose callback
 * refills the list that count, label and open() read. Inputs set before the container attaches are
 * only stored; onAttached() creates the ViewRef and does the first bind. The sheet gets its own
 * copy of the list, so an update while it is open does not reach that copy.
 */
#include "features/detail/other_versions_action.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/i18n/text_placeholders.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/view_ref.h"
#include "features/detail/detail_routes.h"
#include "features/detail/other_versions_sheet.h"

#include <QQuickItem>

namespace zv {

OtherVersionsActionState::OtherVersionsActionState(QObject *parent) : ContainerBoundController(parent) {}

OtherVersionsActionState::~OtherVersionsActionState() = default;

void OtherVersionsActionState::setPlaylistId(const QString &id)
{
    // An equal value returns early, so a repeated QML assignment neither signals nor rebinds.
    if (id == m_playlistId)
        return;
    m_playlistId = id;
    Q_EMIT inputsChanged();
    rebind();
}

void OtherVersionsActionState::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    Q_EMIT inputsChanged();
    rebind();
}

void OtherVersionsActionState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT inputsChanged();
    rebind();
}

void OtherVersionsActionState::setYear(const QString &year)
{
    if (year == m_year)
        return;
    m_year = year;
    Q_EMIT inputsChanged();
    rebind();
}

void OtherVersionsActionState::setSeries(bool series)
{
    if (series == m_series)
        return;
    m_series = series;
    Q_EMIT inputsChanged();
    rebind();
}

QString OtherVersionsActionState::label() const
{
    const QString text = AppStrings::translate(LocaleController::instance().language(), QStringLiteral("other_versions_count"));
    return fillPlaceholder(text, QStringLiteral("{n}"), QString::number(count()));
}

void OtherVersionsActionState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    rebind();
}

void OtherVersionsActionState::rebind()
{
    // Setters can run before onAttached() has made the ViewRef; the first bind then picks up their
    // values.
    if (!m_ref)
        return;
    m_ref->bind([this] {
        const std::optional<QString> year = m_year.isEmpty() ? std::nullopt : std::optional<QString>(m_year);
        const QList<TitleVersion> versions =
            watchOtherVersions(*m_ref, m_itemId, std::optional<QString>(m_playlistId), m_series, m_title, year);
        // The sizes are compared first because std::equal takes no end for m_versions: with 3 new
        // and 2 old entries it could read past the old list.
        const bool changed = versions.size() != m_versions.size() || !std::equal(versions.begin(), versions.end(), m_versions.begin(),
                                                                                  [](const TitleVersion &a, const TitleVersion &b) {
                                                                                      return a.id == b.id && a.name == b.name;
                                                                                  });
        // Stored even when ids and names match, since other fields may differ; only the signal is
        // held back.
        m_versions = versions;
        if (changed)
            Q_EMIT versionsChanged();
    });
}

void OtherVersionsActionState::open(QQuickItem *from)
{
    if (m_sheetOpen || m_versions.isEmpty())
        return;
    detail::detachTask(openSheet(QPointer<QQuickItem>(from), m_versions), "other versions sheet");
}

QCoro::Task<void> OtherVersionsActionState::openSheet(QPointer<QQuickItem> from, QList<TitleVersion> versions)
{
    // Taken before the wait, because this object can be destroyed while the sheet is open; no
    // member may be touched afterwards until it is checked.
    const LifeCheck alive = m_life.check();
    m_sheetOpen = true;
    Q_EMIT sheetOpenChanged();
    QObject *context = from ? static_cast<QObject *>(from.data()) : this;
    auto asking = showOtherVersionsSheet(context, std::move(versions));
    const std::optional<TitleVersion> picked = co_await std::move(asking);
    if (!alive)
        co_return;
    m_sheetOpen = false;
    Q_EMIT sheetOpenChanged();
    // If the action was destroyed, left its window or was hidden meanwhile, a pick is dropped and
    // dismissed() is not sent.
    if (!from || !from->window() || !from->isVisible())
        co_return;
    if (!picked) {
        Q_EMIT dismissed();
        co_return;
    }
    // The picked page takes this one's place, so Back leads to where this page came from. It
    // outlives this action, which goes with the page it replaces.
    if (picked->series) {
        SeriesDetailArgs args{*picked->series, std::nullopt, std::nullopt, QString()};
        detail::detachTask(openSeriesDetail(from, std::move(args), DetailOpen::replace), "versions series page");
    } else if (picked->movie) {
        MovieDetailArgs args{*picked->movie, std::nullopt, QString()};
        detail::detachTask(openMovieDetail(from, std::move(args), DetailOpen::replace), "versions film page");
    }
}

} // namespace zv
