#pragma once

#include "core/reactive/container_bound_controller.h"
#include "data/database/query_stream.h"
#include "state/home/continue_watching.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// The home's continue-watching belt: one card per entry of the list, what a card opens and
// removes, and the Edit tile's manage screen. A list that reloads keeps the previous one on
// screen; every write of this device's history (a film played elsewhere in the program) has
// the list read again. UI thread only.
class ContinueBeltController : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    // True only while the first list is still coming.
    Q_PROPERTY(bool loading READ loading NOTIFY cardsChanged FINAL)
    // One map per entry: name, posterUrl, subtitle, progress (NaN without one), deviceBadge,
    // contentId (a local film's only), isSeries, playlistId.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged FINAL)

public:
    explicit ContinueBeltController(QObject *parent = nullptr);
    ~ContinueBeltController() override;

    bool loading() const { return m_loading; }
    QVariantList cards() const { return m_cards; }
    const QList<ContinueItem> &entries() const { return m_entries; }

    Q_INVOKABLE void open(int index);
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void edit();

Q_SIGNALS:
    void cardsChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    void rebuild();
    void makeCards();

    std::unique_ptr<ViewRef> m_ref;
    Subscription m_history;
    QMetaObject::Connection m_deviceName;
    bool m_loading = true;
    QList<ContinueItem> m_entries;
    QVariantList m_cards;
};

// Pushes ContinueManageScreen on the root navigator; completes when it is closed (at once
// without a root navigator).
QCoro::Task<void> openContinueManageScreen();

} // namespace zv
