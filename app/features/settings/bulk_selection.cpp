#include "features/settings/bulk_selection.h"

namespace zv {

BulkSelection::BulkSelection(QObject *parent)
    : QObject(parent)
{
}

void BulkSelection::begin(const QStringList &ids)
{
    replace(ids, true);
}

void BulkSelection::toggle(const QString &id)
{
    if (m_members.remove(id))
        m_ids.removeOne(id);
    else {
        m_members.insert(id);
        m_ids.append(id);
    }
    ++m_revision;
    Q_EMIT changed();
}

void BulkSelection::selectAll(const QStringList &ids)
{
    replace(ids, m_active);
}

void BulkSelection::selectNone()
{
    replace({}, m_active);
}

void BulkSelection::cancel()
{
    replace({}, false);
}

void BulkSelection::replace(const QStringList &ids, bool active)
{
    QStringList next;
    QSet<QString> members;
    next.reserve(ids.size());
    members.reserve(ids.size());
    for (const QString &id : ids) {
        if (!members.contains(id)) {
            members.insert(id);
            next.append(id);
        }
    }
    if (next == m_ids && active == m_active)
        return;
    m_ids = std::move(next);
    m_members = std::move(members);
    m_active = active;
    ++m_revision;
    Q_EMIT changed();
}

} // namespace zv
