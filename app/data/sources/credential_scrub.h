#pragma once

#include <QString>

namespace zv {

// `text` with the user name and password of a line taken out wherever they appear: as given,
// percent-encoded or form-encoded, and as the value of any "username=" or "password=" query
// parameter. Platform error texts quote whole request URLs, so every such text passes here
// before it is shown, stored or logged.
QString scrubCredentials(const QString &text, const QString &username, const QString &password);

} // namespace zv
