#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider_container.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace zv {

// What a Watch element shows of a holder.
struct QmlSnapshot
{
    QVariant value;
    bool loading = false;
    bool hasValue = false;
    QString error;
};

// How a holder's value becomes a QML value. Specialise it for a type QML should see
// differently (for example a record as a QVariantMap).
template<typename T>
struct QmlValue
{
    static QVariant convert(const T &value) { return QVariant::fromValue(value); }
};
template<typename T>
struct QmlValue<std::optional<T>>
{
    static QVariant convert(const std::optional<T> &value) { return value ? QmlValue<T>::convert(*value) : QVariant(); }
};
template<typename T>
    requires std::derived_from<T, QObject>
struct QmlValue<std::shared_ptr<T>>
{
    static QVariant convert(const std::shared_ptr<T> &value) { return QVariant::fromValue(static_cast<QObject *>(value.get())); }
};
// A list as QML sees it: each item through `toQml` (usually into a QVariantMap).
template<typename T, typename F>
QVariant qmlListOf(const QList<T> &items, F toQml)
{
    QVariantList out;
    out.reserve(items.size());
    for (const T &item : items)
        out.append(QVariant(toQml(item)));
    return out;
}

template<>
struct QmlValue<std::monostate>
{
    static QVariant convert(const std::monostate &) { return {}; }
};

namespace detail {

template<typename T>
struct IsAsyncValue : std::false_type
{
};
template<typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type
{
};

template<typename T>
QmlSnapshot toQmlSnapshot(const Snapshot &s)
{
    QmlSnapshot out;
    if (s.error) {
        out.error = describeError(s.error);
        return out;
    }
    const T &v = *static_cast<const T *>(s.value.get());
    if constexpr (IsAsyncValue<T>::value) {
        out.loading = v.isLoading();
        out.hasValue = v.hasValue();
        out.error = v.errorText();
        if (const auto *data = v.valueOrNull())
            out.value = QmlValue<typename T::ValueType>::convert(*data);
    } else {
        out.hasValue = true;
        out.value = QmlValue<T>::convert(v);
    }
    return out;
}

} // namespace detail

// The holders QML may watch, by name. Watch { provider: "demoModeProvider" } looks the name up
// here and subscribes in the engine's container (QmlContainerLink). Registering is explicit, in
// C++ at start-up, so QML sees only what is meant for views, and the QML conversion is compiled
// only for those holders. Names are the holders' C++ names. UI thread only.
class QmlHolderRegistry
{
public:
    using Deliver = std::function<void(const QmlSnapshot &)>;
    using Subscribe = std::function<ProviderSubscription(ProviderContainer &, const QVariant &args, Deliver)>;

    static QmlHolderRegistry &instance();

    template<typename T, typename S>
    void add(const QString &name, const BasicProvider<T, S> &p)
    {
        addErased(name, [p](ProviderContainer &container, const QVariant &, Deliver deliver) {
            return container.listen(p, listener<T>(std::move(deliver)), Fire::Immediately);
        });
    }

    // A family: Watch.args becomes the key through `keyOf` (by default a QVariant conversion).
    template<typename Key, typename P>
    void add(const QString &name, const Family<Key, P> &family, std::function<Key(const QVariant &)> keyOf)
    {
        addErased(name, [family, keyOf = std::move(keyOf)](ProviderContainer &container, const QVariant &args, Deliver deliver) {
            return container.listen(family(keyOf(args)), listener<typename P::Value>(std::move(deliver)), Fire::Immediately);
        });
    }
    template<typename Key, typename P>
    void add(const QString &name, const Family<Key, P> &family)
    {
        add(name, family, std::function<Key(const QVariant &)>([](const QVariant &args) { return args.value<Key>(); }));
    }

    void addErased(const QString &name, Subscribe subscribe);
    const Subscribe *find(const QString &name) const;

private:
    template<typename T>
    static detail::ListenFn listener(Deliver deliver)
    {
        return [deliver = std::move(deliver)](const detail::Snapshot &, const detail::Snapshot &next) {
            deliver(detail::toQmlSnapshot<T>(next));
        };
    }

    QHash<QString, Subscribe> m_entries;
};

} // namespace zv
