#include "core/shell/screen_awake.h"

namespace zv {

ScreenAwake::ScreenAwake(QObject *parent) : QObject(parent) {}

ScreenAwake::~ScreenAwake()
{
    release();
}

void ScreenAwake::hold(const QString &)
{
    m_held = true;
}

void ScreenAwake::release()
{
    m_held = false;
}

} // namespace zv
