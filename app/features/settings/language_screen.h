#pragma once

#include "core/reactive/container_bound_controller.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class ViewRef;

// The language row to highlight for the chosen locale: an old or alias code maps to its
// current one ("iw" is Hebrew); no choice is English.
QString highlightedLanguage(const std::optional<QString> &locale);

// The language page: the 26 languages and the one chosen. Choosing one switches the interface
// at once and keeps the choice in "app_locale".
class LanguageScreenState : public zv::ContainerBoundController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList languages READ languages CONSTANT FINAL)
    Q_PROPERTY(QString current READ current NOTIFY currentChanged FINAL)

public:
    explicit LanguageScreenState(QObject *parent = nullptr);
    ~LanguageScreenState() override;

    static QVariantList languages();
    QString current() const { return m_current; }

    Q_INVOKABLE void choose(const QString &code);

Q_SIGNALS:
    void currentChanged();

protected:
    void onAttached(ProviderContainer &container) override;

private:
    std::unique_ptr<ViewRef> m_ref;
    QString m_current = QStringLiteral("en");
};

} // namespace zv
