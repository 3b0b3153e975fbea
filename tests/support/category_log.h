#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace zv::test {

// Collects the text of every message of one logging category while it is alive (the lines a
// flow writes for diagnosis are part of what it promises). One at a time; the handler it
// replaced comes back on destruction.
class CategoryLog
{
public:
    explicit CategoryLog(QByteArray category);
    ~CategoryLog();
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    QStringList lines() const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace zv::test
