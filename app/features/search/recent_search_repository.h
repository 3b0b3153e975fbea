#pragma once

#include "core/reactive/provider.h"
#include "core/reactive/ref.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

// The current profile's recent searches, newest first, at most 10, kept in one content-cache
// row per profile ("recent_search_" + profile id, or "default" without a profile). The profile
// is read when an operation runs, so every profile keeps its own list.
class RecentSearchRepository
{
public:
    static constexpr int capacity = 10;

    explicit RecentSearchRepository(Ref ref) : m_ref(std::move(ref)) {}

    static QString keyFor(const std::optional<QString> &profileId);

    // A missing, corrupt or non-list payload reads as empty; non-text entries are skipped.
    QCoro::Task<QStringList> load();
    // Trimmed; empty does nothing. A repeat in any letter case moves to the top as typed now.
    QCoro::Task<void> add(QString text);
    QCoro::Task<void> clear();

    // The list `text` would leave, newest first.
    static QStringList withNewest(const QStringList &stored, const QString &text);

private:
    QString currentKey() const;

    Ref m_ref;
};

extern const Provider<std::shared_ptr<RecentSearchRepository>> recentSearchRepositoryProvider;
// Raised by one after every change of the list.
extern const SettableProvider<int> recentSearchRevisionProvider;
extern const AsyncProvider<QStringList> recentSearchesProvider;

} // namespace zv
