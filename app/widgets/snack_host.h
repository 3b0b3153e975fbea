#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The place short floating messages of the screens below it show in: one at a time, a new one
// replacing the one shown at once. ShellSnackHost.qml draws it. A screen finds the host above
// it with findAbove(); with none, its messages are dropped. UI thread only.
class SnackHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY changed FINAL)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed FINAL)

public:
    explicit SnackHost(QQuickItem *parent = nullptr);

    bool shown() const { return m_shown; }
    QString message() const { return m_message; }
    QString icon() const { return m_icon; }
    QString kindLabel() const { return m_kindLabel; }

    // Shows a message for `durationMs`, in place of the one shown.
    Q_INVOKABLE void show(const QString &message, const QString &icon, const QString &kindLabel, int durationMs);
    Q_INVOKABLE void dismiss();

    // The nearest host among `item`'s ancestors; null when there is none.
    static SnackHost *findAbove(const QQuickItem *item);

Q_SIGNALS:
    void changed();
    // Each message as it comes up.
    void raised(const QString &message);

private:
    QTimer m_timer;
    bool m_shown = false;
    QString m_message;
    QString m_icon;
    QString m_kindLabel;
};

} // namespace zv
