#include "features/restart/restart_widget.h"

#include "core/reactive/holder_engine.h"
#include "state/app_container.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QQmlContext>
#include <QTimer>

namespace zv {

Q_LOGGING_CATEGORY(zvRestart, "zv.restart")

bool RestartWidgetAttached::restart(QObject *from) const
{
    return RestartWidget::restart(from ? from : parent());
}

RestartWidget::RestartWidget(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

RestartWidget::~RestartWidget() = default;

RestartWidgetAttached *RestartWidget::qmlAttachedProperties(QObject *attachee)
{
    return new RestartWidgetAttached(attachee);
}

RestartWidget *RestartWidget::findAbove(QObject *from)
{
    for (QObject *o = from; o; o = o->parent())
        for (QQuickItem *item = qobject_cast<QQuickItem *>(o); item; item = item->parentItem())
            if (auto *widget = qobject_cast<RestartWidget *>(item))
                return widget;
    return nullptr;
}

bool RestartWidget::restart(QObject *from)
{
    RestartWidget *widget = findAbove(from);
    if (!widget)
        return false;
    widget->restartNow();
    return true;
}

void RestartWidget::setContent(QQmlComponent *content)
{
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
    if (isComponentComplete() && !m_restarting) {
        destroyContent();
        build();
    }
}

void RestartWidget::setNavigator(QObject *navigator)
{
    if (navigator == m_navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void RestartWidget::componentComplete()
{
    QQuickItem::componentComplete();
    build();
}

void RestartWidget::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_contentItem)
        m_contentItem->setSize(newGeometry.size());
}

void RestartWidget::restartNow()
{
    if (m_restarting)
        return;
    m_restarting = true;
    Q_EMIT restartingChanged();
    // Dialogs and pages close before anything is rebuilt.
    if (m_navigator && m_navigator->metaObject()->indexOfMethod("popToFirst()") >= 0)
        QMetaObject::invokeMethod(m_navigator, "popToFirst");
    // The caller is usually a handler inside the subtree: it must return before its items go.
    QTimer::singleShot(0, this, [this] { detail::detachTask(rebuild(), "soft restart"); });
}

QCoro::Task<void> RestartWidget::rebuild()
{
    const auto alive = m_life.check();
    // Views let go of the old holders before the holders are disposed.
    destroyContent();
    if (QQmlEngine *engine = qmlEngine(this)) {
        auto renewing = restartAppContainer(*engine);
        co_await std::move(renewing);
    } else {
        qCWarning(zvRestart) << "restart outside a QML engine: views rebuilt, state kept";
    }
    if (!alive)
        co_return;
    ++m_key;
    Q_EMIT keyChanged();
    build();
    m_restarting = false;
    Q_EMIT restartingChanged();
    Q_EMIT restarted();
}

void RestartWidget::build()
{
    if (!m_content || m_contentItem)
        return;
    QQmlContext *context = m_content->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *object = m_content->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        if (object)
            m_content->completeCreate();
        delete object;
        qCWarning(zvRestart).noquote() << "content did not make an Item:" << m_content->errorString();
        return;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    item->setSize(size());
    item->setFocus(true);
    m_content->completeCreate();
    m_contentItem = item;
    Q_EMIT contentItemChanged();
}

void RestartWidget::destroyContent()
{
    QQuickItem *old = m_contentItem;
    if (!old)
        return;
    m_contentItem = nullptr;
    Q_EMIT contentItemChanged();
    old->setParentItem(nullptr);
    delete old;
}

} // namespace zv
