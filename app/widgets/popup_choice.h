#pragma once

#include <QObject>
#include <QVariant>

namespace zv {

// What a popup answered beyond yes or no: it calls choose() before it answers yes.
class PopupChoice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void choose(const QVariant &value) { m_value = value; }
    const QVariant &value() const { return m_value; }

private:
    QVariant m_value;
};

} // namespace zv
