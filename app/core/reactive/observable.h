#pragma once

#include <QObject>

#include <concepts>
#include <utility>

namespace zv {

// The signal half of Observable<T>, outside the template so moc can see it.
class ObservableBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A plain observable value outside any container (revision counters, "is fullscreen" flags).
// setValue() announces a different value; notify() announces unconditionally. A holder mirrors
// one with `ref.watch(observable)`. UI thread only.
template<typename T>
class Observable : public ObservableBase
{
public:
    explicit Observable(T initial = T(), QObject *parent = nullptr) : ObservableBase(parent), m_value(std::move(initial)) {}

    const T &value() const { return m_value; }

    void setValue(T next)
    {
        if constexpr (std::equality_comparable<T>) {
            if (next == m_value)
                return;
        }
        m_value = std::move(next);
        Q_EMIT changed();
    }

    void notify() { Q_EMIT changed(); }

private:
    T m_value;
};

} // namespace zv
