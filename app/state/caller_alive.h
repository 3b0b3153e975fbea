#pragma once

#include <QPointer>

class QQuickItem;

namespace zv {

class ProviderContainer;

// Whether the caller of a task that waits is still there: its object, for an item also its
// window, and the container it reads. Taken before the first wait, tested after every one.
class CallerAlive
{
public:
    CallerAlive(QObject *context, ProviderContainer &ref);

    explicit operator bool() const { return container() != nullptr; }
    // The container while the caller is there, else null.
    ProviderContainer *container() const;

private:
    QPointer<QObject> m_context;
    QPointer<QQuickItem> m_item;
    bool m_isItem;
    QPointer<ProviderContainer> m_ref;
};

} // namespace zv
