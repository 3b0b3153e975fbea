#pragma once

#include "data/database/db_rows.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ProviderContainer;

// What the edit dialog of one playlist holds while it is open: the name as typed, the chosen
// colour and the chosen icon or none. Choosing changes only this state; nothing is stored
// until the dialog is saved. UI thread only.
class PlaylistEditDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    // An index of `colours`.
    Q_PROPERTY(int colourIndex READ colourIndex NOTIFY colourIndexChanged FINAL)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourIndexChanged FINAL)
    // An index of `iconNames`, or -1 for no icon.
    Q_PROPERTY(int iconIndex READ iconIndex NOTIFY iconIndexChanged FINAL)
    // The playlist palette as colours, and the icons a playlist may wear by their Material names.
    Q_PROPERTY(QVariantList colours READ colours CONSTANT FINAL)
    Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT FINAL)

public:
    explicit PlaylistEditDialogState(QObject *parent = nullptr);
    // Starts on the playlist's name; a colour outside the palette starts on the first one, an
    // icon outside the list on none.
    PlaylistEditDialogState(Playlist playlist, int colourIndex, std::optional<int> iconIndex, QObject *parent = nullptr);
    ~PlaylistEditDialogState() override;

    const Playlist &playlist() const { return m_playlist; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    int colourIndex() const { return m_colourIndex; }
    QColor colour() const;
    int iconIndex() const { return m_iconIndex ? *m_iconIndex : -1; }
    std::optional<int> icon() const { return m_iconIndex; }
    QVariantList colours() const;
    QStringList iconNames() const;

    // Out-of-range choices are ignored; -1 chooses no icon.
    Q_INVOKABLE void selectColour(int index);
    Q_INVOKABLE void selectIcon(int index);

Q_SIGNALS:
    void nameChanged();
    void colourIndexChanged();
    void iconIndexChanged();

private:
    Playlist m_playlist;
    QString m_name;
    int m_colourIndex = 0;
    std::optional<int> m_iconIndex;
};

// The state a dialog for `playlist` opens with: its colour as the views show it (a derived one
// when none is stored) and the index of its icon, none when it has no icon or a stored index
// that is not in the list. Waits for the stored choices and the playlist list first.
QCoro::Task<std::unique_ptr<PlaylistEditDialogState>> loadPlaylistEditDialogState(ProviderContainer &container,
                                                                                  Playlist playlist);

// What Save does: with a name that is not blank once trimmed, stores the colour (even an
// unchanged, derived one), stores or removes the icon, reloads the stored choices so every
// view shows them, then renames the playlist to the trimmed name. A blank name stores nothing.
// Answers whether it stored.
QCoro::Task<bool> savePlaylistEdit(ProviderContainer &container, const PlaylistEditDialogState &state);

// Opens the edit dialog for `playlist` over the window of `context` and saves when the user
// chooses Save; completes once the dialog has closed and any saving is done. Failures are
// logged, never shown. This is what start-up installs as the kit's playlist edit dialog.
QCoro::Task<void> playlistEditDialog(QObject *context, ProviderContainer &container, Playlist playlist);

} // namespace zv
