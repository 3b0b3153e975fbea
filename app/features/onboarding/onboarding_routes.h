#pragma once

#include <QCoroTask>
#include <QVariantMap>

class QObject;

namespace zv {

// What other features open of onboarding: the add-playlist form pushed as a page on the root navigator, in its from-shell form with a
// back button; its done and its back both close the page. Completes once the page has gone
// (at once when there is no root navigator). Fills addPlaylistPageProvider. `form` adds to the
// form's properties (a playlist to edit, its account PIN).
QCoro::Task<void> pushAddPlaylistPage(QObject *context, QVariantMap form = {});

} // namespace zv
