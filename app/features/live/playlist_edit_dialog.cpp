/*
 * Edits one playlist's name, colour and icon in a popup and stores the result. The state is loaded
 * once the style holders and the playlist list have settled, then handed to the popup, which
 * changes nothing but that state. The popup's answer travels through a reply object into a shared
 * record whose latch wakes the waiting coroutine. On a yes the choices are copied out of the popup
 * and written: colour and icon first, the name last. The container, the popup and its state can go
 * during a wait, so they are held by guarded pointers and tested again after it.
 */
#include "features/live/playlist_edit_dialog.h"

#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "data/repositories/playlist_repository.h"
#include "state/active_content.h"
#include "state/playlist_style.h"
#include "state/state_spine.h"
#include "widgets/popup_stage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace zv {

namespace {

Q_LOGGING_CATEGORY(lcPlaylistEdit, "zv.live.playlist_edit")

const QUrl kPlaylistEditDialogUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/PlaylistEditDialog.qml"));

// The constructor and selectColour() both pass their index through this test, which keeps the
// palette lookup in colour() within range.
bool playlistEditIsColour(int index)
{
    return index >= 0 && std::size_t(index) < playlistPalette.size();
}

bool playlistEditIsIcon(int index)
{
    return index >= 0 && index < playlistIconChoices.size();
}

// Shared by the waiting coroutine and the reply object, so it lasts until the later of the two
// lets go. `save` starts as false, so a latch opened without an answer means no.
struct PlaylistEditPending
{
    ReadyLatch latch;
    bool save = false;
};

// Lives as the popup's child: the first answer counts, and a popup that goes without one
// answers no.
class PlaylistEditReply : public QObject
{
    Q_OBJECT
public:
    PlaylistEditReply(QObject *popup, std::shared_ptr<PlaylistEditPending> pending)
        : QObject(popup), m_pending(std::move(pending))
    {
    }
    // Without this, a popup destroyed unanswered would leave the dialog's coroutine waiting for
    // good.
    ~PlaylistEditReply() override { m_pending->latch.open(); }

public Q_SLOTS:
    void take(bool save)
    {
        // A second answer is dropped, so a late Cancel cannot undo a Save already taken.
        if (m_pending->latch.isOpen())
            return;
        // Stored before the latch opens, because opening it lets the waiter go on and read the
        // value.
        m_pending->save = save;
        m_pending->latch.open();
    }

private:
    std::shared_ptr<PlaylistEditPending> m_pending;
};

// Waits for a holder the starting state is read from; a failed one leaves the derived answer
// as it stands.
template<typename T>
QCoro::Task<void> playlistEditSettle(ProviderContainer &container, const AsyncProvider<T> &holder)
{
    try {
        auto pending = container.read(holder.future());
        co_await std::move(pending);
    } catch (const std::exception &error) {
        qCDebug(lcPlaylistEdit) << "a style holder failed:" << error.what();
    }
}

} // namespace

// A type that QML can create needs a constructor without arguments. It starts on the first colour
// and no icon.
PlaylistEditDialogState::PlaylistEditDialogState(QObject *parent) : QObject(parent) {}

// The name is read from m_playlist, not from the parameter, which has been moved from by then.
// This relies on m_playlist being declared before m_name.
PlaylistEditDialogState::PlaylistEditDialogState(Playlist playlist, int colourIndex, std::optional<int> iconIndex,
                                                 QObject *parent)
    : QObject(parent)
    , m_playlist(std::move(playlist))
    , m_name(m_playlist.name)
    , m_colourIndex(playlistEditIsColour(colourIndex) ? colourIndex : 0)
    , m_iconIndex(iconIndex && playlistEditIsIcon(*iconIndex) ? iconIndex : std::nullopt)
{
}

PlaylistEditDialogState::~PlaylistEditDialogState() = default;

void PlaylistEditDialogState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

QColor PlaylistEditDialogState::colour() const
{
    // fromRgba() keeps the alpha of the palette value; the plain QColor constructor for such a
    // number would ignore it.
    return QColor::fromRgba(playlistPalette.at(std::size_t(m_colourIndex)));
}

QVariantList PlaylistEditDialogState::colours() const
{
    QVariantList out;
    out.reserve(qsizetype(playlistPalette.size()));
    for (const quint32 argb : playlistPalette)
        out.append(QColor::fromRgba(argb));
    return out;
}

QStringList PlaylistEditDialogState::iconNames() const
{
    return playlistIconChoices;
}

void PlaylistEditDialogState::selectColour(int index)
{
    if (!playlistEditIsColour(index) || index == m_colourIndex)
        return;
    m_colourIndex = index;
    Q_EMIT colourIndexChanged();
}

void PlaylistEditDialogState::selectIcon(int index)
{
    // Only -1 stands for no icon. An index of -2 becomes a chosen value, fails the range test
    // below and is ignored; -1 while no icon is set changes nothing and emits nothing.
    const std::optional<int> chosen = index == -1 ? std::nullopt : std::optional<int>(index);
    if ((chosen && !playlistEditIsIcon(*chosen)) || chosen == m_iconIndex)
        return;
    m_iconIndex = chosen;
    Q_EMIT iconIndexChanged();
}

QCoro::Task<std::unique_ptr<PlaylistEditDialogState>> loadPlaylistEditDialogState(ProviderContainer &container,
                                                                                  Playlist playlist)
{
    // The derived colour depends on the other playlists of the same host, so the list counts.
    auto colours = playlistEditSettle(container, playlistColourOverridesProvider);
    co_await std::move(colours);
    auto icons = playlistEditSettle(container, playlistIconOverridesProvider);
    co_await std::move(icons);
    auto playlists = playlistEditSettle(container, playlistsProvider);
    co_await std::move(playlists);

    // Read only after the waits above, so that a stored choice has had its chance to load before
    // the colour is derived.
    const int colourIndex = container.read(playlistColourIndexProvider(playlist.id));
    const std::optional<QString> glyph = container.read(playlistIconProvider(playlist.id));
    std::optional<int> iconIndex;
    // The holder gives an icon name while the dialog works with its position in the list. A name
    // the list does not hold is not found and leaves the dialog on no icon.
    if (glyph) {
        const qsizetype at = playlistIconChoices.indexOf(*glyph);
        if (at >= 0)
            iconIndex = int(at);
    }
    co_return std::make_unique<PlaylistEditDialogState>(std::move(playlist), colourIndex, iconIndex);
}

QCoro::Task<bool> savePlaylistEdit(ProviderContainer &container, const PlaylistEditDialogState &state)
{
    // Copied first: the dialog and its state may go while the writes run.
    const QString id = state.playlist().id;
    const QString name = state.name().trimmed();
    const int colourIndex = state.colourIndex();
    const std::optional<int> iconIndex = state.icon();
    // Tested before the first write, so a blank name leaves the colour and the icon untouched as
    // well.
    if (name.isEmpty())
        co_return false;

    QPointer<ProviderContainer> alive(&container);
    PreferencesStore &prefs = *container.read(preferencesStoreProvider);
    auto colouring = setPlaylistColour(id, colourIndex, prefs);
    co_await std::move(colouring);
    auto marking = setPlaylistIcon(id, iconIndex, prefs);
    co_await std::move(marking);
    // The colour and the icon are stored by now, so the answer is yes although the reload and the
    // rename are left out.
    if (!alive)
        co_return true;

    // Drops the values the holders keep, so the waits below load what was just written.
    container.invalidate(playlistColourOverridesProvider);
    container.invalidate(playlistIconOverridesProvider);
    // Reloaded before the rename lands, so the views that watch them already show the choice.
    auto colours = playlistEditSettle(container, playlistColourOverridesProvider);
    co_await std::move(colours);
    if (!alive)
        co_return true;
    auto icons = playlistEditSettle(container, playlistIconOverridesProvider);
    co_await std::move(icons);
    if (!alive)
        co_return true;

    const std::shared_ptr<PlaylistRepository> repository = container.read(playlistRepositoryProvider);
    // Runs even when the name is unchanged; there is no comparison with the old one.
    auto renaming = repository->rename(id, name);
    co_await std::move(renaming);
    co_return true;
}

QCoro::Task<void> playlistEditDialog(QObject *context, ProviderContainer &container, Playlist playlist)
{
    QPointer<ProviderContainer> alive(&container);
    try {
        auto loading = loadPlaylistEditDialogState(container, std::move(playlist));
        std::unique_ptr<PlaylistEditDialogState> state = co_await std::move(loading);
        const PopupStage stage = popupStageFor(context);
        if (!alive || !stage.window) {
            qCWarning(lcPlaylistEdit) << "no window to show the playlist edit dialog over";
            co_return;
        }
        QPointer<QObject> popup =
            makePopup(stage, kPlaylistEditDialogUrl,
                      withRootNavigator({{QStringLiteral("state"), QVariant::fromValue<QObject *>(state.get())}}));
        // The popup was given only a pointer. If it could not be made, the unique pointer still
        // owns the state and frees it on return.
        if (!popup)
            co_return;
        // The state goes with the popup that binds to it, never before it.
        QPointer<PlaylistEditDialogState> shown = state.release();
        shown->setParent(popup);
        auto pending = std::make_shared<PlaylistEditPending>();
        auto *reply = new PlaylistEditReply(popup, pending);
        // Connected by signature text because `answered` is looked up on the popup at run time. It
        // comes before the popup opens, so no answer can be missed.
        QObject::connect(popup, SIGNAL(answered(bool)), reply, SLOT(take(bool)));
        // When the asking object goes, the popup goes too; its reply then opens the latch and the
        // run ends without saving.
        if (context)
            QObject::connect(context, &QObject::destroyed, popup, &QObject::deleteLater);
        QMetaObject::invokeMethod(popup, "open");
        auto waiting = pending->latch.wait();
        co_await std::move(waiting);

        const bool save = pending->save && shown && alive;
        // A copy apart from the popup, because the popup and its state are about to be deleted
        // while the save still waits on its writes. It is built in place since a QObject cannot be
        // copied or moved.
        std::optional<PlaylistEditDialogState> chosen;
        if (save) {
            chosen.emplace(shown->playlist(), shown->colourIndex(), shown->icon());
            // The constructor starts on the playlist's stored name, so the typed one has to be set
            // separately.
            chosen->setName(shown->name());
        }
        // Deferred deletion, since this code may be running from within the popup's own signal.
        if (popup)
            popup->deleteLater();
        if (!chosen)
            co_return;
        auto saving = savePlaylistEdit(*alive, *chosen);
        co_await std::move(saving);
    } catch (const std::exception &error) {
        qCWarning(lcPlaylistEdit) << "editing a playlist failed:" << error.what();
    }
}

} // namespace zv

#include "playlist_edit_dialog.moc"
