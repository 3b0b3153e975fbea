#include "features/friends/shared_channel_screen.h"

namespace zv {

QCoro::Task<void> openSharedChannelScreen(QObject *, LiveChannel, std::optional<QString>, std::optional<SharedProgramme>)
{
    co_return;
}

} // namespace zv
