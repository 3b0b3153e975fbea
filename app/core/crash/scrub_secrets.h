#pragma once

#include <QString>

namespace zv {

// `text` with credentials taken out, before it is logged or journalled:
// - user info ("user:password@") of every address is removed;
// - every http or https address with a path keeps only scheme, host and "/[redacted-path]",
//   unless its host is the maker's service host or one of its subdomains;
// - provider stream paths "/live|movie|series/<user>/<password>/" and catch-up archive paths
//   "/timeshift/<user>/<password>/" become "/<kind>/[redacted]/[redacted]/";
// - the values of "username=" and "password=", and of the query parameters "pass", "token",
//   "key", "device_key" and "auth" (any case), become "[redacted]", on every host.
// Safe to call from any thread.
QString scrubSecrets(const QString &text);

} // namespace zv
