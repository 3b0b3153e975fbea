#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// What a poster card shows above and below its badges: the title line and the poster address.
// The address is the item's own poster; without one, the poster fallbacks are asked in turn,
// each only once the one before has settled without an address: the detail record by content id
// (or, for an item a friend shared, the shared record), then, for an item that is neither adult
// nor shared and has a name, the catalogue's best title match and the maker's poster directory.
// While a lookup loads the address stays empty, so the artwork shows its fallback; each lookup
// is watched, so the card follows its answer and lets it go with the card. Inputs changed in
// one turn (a card handed another item) are looked up once, in the next turn, so no lookup of
// an input half changed goes out; until then the address is the item's own poster (or empty),
// never the last item's. UI thread only.
class PosterCardState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QString titleOverride READ titleOverride WRITE setTitleOverride NOTIFY titleOverrideChanged FINAL)
    Q_PROPERTY(QString posterUrl READ posterUrl WRITE setPosterUrl NOTIFY posterUrlChanged FINAL)
    Q_PROPERTY(QString contentId READ contentId WRITE setContentId NOTIFY contentIdChanged FINAL)
    Q_PROPERTY(bool isSeries READ isSeries WRITE setIsSeries NOTIFY isSeriesChanged FINAL)
    Q_PROPERTY(QString sharedTitle READ sharedTitle WRITE setSharedTitle NOTIFY sharedTitleChanged FINAL)
    Q_PROPERTY(bool adult READ adult WRITE setAdult NOTIFY adultChanged FINAL)
    // The title override, else the display form of the name.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged FINAL)
    // The address the artwork is to load; empty while none is known.
    Q_PROPERTY(QString artworkUrl READ artworkUrl NOTIFY artworkUrlChanged FINAL)
    // A fallback lookup is still out.
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY artworkUrlChanged FINAL)

public:
    explicit PosterCardState(QObject *parent = nullptr);
    ~PosterCardState() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QString titleOverride() const { return m_titleOverride; }
    void setTitleOverride(const QString &title);
    QString posterUrl() const { return m_posterUrl; }
    void setPosterUrl(const QString &url);
    QString contentId() const { return m_contentId; }
    void setContentId(const QString &id);
    bool isSeries() const { return m_isSeries; }
    void setIsSeries(bool isSeries);
    QString sharedTitle() const { return m_sharedTitle; }
    void setSharedTitle(const QString &title);
    bool adult() const { return m_adult; }
    void setAdult(bool adult);

    QString title() const { return m_title; }
    QString artworkUrl() const { return m_artworkUrl; }
    bool lookingUp() const { return m_lookingUp; }

Q_SIGNALS:
    void nameChanged();
    void titleOverrideChanged();
    void posterUrlChanged();
    void contentIdChanged();
    void isSeriesChanged();
    void sharedTitleChanged();
    void adultChanged();
    void titleChanged();
    void artworkUrlChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    // Chooses the address again, watching what the choice needs, once the inputs that change
    // together have all changed.
    void lookUp();
    void bindLookUp();
    void rebuild();
    void updateTitle();
    void show(const QString &url, bool lookingUp);

    QString m_name;
    QString m_titleOverride;
    QString m_posterUrl;
    QString m_contentId;
    bool m_isSeries = false;
    QString m_sharedTitle;
    bool m_adult = false;
    QString m_title;
    QString m_artworkUrl;
    bool m_lookingUp = false;
    bool m_lookUpQueued = false;
    std::unique_ptr<ViewRef> m_ref;
};

} // namespace zv
