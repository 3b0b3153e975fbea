#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

#include <memory>

namespace zv {

class ProviderContainer;
class ViewRef;

// The user's choice between the program's own on-screen keyboard and the computer's keyboard
// (preference "use_own_keyboard"), for views that follow it:
//
//     OwnKeyboardSwitch { id: ownKeyboard }
//     Loader { sourceComponent: ownKeyboard.value ? fieldButton : inlineField }
//
// It finds the container of its engine on completion and follows it across a soft restart.
// Without a container, or when the switch cannot be read, it falls back to the device's TV flag,
// which is never set on the desktop. UI thread only.
class OwnKeyboardSwitch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool value READ value NOTIFY valueChanged FINAL)

public:
    explicit OwnKeyboardSwitch(QObject *parent = nullptr);
    ~OwnKeyboardSwitch() override;

    bool value() const { return m_value; }
    // Stores the choice; every switch in the container follows.
    Q_INVOKABLE void set(bool on);

    void attach(ProviderContainer &container);

    void classBegin() override {}
    void componentComplete() override;

    // The current choice without following it: the TV flag when it cannot be read.
    static bool read(ProviderContainer *container);
    static void store(ProviderContainer *container, bool on);

Q_SIGNALS:
    void valueChanged();

private:
    void rebuild();

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<ViewRef> m_ref;
    bool m_value = false;
};

} // namespace zv
