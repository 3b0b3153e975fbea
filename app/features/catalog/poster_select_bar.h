#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace zv {

// The state of the bar under a poster grid in select mode: the "n selected" label, which of
// its four actions (remove, add to favourites, add to My List, done) respond, how each looks,
// and the Left/Right walk between them. The owner does the work; the bar only calls back.
// UI thread only.
class PosterSelectBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY stateChanged FINAL)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString removeLabelKey READ removeLabelKey WRITE setRemoveLabelKey NOTIFY stateChanged FINAL)
    Q_PROPERTY(QString label READ label NOTIFY stateChanged FINAL)
    // One map per action, in bar order: {icon, label, tone, enabled}.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY stateChanged FINAL)

public:
    enum class Tone { Normal, Danger, Idle };
    Q_ENUM(Tone)
    enum class Action { Remove, AddFavourites, AddMyList, Done };
    Q_ENUM(Action)
    static constexpr int kActionCount = 4;

    explicit PosterSelectBarState(QObject *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QString removeLabelKey() const { return m_removeLabelKey; }
    void setRemoveLabelKey(const QString &key);

    QString label() const;
    QVariantList actions() const;
    bool isEnabled(Action action) const;
    Tone tone(Action action) const;

    // Runs the action's callback when it is enabled; true when it ran.
    Q_INVOKABLE bool activate(int index);
    // The four pills, in bar order; they take the focus moves of handleKey.
    Q_INVOKABLE void setNodes(const QVariantList &nodes);
    // Left and Right between the pills; true consumes the key.
    Q_INVOKABLE bool handleKey(int key);

    // Where the focus goes from the pill at `focused` (-1: none of them) for `key`: the new
    // index, the same one at either end, or -1 when the key is not the bar's.
    static int keyTarget(int focused, int key);

Q_SIGNALS:
    void stateChanged();
    void removeRequested();
    void addFavouritesRequested();
    void addMyListRequested();
    void doneRequested();

private:
    int m_count = 0;
    bool m_busy = false;
    QString m_removeLabelKey = QStringLiteral("select_remove");
    std::array<QPointer<QQuickItem>, kActionCount> m_nodes;
};

} // namespace zv
