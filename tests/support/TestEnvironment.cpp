/*
 * Gives the running test process a throwaway home folder and points HOME, the XDG variables and
 * Qt's platform choice at it through the process environment. setUp() fills two file-level paths
 * that the other functions read, so it has to run before home(), makeTempDir() and tearDown(),
 * which deletes the whole tree.
 */
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QUuid>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
QString g_base;
QString g_home;

void setEnv(const char *name, const QString &value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}
} // namespace

void TestEnvironment::setUp()
{
    // The process id and eight random hex digits keep programs running side by side apart, and
    // also a later one that gets the same id while an older folder is still there.
    g_base = QDir::tempPath() + QStringLiteral("/vellumar-test-%1-%2")
                 .arg(::getpid())
                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    g_home = g_base + QStringLiteral("/home");
    for (const char *sub : {"", "/.config", "/.local/share", "/.cache", "/.local/state", "/runtime"})
        QDir().mkpath(g_home + QLatin1String(sub));
    QFile::setPermissions(g_home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", g_home);
    setEnv("XDG_CONFIG_HOME", g_home + QStringLiteral("/.config"));
    setEnv("XDG_DATA_HOME", g_home + QStringLiteral("/.local/share"));
    setEnv("XDG_CACHE_HOME", g_home + QStringLiteral("/.cache"));
    setEnv("XDG_STATE_HOME", g_home + QStringLiteral("/.local/state"));
    if (!std::getenv("XDG_RUNTIME_DIR"))
        setEnv("XDG_RUNTIME_DIR", g_home + QStringLiteral("/runtime"));
    // Avahi's DNS-SD layer would warn on standard error, as the program keeps it from doing.
    setEnv("AVAHI_COMPAT_NOWARN", QStringLiteral("1"));
    if (!std::getenv("QT_QPA_PLATFORM"))
        setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

void TestEnvironment::tearDown()
{
    // An empty path makes QDir mean the current directory, so without this check a call before
    // setUp(), or a second call, would delete the working directory.
    if (!g_base.isEmpty())
        QDir(g_base).removeRecursively();
    g_base.clear();
}

QString TestEnvironment::home() { return g_home; }

QString TestEnvironment::sourceDir() { return QStringLiteral(VELLUMAR_SOURCE_DIR); }

QString TestEnvironment::makeTempDir(const QString &name)
{
    const QString path = g_home + QStringLiteral("/tmp/") + name + QLatin1Char('-')
                         + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}
