#pragma once

#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace zv {

// What the top bar shows and where its inputs go. The bar keeps no state of its own: the shell
// hands in the shown tab and listens to the requests. UI thread only.
class ZelvoTopNavController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged FINAL)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT FINAL)
    Q_PROPERTY(int friendRequests READ friendRequests WRITE setFriendRequests NOTIFY friendRequestsChanged FINAL)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY friendRequestsChanged FINAL)

public:
    // Search has no tab button; selecting it highlights none of the six.
    static constexpr int kSearchTab = 6;
    static constexpr int kTabButtons = 6;

    explicit ZelvoTopNavController(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // One map per tab button: index, key (translation key), icon, filledIcon.
    static QVariantList tabs();
    int friendRequests() const { return m_friendRequests; }
    void setFriendRequests(int count);
    QString badgeText() const { return badgeTextFor(m_friendRequests); }

    // Empty for no badge, the count up to 9, "9+" from 10 on.
    static QString badgeTextFor(int count);

    Q_INVOKABLE bool isSelected(int index) const { return index == m_selectedIndex; }
    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void search();
    Q_INVOKABLE void openFavourites();
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void selectedIndexChanged();
    void friendRequestsChanged();
    void tabSelected(int index);
    void searchRequested();
    void favouritesRequested();
    void settingsRequested();

private:
    int m_selectedIndex = 0;
    int m_friendRequests = 0;
};

// The bar's row holder: it never takes the focus itself and only stops the arrow that points
// off the bar's outer ends (Left on the first control and Right on the last in a left-to-right
// bar, the other way round in a mirrored one), so the focus cannot leave the bar sideways.
// Every other key goes on to the directional focus handling. UI thread only.
class NavEndGuard : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The direction the bar's row is laid out in (its effectiveLayoutDirection).
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection WRITE setLayoutDirection NOTIFY layoutDirectionChanged FINAL)

public:
    explicit NavEndGuard(QQuickItem *parent = nullptr);

    Qt::LayoutDirection layoutDirection() const { return m_layoutDirection; }
    void setLayoutDirection(Qt::LayoutDirection direction);

    // Whether the guard swallows `key` with the focus on entry `focused` of `count` controls
    // (-1: the focus is not among them), the controls laid out in `direction`.
    static bool swallows(int key, int focused, qsizetype count, Qt::LayoutDirection direction);

Q_SIGNALS:
    void layoutDirectionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Qt::LayoutDirection m_layoutDirection = Qt::LeftToRight;
};

} // namespace zv
