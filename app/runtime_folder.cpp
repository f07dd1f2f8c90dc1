/*
 * Fills in XDG_RUNTIME_DIR for the guard's lifetime, only when it is unset, with a per-user folder
 * under the temporary folder.
 */
#include "app/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace stepview::app {

RuntimeFolderWhileConnecting::RuntimeFolderWhileConnecting() {
#ifdef Q_OS_UNIX
    // An existing value is kept. set_ becomes true only when qputenv succeeds, and only then does
    // the destructor unset the variable.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_name) return;
    const QString fallback =
        QDir::tempPath() + QStringLiteral("/runtime-") + QFile::decodeName(user->pw_name);
    set_ = qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fallback));
#endif
}

RuntimeFolderWhileConnecting::~RuntimeFolderWhileConnecting() {
    if (set_) qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace stepview::app
