#pragma once

#include <QCoroTask>

class QObject;

namespace zv {

// The add-playlist form pushed as a page on the root navigator, in its from-shell form with a
// back button; its done and its back both close the page. Completes once the page has gone
// (at once when there is no root navigator). Fills addPlaylistPageProvider.
QCoro::Task<void> pushAddPlaylistPage(QObject *context);

} // namespace zv
