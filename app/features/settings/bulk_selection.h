#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace zv {

// The ticked ids of a page in selection mode, in the order they were ticked, and whether the
// page is in that mode. Knows nothing of what the ids stand for. Every operation that changes
// something emits `changed` once, after the change; one that changes nothing stays silent.
// UI thread only.
class BulkSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY changed FINAL)
    Q_PROPERTY(int count READ count NOTIFY changed FINAL)
    // Raised on every change, so that a row's binding on isSelected re-runs.
    Q_PROPERTY(int revision READ revision NOTIFY changed FINAL)

public:
    explicit BulkSelection(QObject *parent = nullptr);

    bool active() const { return m_active; }
    int count() const { return int(m_ids.size()); }
    int revision() const { return m_revision; }

    // Selects exactly `ids` and enters selection mode.
    Q_INVOKABLE void begin(const QStringList &ids);
    Q_INVOKABLE void toggle(const QString &id);
    // Selects exactly `ids`; the mode stays as it is.
    Q_INVOKABLE void selectAll(const QStringList &ids);
    Q_INVOKABLE void selectNone();
    // Empties the selection and leaves selection mode.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE bool isSelected(const QString &id) const { return m_members.contains(id); }
    // A copy, in selection order.
    Q_INVOKABLE QStringList ids() const { return m_ids; }

Q_SIGNALS:
    void changed();

private:
    // Replaces the set (duplicates dropped) and the mode; tells listeners when either differs.
    void replace(const QStringList &ids, bool active);

    QStringList m_ids;
    QSet<QString> m_members;
    bool m_active = false;
    int m_revision = 0;
};

} // namespace zv
