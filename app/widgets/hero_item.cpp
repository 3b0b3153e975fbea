/*
 * Holds the data of a slide and its buttons, and signals listeners when a value really changes.
 * The setters go through assignHero, which compares before it writes, so setting the same value
 * again stays silent. The handler flags have no setter: Qt's connect and disconnect hooks look up
 * whether the action signals still have connections, at once on connect but through the event loop
 * on disconnect. A flag can therefore stay true for a moment after its last handler is gone.
 */
#include "widgets/hero_item.h"

#include <QMetaMethod>

namespace zv {

namespace {

// Returns true when the member took a new value; callers emit their signal on true alone, which
// also stops bindings that write back the same value from looping.
template<typename T>
bool assignHero(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

void HeroAction::setIcon(const QString &icon)
{
    if (assignHero(m_icon, icon))
        Q_EMIT changed();
}

void HeroAction::setLabel(const QString &label)
{
    if (assignHero(m_label, label))
        Q_EMIT changed();
}

void HeroAction::setEmphasised(bool emphasised)
{
    if (assignHero(m_emphasised, emphasised))
        Q_EMIT changed();
}

// Qt calls this after the connection is made, so the lookup in updateHasAction already sees the
// new handler.
void HeroAction::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&HeroAction::pressed))
        updateHasAction();
}

void HeroAction::disconnectNotify(const QMetaMethod &signal)
{
    // Qt may call this with its connection lock held, which isSignalConnected takes again.
    if (signal == QMetaMethod::fromSignal(&HeroAction::pressed))
        QMetaObject::invokeMethod(this, &HeroAction::updateHasAction, Qt::QueuedConnection);
}

// Looks at the connections as they are when it runs, so a handler removed and added again before
// the queued call leaves the flag true and emits nothing.
void HeroAction::updateHasAction()
{
    // QML handlers (onPressed) count as connections here.
    const bool connected = isSignalConnected(QMetaMethod::fromSignal(&HeroAction::pressed));
    if (assignHero(m_hasAction, connected))
        Q_EMIT hasActionChanged();
}

QQmlListProperty<HeroAction> HeroItem::actions()
{
    // The list works directly on m_actions: `object` carries this item and `data` the address of
    // its list, which the callbacks cast back.
    return QQmlListProperty<HeroAction>(
        this, &m_actions,
        [](QQmlListProperty<HeroAction> *list, HeroAction *action) {
            // Appending from QML takes the same path as C++, with its null check and signal.
            static_cast<HeroItem *>(list->object)->appendAction(action);
        },
        [](QQmlListProperty<HeroAction> *list) -> qsizetype {
            return static_cast<QList<HeroAction *> *>(list->data)->size();
        },
        [](QQmlListProperty<HeroAction> *list, qsizetype index) -> HeroAction * {
            return static_cast<QList<HeroAction *> *>(list->data)->at(index);
        },
        [](QQmlListProperty<HeroAction> *list) {
            auto *item = static_cast<HeroItem *>(list->object);
            // Drops the pointers without deleting the actions.
            item->m_actions.clear();
            Q_EMIT item->actionsChanged();
        });
}

// Null is ignored without a signal. The item stores the bare pointer and does not become the
// action's parent, so the action must outlive its place in the list.
void HeroItem::appendAction(HeroAction *action)
{
    if (!action)
        return;
    m_actions.append(action);
    Q_EMIT actionsChanged();
}

// These setters share one `changed` signal, so a new title also makes bindings on the other
// properties that notify through it run again.
#define ZV_HERO_SETTER(Setter, Type, member)   \
    void HeroItem::Setter(Type value)          \
    {                                          \
        if (assignHero(member, value))         \
            Q_EMIT changed();                  \
    }

ZV_HERO_SETTER(setKey, const QString &, m_key)
ZV_HERO_SETTER(setBackdropUrl, const QString &, m_backdropUrl)
ZV_HERO_SETTER(setPosterUrl, const QString &, m_posterUrl)
ZV_HERO_SETTER(setTitle, const QString &, m_title)
ZV_HERO_SETTER(setTag, const QString &, m_tag)
ZV_HERO_SETTER(setTagColor, const QColor &, m_tagColor)
ZV_HERO_SETTER(setSecondTag, const QString &, m_secondTag)
ZV_HERO_SETTER(setMeta, const QString &, m_meta)
ZV_HERO_SETTER(setIsLive, bool, m_isLive)
ZV_HERO_SETTER(setProgrammeTitle, const QString &, m_programmeTitle)
ZV_HERO_SETTER(setDescription, const QString &, m_description)
ZV_HERO_SETTER(setFacts, const QString &, m_facts)
ZV_HERO_SETTER(setRating, const QString &, m_rating)
ZV_HERO_SETTER(setAssetImage, const QString &, m_assetImage)
ZV_HERO_SETTER(setGradient, const QList<QColor> &, m_gradient)
ZV_HERO_SETTER(setIcon, const QString &, m_icon)
ZV_HERO_SETTER(setWatchLabel, const QString &, m_watchLabel)
ZV_HERO_SETTER(setProgressLabel, const QString &, m_progressLabel)

#undef ZV_HERO_SETTER

QVariantList HeroItem::gradientList() const
{
    QVariantList list;
    for (const QColor &color : m_gradient)
        list.append(color);
    return list;
}

// Takes QColor values or strings QColor can parse and drops the rest: "red", "nonsense", "#0000ff"
// gives two colours. The comparison in setGradient sees the parsed list, so different spellings of
// the same colours emit nothing.
void HeroItem::setGradientList(const QVariantList &colors)
{
    QList<QColor> list;
    for (const QVariant &value : colors) {
        const QColor color = value.metaType() == QMetaType::fromType<QColor>() ? value.value<QColor>() : QColor(value.toString());
        if (color.isValid())
            list.append(color);
    }
    setGradient(list);
}

void HeroItem::setBackground(QQmlComponent *background)
{
    if (assignHero(m_background, background))
        Q_EMIT changed();
}

// The value is normalised before it is compared. A stored NaN would never equal itself and would
// signal on each call; as −1, going from −0.5 to NaN is no change.
void HeroItem::setProgress(double progress)
{
    // NaN and negative values both mean "no progress".
    if (!(progress >= 0))
        progress = -1;
    if (assignHero(m_progress, progress))
        Q_EMIT changed();
}

// Has its own signal, so starting or stopping a preview does not re-evaluate the bindings that
// listen to `changed`.
void HeroItem::setPreviewing(bool previewing)
{
    if (assignHero(m_previewing, previewing))
        Q_EMIT previewingChanged();
}

QColor HeroItem::accentColor(const QColor &paletteAccent) const
{
    // constFirst needs a non-empty list, hence the check first.
    return m_gradient.isEmpty() ? paletteAccent : m_gradient.constFirst();
}

QString HeroItem::shownMeta() const
{
    return m_isLive ? m_meta : m_meta.toUpper();
}

namespace {

bool isHeroActionSignal(const QMetaMethod &signal)
{
    return signal == QMetaMethod::fromSignal(&HeroItem::watch) || signal == QMetaMethod::fromSignal(&HeroItem::moreInfo)
        || signal == QMetaMethod::fromSignal(&HeroItem::myList);
}

} // namespace

void HeroItem::connectNotify(const QMetaMethod &signal)
{
    if (isHeroActionSignal(signal))
        updateHandlers();
}

void HeroItem::disconnectNotify(const QMetaMethod &signal)
{
    // Qt may call this with its connection lock held, which isSignalConnected takes again.
    if (isHeroActionSignal(signal))
        QMetaObject::invokeMethod(this, &HeroItem::updateHandlers, Qt::QueuedConnection);
}

void HeroItem::updateHandlers()
{
    // QML handlers (onWatch, onMoreInfo, onMyList) count as connections here.
    const bool watch = isSignalConnected(QMetaMethod::fromSignal(&HeroItem::watch));
    const bool moreInfo = isSignalConnected(QMetaMethod::fromSignal(&HeroItem::moreInfo));
    const bool myList = isSignalConnected(QMetaMethod::fromSignal(&HeroItem::myList));
    if (watch == m_hasWatch && moreInfo == m_hasMoreInfo && myList == m_hasMyList)
        return;
    // All three flags are written before the one signal, so a listener never sees a mix of old and
    // new values.
    m_hasWatch = watch;
    m_hasMoreInfo = moreInfo;
    m_hasMyList = myList;
    Q_EMIT handlersChanged();
}

} // namespace zv
