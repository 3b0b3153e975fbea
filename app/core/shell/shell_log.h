#pragma once

#include <QLoggingCategory>

#include <exception>

class QString;

namespace zv {

// Log lines of the app shell: the quit sequence, the window channel client, the start-up stores.
Q_DECLARE_LOGGING_CATEGORY(lcShell)

// The readable type name of the exception being handled ("zv::MethodChannelError"), for log
// lines that name an error's type and never its text.
QString currentErrorTypeName();

} // namespace zv
