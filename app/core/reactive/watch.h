#pragma once

#include "core/reactive/holder_engine.h"
#include "core/reactive/qml_holder_registry.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>

namespace zv {

class ProviderContainer;
class QmlContainerLink;

// Watches a holder from QML:
//
//     Watch { id: demoMode; provider: "demoModeProvider" }
//     Watch { id: poster; provider: "posterStateProvider"; args: modelData.posterUrl }
//     Image { visible: poster.hasValue && !poster.loading; source: poster.value }
//
// `provider` is a name registered in QmlHolderRegistry; `args` is the key of a family member.
// The Watch subscribes once the component is complete and for as long as it exists, in the
// container attached to its engine (QmlContainerLink), so it keeps an auto-dispose holder alive
// like any other watcher. A synchronous holder shows its value (hasValue) or the text of the
// error its build threw; an asynchronous one passes its AsyncValue on: loading (with the previous
// value while reloading), value, error.
class Watch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged FINAL)
    Q_PROPERTY(QVariant args READ args WRITE setArgs NOTIFY argsChanged FINAL)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY hasValueChanged FINAL)

public:
    explicit Watch(QObject *parent = nullptr);
    ~Watch() override;

    QString provider() const { return m_provider; }
    void setProvider(const QString &provider);
    QVariant args() const { return m_args; }
    void setArgs(const QVariant &args);

    QVariant value() const { return m_state.value; }
    bool loading() const { return m_state.loading; }
    QString error() const { return m_state.error; }
    bool hasValue() const { return m_state.hasValue; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void providerChanged();
    void argsChanged();
    void valueChanged();
    void loadingChanged();
    void errorChanged();
    void hasValueChanged();

private:
    void subscribe();
    void unsubscribe();
    void apply(const QmlSnapshot &next);
    void fail(const QString &message);

    QString m_provider;
    QVariant m_args;
    QmlSnapshot m_state;
    bool m_complete = false;
    ProviderSubscription m_subscription;
    QPointer<ProviderContainer> m_container;
    QMetaObject::Connection m_disposeConnection;
};

} // namespace zv
