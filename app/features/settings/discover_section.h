#pragma once

#include "core/reactive/container_bound_controller.h"
#include "features/settings/settings_rows_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace zv {

class ViewRef;

// One card of the Discover row as its settings page lists it. A text is a
// translation key unless it is marked literal.
struct DiscoverCardEntry
{
    QString id;
    QString icon;
    QString label;
    bool labelLiteral = false;
    QString description;
    bool descriptionLiteral = false;
};

// Every card in declaration order, "files" included.
const QList<DiscoverCardEntry> &discoverCardEntries();
// The cards this platform offers, in declaration order.
QList<DiscoverCardEntry> offeredDiscoverCards();

// The Discover row page: the whole-row switch and one switch per offered card.
// While the row is hidden the card switches show their state but do not change.
// UI thread only.
class DiscoverSectionState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rowShown READ rowShown NOTIFY changed FINAL)
    // Roles cardId, icon, label, labelLiteral, description, descriptionLiteral
    // and cardOn.
    Q_PROPERTY(zv::SettingsRowsModel *cards READ cards CONSTANT FINAL)

public:
    explicit DiscoverSectionState(QObject *parent = nullptr);
    ~DiscoverSectionState() override;

    bool rowShown() const { return m_rowShown; }
    SettingsRowsModel *cards() { return &m_cards; }

    Q_INVOKABLE void setRowShown(bool shown);
    // Ignored while the row is hidden and for cards not offered here.
    Q_INVOKABLE void setCardOn(const QString &id, bool on);

Q_SIGNALS:
    void changed();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    bool m_rowShown = true;
    QSet<QString> m_hidden;
    SettingsRowsModel m_cards;
};

} // namespace zv
