#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QQmlEngine;

namespace zv {

class ViewRef;

// The icon of a share's kind: live TV for a channel, a video collection for a series, a film
// for anything else.
QString shareKindIcon(const QString &kind);

// Only pictures on the web are fetched for a share: whatever a friend sent is theirs to name,
// and a file path or another scheme would read from this machine.
bool isShareImageAddress(const QString &url);

// The small picture of a share: its own logo, else, for a film or series sent with its id,
// the catalogue's poster of that id when the catalogue names it as the share does. Watches
// the poster lookup, so it follows its answer and lets it go with the thumbnail. UI thread only.
class ShareThumbState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString refId READ refId WRITE setRefId NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString logo READ logo WRITE setLogo NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool isChannel READ isChannel NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString kindIcon READ kindIcon NOTIFY inputChanged FINAL)
    // The address to load; empty while none is known.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY imageUrlChanged FINAL)

public:
    explicit ShareThumbState(QObject *parent = nullptr);
    ~ShareThumbState() override;

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString refId() const { return m_refId; }
    void setRefId(const QString &refId);
    QString logo() const { return m_logo; }
    void setLogo(const QString &logo);

    bool isChannel() const { return m_kind == QLatin1String("channel"); }
    QString kindIcon() const { return shareKindIcon(m_kind); }
    QString imageUrl() const { return m_imageUrl; }

Q_SIGNALS:
    void inputChanged();
    void imageUrlChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void take(QString &field, const QString &value);
    void lookUp();
    void rebuild();
    void show(const QString &url);

    QString m_kind;
    QString m_title;
    QString m_refId;
    QString m_logo;
    QString m_imageUrl;
    std::unique_ptr<ViewRef> m_ref;
};

// Texts of the sharing views that QML cannot fill safely itself.
class ShareTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ShareTexts(QObject *parent = nullptr) : QObject(parent) {}
    static ShareTexts *create(QQmlEngine *, QJSEngine *) { return new ShareTexts; }

    // `text` with only the first `placeholder` replaced by `value`, taken as it stands.
    Q_INVOKABLE QString fillFirst(const QString &text, const QString &placeholder, const QString &value) const;
    Q_INVOKABLE QString kindIcon(const QString &kind) const { return shareKindIcon(kind); }
};

} // namespace zv
