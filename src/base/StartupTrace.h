#pragma once

#include <QLoggingCategory>

// Time stamps of the start-up's stages, for finding where start-up time goes: each mark logs the
// milliseconds since the process began (read once from the kernel, to its 10 ms tick) and since
// the first mark (exact), and the process's resident memory then. Quiet unless asked for:
// QT_LOGGING_RULES="varnelle.startup.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace StartupTrace {

void mark(const char *stage);

} // namespace StartupTrace
