#pragma once

#include "core/navigation/navigator.h"
#include "core/reactive/container_bound_controller.h"
#include "core/reactive/provider.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class RemoteSources;
class ViewRef;

// One card of the home screen's discover belt. A text is a translation key unless it is
// marked literal (the fixed English ones).
struct DiscoverItem
{
    QString id;
    QString title;
    bool titleLiteral = false;
    QString eyebrow;
    bool eyebrowLiteral = false;
    QColor accent;
    // Under "assets/discover/".
    QString picture;
};

// The thirteen cards in the order they are declared, "files" included.
const QList<DiscoverItem> &declaredDiscoverItems();
// The place of a card in the fixed priority list; every card after it shares the last place.
int discoverRank(const QString &id);
// The cards the belt shows: none while the row is hidden, else those offered here, not
// switched off by the user and on in the remote switchboard, by rank and then as declared.
QList<DiscoverItem> chosenDiscoverItems(bool rowHidden, const QSet<QString> &hidden, const RemoteSources &remote);

// The belt's columns for the width it has: 150-px cards 12 px apart inside 10-px side paddings,
// one to five of them filling the width exactly; the rest are reached by scrolling.
struct DiscoverLayout
{
    static constexpr double kSidePadding = 10;
    static constexpr double kGap = 12;
    static constexpr double kCardHeight = 96;

    int columns = 1;
    double cardWidth = 0;

    static DiscoverLayout forWidth(double width);
};

// The id of the card last opened, taken by the next return from a page pushed over the home
// screen. Lives as long as the app's scope, as the belt itself comes and goes.
extern const SettableProvider<std::optional<QString>> lastOpenedDiscoverIdProvider;

// Bringing the focus back to a card once per frame: up to 30 more frames for the card to be on
// screen and take the focus, then one centring, and one frame more in which it must still hold
// the focus. Pure bookkeeping; the belt looks at the card and carries out each step.
class DiscoverFocusRestore
{
public:
    static constexpr int kFrames = 30;

    enum class Action { none, requestFocus, centre };
    struct Step
    {
        Action action = Action::none;
        // Whether to look again after the next frame.
        bool again = false;
        bool operator==(const Step &) const = default;
    };

    void start(const QString &cardId);
    void stop();
    bool running() const { return m_running; }
    const QString &cardId() const { return m_cardId; }

    // One frame's look at the card: whether it is laid out on screen and holds the focus.
    Step step(bool onScreen, bool focused);

private:
    Step next(Action action, int heldFor);

    QString m_cardId;
    int m_framesLeft = 0;
    int m_heldFor = 0;
    bool m_running = false;
};

// The discover belt: which cards it shows and how wide, what a card does, and the focus back on
// the opened card when a page above the home screen is popped.
//
//     DiscoverBeltController { id: discover; view: belt; width: belt.width }
//
// Cards register themselves with their id, so a returning focus finds the card of a rebuilt
// belt. UI thread only.
class DiscoverBeltController : public zv::ContainerBoundController, private RouteAware
{
    Q_OBJECT
    QML_ELEMENT
    // The item the belt lays out in, whose page route it hears pops for.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY layoutChanged FINAL)
    Q_PROPERTY(double cardHeight READ cardHeight CONSTANT FINAL)
    Q_PROPERTY(double sidePadding READ sidePadding CONSTANT FINAL)
    Q_PROPERTY(double gap READ gap CONSTANT FINAL)
    // Maps of cardId, title, titleLiteral, eyebrow, eyebrowLiteral, accent and picture.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged FINAL)
    Q_PROPERTY(QStringList cardIds READ cardIds NOTIFY cardsChanged FINAL)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY cardsChanged FINAL)
    // The live category pictures to decode for the Live tab: filled for the first belt of the
    // app's scope only, and only with pictures that ship.
    Q_PROPERTY(QStringList warmUpPictures READ warmUpPictures NOTIFY warmUpPicturesChanged FINAL)
    // From a return to the home screen until the opened card holds the focus, or the restore
    // gives up.
    Q_PROPERTY(bool restoringFocus READ restoringFocus NOTIFY restoringFocusChanged FINAL)

public:
    static constexpr int kCentreMs = 200;

    explicit DiscoverBeltController(QObject *parent = nullptr);
    ~DiscoverBeltController() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    double width() const { return m_width; }
    void setWidth(double width);
    int columns() const { return m_layout.columns; }
    double cardWidth() const { return m_layout.cardWidth; }
    double cardHeight() const { return DiscoverLayout::kCardHeight; }
    double sidePadding() const { return DiscoverLayout::kSidePadding; }
    double gap() const { return DiscoverLayout::kGap; }
    QVariantList cards() const;
    QStringList cardIds() const;
    bool hasContent() const { return !m_cards.isEmpty(); }
    QStringList warmUpPictures() const { return m_warmUp; }
    bool restoringFocus() const { return m_restore.running(); }

    // Remembers the card and runs its action.
    Q_INVOKABLE void activate(const QString &cardId);
    Q_INVOKABLE void registerCard(const QString &cardId, QQuickItem *card);
    Q_INVOKABLE void unregisterCard(const QString &cardId, QQuickItem *card);

    // The live category pictures the first belt warms up.
    static const QStringList &liveWarmUpAssets();

Q_SIGNALS:
    void viewChanged();
    void layoutChanged();
    void cardsChanged();
    void warmUpPicturesChanged();
    void restoringFocusChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void didPopNext() override;
    void resolveRoute();
    void scheduleRestoreStep();
    void restoreStep();
    void centre(QQuickItem *card);

    std::unique_ptr<ViewRef> m_ref;
    QPointer<QQuickItem> m_view;
    QPointer<NavRoute> m_route;
    double m_width = 0;
    DiscoverLayout m_layout;
    QList<DiscoverItem> m_cards;
    QHash<QString, QPointer<QQuickItem>> m_cardItems;
    QStringList m_warmUp;
    DiscoverFocusRestore m_restore;
    QMetaObject::Connection m_frameWait;
};

} // namespace zv
