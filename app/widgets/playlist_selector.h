#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/container_bound_controller.h"
#include "widgets/dpad_focus.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// Where the playlist popup goes: under its chip, at least 220 wide, 16 from the window's sides,
// with a height limit that never drops below 120 (a low chip's list runs past the bottom edge).
// A window narrower than 32 or lower than 120, where those bounds cross, gets the popup clamped
// to it.
struct PlaylistPopupGeometry
{
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal maxHeight = 0;
    bool operator==(const PlaylistPopupGeometry &) const = default;
};

// `anchor` is the chip's rectangle in window coordinates; an empty one (a chip not laid out
// yet) stands for a quarter-width strip at (16, topInset + 120).
PlaylistPopupGeometry playlistPopupGeometry(QRectF anchor, QSizeF window, qreal topInset = 0);

// The playlist chip and its popup: which playlist (or all of them) the chip shows, the popup's
// rows and place, and what a choice does. A scope selector sets its scope holder; the Live
// selector (scopeOnly off) clears the search scope and makes the chosen playlist active.
// Choosing the selected row, or closing the popup without a choice, changes nothing.
// UI thread only.
class PlaylistSelectorState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::PlaylistSelectorState::Scope scope READ scope WRITE setScope NOTIFY configChanged FINAL)
    Q_PROPERTY(bool showAll READ showAll WRITE setShowAll NOTIFY configChanged FINAL)
    Q_PROPERTY(bool scopeOnly READ scopeOnly WRITE setScopeOnly NOTIFY configChanged FINAL)
    // The chip: the popup's anchor and the screen it opens over.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)

    // The chip's face.
    Q_PROPERTY(bool allOn READ allOn NOTIFY chipChanged FINAL)
    Q_PROPERTY(QString markId READ markId NOTIFY chipChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY chipChanged FINAL)

    // The popup's rows: the all row's state, then one map per playlist ({playlistId, name,
    // selected}), in the list's order.
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY rowsChanged FINAL)
    Q_PROPERTY(QVariantList playlistRows READ playlistRows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(bool popupOpen READ popupOpen NOTIFY popupChanged FINAL)
    Q_PROPERTY(qreal popupX READ popupX NOTIFY popupChanged FINAL)
    Q_PROPERTY(qreal popupY READ popupY NOTIFY popupChanged FINAL)
    Q_PROPERTY(qreal popupWidth READ popupWidth NOTIFY popupChanged FINAL)
    Q_PROPERTY(qreal popupMaxHeight READ popupMaxHeight NOTIFY popupChanged FINAL)

public:
    // The holder the chip shows and sets.
    enum class Scope { SearchScope, VodScope };
    Q_ENUM(Scope)

    static inline const QString kAddPlaylist = QStringLiteral("__add_playlist__");

    explicit PlaylistSelectorState(QObject *parent = nullptr);
    ~PlaylistSelectorState() override;

    Scope scope() const { return m_scope; }
    void setScope(Scope scope);
    bool showAll() const { return m_showAll; }
    void setShowAll(bool showAll);
    bool scopeOnly() const { return m_scopeOnly; }
    void setScopeOnly(bool scopeOnly);
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    bool allOn() const { return m_allOn; }
    QString markId() const { return m_markId; }
    QString label() const;
    bool allSelected() const { return m_selectedValue == allScope(); }
    QVariantList playlistRows() const { return m_playlistRows; }
    // The row the popup marks: "__all__", a playlist id, or empty for none.
    QString selectedValue() const { return m_selectedValue; }

    bool popupOpen() const { return m_popupOpen; }
    qreal popupX() const { return m_geometry.x; }
    qreal popupY() const { return m_geometry.y; }
    qreal popupWidth() const { return m_geometry.width; }
    qreal popupMaxHeight() const { return m_geometry.maxHeight; }

    // Opens the popup under the chip; nothing while it is open already.
    Q_INVOKABLE void open();
    // What a row of the open popup chose: "__all__", "__add_playlist__" or a playlist id. The
    // popup closes itself after it.
    Q_INVOKABLE void choose(const QString &value);
    // A row's edit button: the edit dialog of that playlist, over the open popup.
    Q_INVOKABLE void edit(const QString &playlistId);
    // Arrow keys inside the popup: the nearest row part that way, else the first one.
    Q_INVOKABLE bool moveFocus(QQuickItem *from, QQuickItem *list, zv::DpadFocus::Direction direction) const;

    // The whole of opening: the popup, the answer, and what it does. Completes once the choice
    // has been applied (for an added playlist, once its page has closed).
    QCoro::Task<void> openAndApply();

Q_SIGNALS:
    void configChanged();
    void viewChanged();
    void chipChanged();
    void rowsChanged();
    void popupChanged();
    // A choice was applied.
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    static const QString &allScope();
    void rebuild();
    QCoro::Task<void> apply(QString choice);
    PlaylistPopupGeometry placePopup() const;
    void setPopupOpen(bool open);

    Scope m_scope = Scope::SearchScope;
    bool m_showAll = false;
    bool m_scopeOnly = false;
    QPointer<QQuickItem> m_view;

    bool m_allOn = false;
    QString m_markId;
    std::optional<QString> m_shownName;
    QString m_selectedValue;
    QVariantList m_playlistRows;

    bool m_popupOpen = false;
    PlaylistPopupGeometry m_geometry;
    // Set by choose() while the popup is open; none for a choice that changes nothing.
    std::optional<QString> m_choice;

    std::unique_ptr<ViewRef> m_ref;
    LifeGuard m_life;
};

} // namespace zv
