/*
 * Mirrors the playlists, the active one and a scope holder into a chip label and popup rows, and
 * carries a choice back into those same sources. rebuild() is the reading side. open() starts the
 * writing side as a detached coroutine: it places the popup, awaits its answer, then applies what
 * choose() recorded meanwhile. The object can be destroyed during these waits, so a LifeCheck is
 * tested before members are used again.
 */
#include "widgets/playlist_selector.h"

#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/playlist_repository.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"
#include "widgets/playlist_screens.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <algorithm>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPlaylistSelector, "zv.widgets.playlists")

const QUrl kPlaylistPopupUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlaylistSelectorPopup.qml"));

constexpr qreal kPlaylistPopupSideMargin = 16;
constexpr qreal kPlaylistPopupMinWidth = 220;
constexpr qreal kPlaylistPopupGap = 4;
constexpr qreal kPlaylistPopupBottomMargin = 16;
constexpr qreal kPlaylistPopupMinHeight = 120;
constexpr qreal kPlaylistPopupFallbackTop = 120;

QString playlistSelectorText(const char *key)
{
    return AppStrings::translate(LocaleController::instance().language(), QString::fromLatin1(key));
}

const SettableProvider<std::optional<QString>> &playlistSelectorScopeHolder(PlaylistSelectorState::Scope scope)
{
    return scope == PlaylistSelectorState::Scope::VodScope ? vodScopeProvider : searchScopeProvider;
}

} // namespace

// Places the popup below its anchor, in window coordinates. For a 1280 by 720 window and an anchor
// 60 wide and 40 high at (1200, 40), the width rises to 220, x is pulled back from 1200 to 1044, y
// is 80 + 4 = 84 and the height limit is 720 - 80 - 16 = 624.
PlaylistPopupGeometry playlistPopupGeometry(QRectF anchor, QSizeF window, qreal topInset)
{
    const qreal w = std::max<qreal>(0, window.width());
    const qreal h = std::max<qreal>(0, window.height());
    // An anchor without a size is replaced by a flat one at the left margin. In a window 1280 wide
    // with no top inset its bottom is 120, so the popup starts at 124 and is 320 wide.
    if (anchor.width() <= 0 || anchor.height() <= 0)
        anchor = QRectF(kPlaylistPopupSideMargin, topInset + kPlaylistPopupFallbackTop, w / 4, 0);

    PlaylistPopupGeometry g;
    const qreal widest = w - 2 * kPlaylistPopupSideMargin;
    if (widest > 0) {
        // The minimum width gives way in a narrow window: at 200 wide only 168 remains between the
        // margins, and the popup takes just that.
        g.width = std::min(std::max(anchor.width(), std::min(kPlaylistPopupMinWidth, widest)), widest);
        // The width is at most widest, so the upper bound cannot fall below the side margin;
        // std::clamp needs its bounds in that order.
        g.x = std::clamp(anchor.left(), kPlaylistPopupSideMargin, w - g.width - kPlaylistPopupSideMargin);
    } else {
        // Too narrow for the side margins: the popup takes the window's width.
        g.width = w;
        g.x = 0;
    }
    g.y = anchor.bottom() + kPlaylistPopupGap;
    g.maxHeight = std::min(std::max(h - anchor.bottom() - kPlaylistPopupBottomMargin, kPlaylistPopupMinHeight), h);
    // In this case the line above has yielded h itself, which leaves 0 as the only y: a window 100
    // high gets a list up to 100 high, starting at the top edge.
    if (h < kPlaylistPopupMinHeight) {
        // Too low for the smallest list: the popup keeps inside the window.
        g.y = std::clamp(g.y, qreal(0), h - g.maxHeight);
    }
    return g;
}

PlaylistSelectorState::PlaylistSelectorState(QObject *parent) : ContainerBoundController(parent)
{
    connect(&LocaleController::instance(), &LocaleController::languageChanged, this, &PlaylistSelectorState::chipChanged);
}

PlaylistSelectorState::~PlaylistSelectorState() = default;

const QString &PlaylistSelectorState::allScope()
{
    return allPlaylistsScope;
}

void PlaylistSelectorState::setScope(Scope scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT configChanged();
    // The scope decides which holder rebuild() watches, so the watches have to be set up again.
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void PlaylistSelectorState::setShowAll(bool showAll)
{
    if (m_showAll == showAll)
        return;
    // rebuild() does not read this flag, so nothing is bound again, unlike in the setters on
    // either side.
    m_showAll = showAll;
    Q_EMIT configChanged();
}

void PlaylistSelectorState::setScopeOnly(bool scopeOnly)
{
    if (m_scopeOnly == scopeOnly)
        return;
    m_scopeOnly = scopeOnly;
    Q_EMIT configChanged();
    if (m_ref)
        m_ref->bind([this] { rebuild(); });
}

void PlaylistSelectorState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void PlaylistSelectorState::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { rebuild(); });
}

void PlaylistSelectorState::rebuild()
{
    const QList<Playlist> playlists = m_ref->watch(playlistsProvider).valueOr({});
    const QString activeId = activePlaylistIdOf(m_ref->watch(activePlaylistProvider));
    const std::optional<QString> scopeValue = m_ref->watch(playlistSelectorScopeHolder(m_scope));

    // An unset scope compares unequal to the all value, so it leads to the active playlist below.
    const bool allOn = scopeValue == allScope();
    const auto listed = [&](const QString &id) {
        return std::find_if(playlists.cbegin(), playlists.cend(), [&](const Playlist &p) { return p.id == id; });
    };
    // In scope-only mode a scope that names a listed playlist wins. A scope whose playlist is no
    // longer listed falls back to the active one, and with all playlists on, or the active one not
    // listed either, nothing is shown.
    std::optional<Playlist> shown;
    if (m_scopeOnly && scopeValue && listed(*scopeValue) != playlists.cend())
        shown = *listed(*scopeValue);
    else if (!allOn && listed(activeId) != playlists.cend())
        shown = *listed(activeId);

    const QString markId = shown ? shown->id : QString();
    const std::optional<QString> shownName = shown ? std::optional<QString>(shown->name) : std::nullopt;
    if (allOn != m_allOn || markId != m_markId || shownName != m_shownName) {
        m_allOn = allOn;
        m_markId = markId;
        m_shownName = shownName;
        Q_EMIT chipChanged();
    }

    // Scope-only mode takes the scope as it stands, even when no row carries that id, and then no
    // row is marked. Otherwise the scope matters only when it is the all value; any other value is
    // passed over for the active playlist.
    QString selected;
    if (m_scopeOnly)
        selected = scopeValue.value_or(activeId);
    else
        selected = allOn ? allScope() : activeId;
    QVariantList rows;
    rows.reserve(playlists.size());
    for (const Playlist &p : playlists)
        rows.append(QVariantMap{{QStringLiteral("playlistId"), p.id},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("selected"), p.id == selected}});
    if (selected != m_selectedValue || rows != m_playlistRows) {
        m_selectedValue = selected;
        m_playlistRows = rows;
        Q_EMIT rowsChanged();
    }
}

QString PlaylistSelectorState::label() const
{
    if (m_allOn)
        return playlistSelectorText("all_playlists");
    // The fallback is for having no playlist to show. A playlist whose name is empty still counts
    // as shown and gives an empty label.
    return m_shownName.value_or(playlistSelectorText("playlists"));
}

PlaylistPopupGeometry PlaylistSelectorState::placePopup() const
{
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (!window)
        return {};
    QRectF anchor;
    if (m_view->width() > 0 && m_view->height() > 0)
        anchor = m_view->mapRectToScene(QRectF(0, 0, m_view->width(), m_view->height()));
    return playlistPopupGeometry(anchor, QSizeF(window->width(), window->height()));
}

void PlaylistSelectorState::setPopupOpen(bool open)
{
    if (m_popupOpen == open)
        return;
    m_popupOpen = open;
    Q_EMIT popupChanged();
}

void PlaylistSelectorState::open()
{
    if (m_popupOpen || !m_ref)
        return;
    detail::detachTask(openAndApply(), "playlist selector");
}

QCoro::Task<void> PlaylistSelectorState::openAndApply()
{
    // Repeated from open(), since the detached task is not the only possible way into this
    // coroutine.
    if (m_popupOpen || !m_ref)
        co_return;
    const LifeCheck alive = m_life.check();
    // Measured before setPopupOpen() sends popupChanged, so that whoever reacts to the signal
    // finds the new placement.
    m_geometry = placePopup();
    m_choice.reset();
    // Has to come before the wait: choose() ignores values while the popup counts as closed.
    setPopupOpen(true);
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : this;
    auto asking = askPopup(context, kPlaylistPopupUrl,
                           withRootNavigator({{QStringLiteral("selector"), QVariant::fromValue<QObject *>(this)}}));
    const bool chose = co_await std::move(asking);
    if (!alive)
        co_return;
    // Closed before the choice is applied, because applying can wait on a whole page and would
    // otherwise block open() for that long.
    setPopupOpen(false);
    // A recorded value counts only if the popup answered true; a dismissal discards it.
    const std::optional<QString> choice = chose ? m_choice : std::nullopt;
    m_choice.reset();
    if (!choice || !m_ref)
        co_return;
    auto applying = apply(*choice);
    co_await std::move(applying);
}

// Acts on one of three kinds of choice. The add entry opens the add page and leaves the scope
// alone; the all value, or any playlist in scope-only mode, is written to the scope holder; any
// other playlist clears the scope and becomes the active one. The caller must have checked m_ref,
// which is used here without a test.
QCoro::Task<void> PlaylistSelectorState::apply(QString choice)
{
    const LifeCheck alive = m_life.check();
    ProviderContainer &container = m_ref->container();
    if (choice == kAddPlaylist) {
        auto opening = openAddPlaylistPage(m_view ? static_cast<QObject *>(m_view.data()) : this, container);
        co_await std::move(opening);
        if (!alive)
            co_return;
    } else if (choice == allScope() || m_scopeOnly) {
        container.set(playlistSelectorScopeHolder(m_scope), std::optional<QString>(choice));
    } else {
        // Without this, a scope still set to all playlists would keep m_allOn true, and the chip
        // would go on showing that instead of the chosen playlist.
        container.set(playlistSelectorScopeHolder(m_scope), std::optional<QString>());
        // The local shared_ptr keeps the repository alive across the wait below.
        const std::shared_ptr<PlaylistRepository> playlists = container.read(playlistRepositoryProvider);
        try {
            auto activating = playlists->setActive(choice);
            co_await std::move(activating);
        } catch (const std::exception &error) {
            qCWarning(lcPlaylistSelector) << "could not make the playlist active:" << error.what();
        }
        if (!alive)
            co_return;
    }
    // Sent after a failed activation as well, since the scope has been cleared by then.
    Q_EMIT changed();
}

void PlaylistSelectorState::choose(const QString &value)
{
    if (!m_popupOpen)
        return;
    // Picking the playlist that is already selected drops any recorded choice, so the popup closes
    // without effect. The all and add values are recorded even when nothing would differ, and so
    // lead to changed().
    const bool playlistRow = value != allScope() && value != kAddPlaylist;
    if (playlistRow && value == m_selectedValue)
        m_choice.reset();
    else
        m_choice = value;
}

void PlaylistSelectorState::edit(const QString &playlistId)
{
    if (!m_ref)
        return;
    const QList<Playlist> playlists = m_ref->read(playlistsProvider).valueOr({});
    const auto it = std::find_if(playlists.cbegin(), playlists.cend(), [&](const Playlist &p) { return p.id == playlistId; });
    // An id that is no longer in the list opens nothing.
    if (it == playlists.cend())
        return;
    QObject *context = m_view ? static_cast<QObject *>(m_view.data()) : this;
    // The playlist is passed by value, so the detached dialog task holds its own copy after this
    // list is gone.
    detail::detachTask(showPlaylistEditDialog(context, m_ref->container(), *it), "playlist edit dialog");
}

bool PlaylistSelectorState::moveFocus(QQuickItem *from, QQuickItem *list, DpadFocus::Direction direction) const
{
    if (!list)
        return false;
    // A focus already inside the list moves on from where it is. A null or outside item enters
    // through the list's targets instead, and the direction then plays no part.
    if (from && list->isAncestorOf(from))
        return moveFocusInScope(from, direction);
    const QList<QQuickItem *> targets = focusTargetsBelow(list);
    return moveFocusFirst(targets);
}

} // namespace zv
