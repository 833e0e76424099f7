/*
 * Decides from the process's effective user and two environment variables whether the web engine
 * can start. One path, meant to run before the engine exists, sets the variable for root; the
 * other, asked later, yields a text when root still has the sandbox on. Both apply the same two
 * tests, so they agree on the same environment.
 */
#include "maps/web/WebEngineSandbox.h"

#include "platform/DebugLog.h"

#include <QtGlobal>

#include <unistd.h>

namespace {
const char *const disableSandboxVariable = "QTWEBENGINE_DISABLE_SANDBOX";
const char *const chromiumFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

bool sandboxTurnedOff(const WebEngineSandbox::Environment &environment)
{
    // The flags are split at spaces and compared whole, so "--no-sandbox-x" does not count as
    // "--no-sandbox".
    return environment.disableSandboxSet || environment.chromiumFlags.split(' ').contains("--no-sandbox");
}
} // namespace

WebEngineSandbox::Environment WebEngineSandbox::current()
{
    Environment environment;
    environment.effectiveUser = unsigned(geteuid());
    environment.disableSandboxSet = qEnvironmentVariableIsSet(disableSandboxVariable);
    environment.chromiumFlags = qgetenv(chromiumFlagsVariable);
    return environment;
}

void WebEngineSandbox::prepareForThisUser()
{
    const Environment environment = current();
    if (!needsSandboxOff(environment.effectiveUser) || sandboxTurnedOff(environment))
        return;
    // Child processes started afterwards inherit this variable too.
    qputenv(disableSandboxVariable, "1");
}

QString WebEngineSandbox::startRefusal(const Environment &environment)
{
    if (!needsSandboxOff(environment.effectiveUser) || sandboxTurnedOff(environment))
        return {};
    debugLog(QStringLiteral("WebEngineSandbox: running as root with the sandbox on, the web view is not started"));
    return QStringLiteral("The web map cannot start: its web engine does not run its sandbox for the root user, "
                          "and %1 is not set. Start Vellumar as an ordinary user.")
        .arg(QString::fromLatin1(disableSandboxVariable));
}
