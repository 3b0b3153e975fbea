#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace zv {

class PreferencesStore;

// The first-run gate's memory of the disclaimer: `seen` once the user has acknowledged it on
// this machine (preference "seen_disclaimer_v1"). The root chain shows DisclaimerScreen with
// its acknowledge button while `seen` is false and the rest of the chain once it is true.
// UI thread only.
class DisclaimerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool seen READ seen NOTIFY seenChanged FINAL)

public:
    static inline const QString kSeenKey = QStringLiteral("seen_disclaimer_v1");

    // Over the app-wide preferences.
    explicit DisclaimerController(QObject *parent = nullptr);
    explicit DisclaimerController(PreferencesStore &prefs, QObject *parent = nullptr);

    bool seen() const { return m_seen; }

    // Lets the chain through at once, then remembers it; a failed write only means the
    // disclaimer shows again at the next start.
    Q_INVOKABLE void acknowledge();

Q_SIGNALS:
    void seenChanged();

private:
    PreferencesStore &m_prefs;
    bool m_seen = false;
};

} // namespace zv
