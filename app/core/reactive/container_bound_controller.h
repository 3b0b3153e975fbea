#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ProviderContainer;

// A view's controller that lives on the state container: C++ owners and tests attach it to one,
// and one made in QML attaches itself, once complete, to the container of its engine
// (QmlContainerLink) unless it was attached before. UI thread only.
//
// Derive as `public zv::ContainerBoundController`, namespace and all: Qt 6.4's type registrar
// finds a base class only by its full name, and QML's tools would not know the rest.
class ContainerBoundController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    // Known to QML's type tools as the base of its controllers; never made from QML.
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)

public:
    ~ContainerBoundController() override;

    void attach(ProviderContainer &container);

    void classBegin() override {}
    void componentComplete() override;

protected:
    explicit ContainerBoundController(QObject *parent = nullptr);

    // Null until attached, and again once that container is gone.
    ProviderContainer *container() const;
    // Each attach, with container() already set.
    virtual void onAttached(ProviderContainer &container) { Q_UNUSED(container) }

private:
    QPointer<ProviderContainer> m_container;
};

} // namespace zv
