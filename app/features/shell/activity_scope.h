#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

// Names the current activity (currentActivityProvider) while it exists and gives the previous name back when it goes:
//
//     ActivityScope { label: "🎬 " + film.name }
//
// A scope that goes while a later one is in force leaves the later one's name alone.
class ActivityScope : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged FINAL)

public:
    explicit ActivityScope(QObject *parent = nullptr);
    ~ActivityScope() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);

Q_SIGNALS:
    void labelChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    QString m_label;
    // What was named before this scope, once it has named its own.
    std::optional<std::optional<QString>> m_previous;
};

} // namespace zv
