#include "core/SystemQueries.h"

#include "core/ProcessRunner.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

constexpr qint64 maxProcFileBytes = 4096;
constexpr double desktopQueryTimeLimitSeconds = 2.0;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxProcFileBytes);
}

// The names a process goes by: the kernel's (at most 15 characters) and the
// file name of its argv[0].
QStringList processNames(const QString &processFolder)
{
    QStringList names;
    const QByteArray comm = readSmallFile(processFolder + QStringLiteral("/comm")).trimmed();
    if (!comm.isEmpty())
        names.append(QString::fromUtf8(comm));
    const QByteArray commandLine = readSmallFile(processFolder + QStringLiteral("/cmdline"));
    const QByteArray firstArgument = commandLine.left(commandLine.indexOf('\0'));
    if (!firstArgument.isEmpty())
        names.append(QFileInfo(QString::fromUtf8(firstArgument)).fileName());
    return names;
}

QString desktopSetting(const QString &key)
{
    const ProcessResult result = ProcessRunner::run(
        QStringLiteral("gsettings"), {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), key},
        desktopQueryTimeLimitSeconds);
    if (!result.started || result.timedOut || result.exitCode != 0)
        return {};
    return ProcessRunner::decodeOutput(result.output).trimmed();
}

QString withoutQuotes(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

QString SystemQueries::runScript(const QString &scriptPath, const QStringList &arguments, double timeLimitSeconds)
{
    if (scriptPath.isEmpty()) {
        debugLog(QStringLiteral("runScript:error:null script"));
        return QStringLiteral("runScript:error:null script.");
    }
    const ProcessResult result = ProcessRunner::run(scriptPath, arguments, timeLimitSeconds);
    if (!result.started) {
        const QString text = QStringLiteral("runScript:Exception:[%1] script:[%2]").arg(result.errorText, scriptPath);
        debugLog(text);
        return text;
    }
    if (result.timedOut) {
        return QStringLiteral("runAsCommand timed out after %1 seconds. [%2]")
            .arg(QString::number(result.elapsedSeconds, 'f', 1),
                 ProcessRunner::displayCommand(scriptPath, arguments));
    }
    return ProcessRunner::decodeOutput(result.output);
}

bool SystemQueries::appIsRunning(const QString &name, bool verbose)
{
    return appIsRunning(name, verbose, QStringLiteral("/proc"));
}

bool SystemQueries::appIsRunning(const QString &name, bool verbose, const QString &procRoot)
{
    if (name.isEmpty())
        return false;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        if (!processNames(procRoot + QLatin1Char('/') + entry).contains(name))
            continue;
        if (verbose) {
            // Linux programs carry no version record the way application
            // bundles do, so the version is reported as missing.
            debugLog(QStringLiteral("appIsRunning:%1 Version %2 is running").arg(name, QStringLiteral("(null)")));
        }
        return true;
    }
    return false;
}

void SystemQueries::getOSVersion(int *major, int *minor, int *patch)
{
    QString version = QSysInfo::productVersion();
    // Debian names only its major release in os-release; the point release is here.
    const QByteArray debianVersion = readSmallFile(QStringLiteral("/etc/debian_version")).trimmed();
    if (!debianVersion.isEmpty() && QString::fromLatin1(debianVersion).startsWith(version + QLatin1Char('.')))
        version = QString::fromLatin1(debianVersion);
    parseVersionTriple(version, major, minor, patch);
}

void SystemQueries::parseVersionTriple(const QString &version, int *major, int *minor, int *patch)
{
    int parts[3] = {0, 0, 0};
    const QStringList fields = version.trimmed().split(QLatin1Char('.'));
    for (int index = 0; index < 3 && index < fields.size(); ++index) {
        bool ok = false;
        const int number = fields.at(index).toInt(&ok);
        if (!ok || number < 0)
            break;
        parts[index] = number;
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (patch)
        *patch = parts[2];
}

bool SystemQueries::systemDarkStyle()
{
    return isDarkStyle(desktopSetting(QStringLiteral("color-scheme")), desktopSetting(QStringLiteral("gtk-theme")));
}

bool SystemQueries::isDarkStyle(const QString &colorScheme, const QString &themeName)
{
    if (withoutQuotes(colorScheme).compare(QLatin1String("prefer-dark"), Qt::CaseInsensitive) == 0)
        return true;
    const QString theme = withoutQuotes(themeName);
    return theme.compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0
           || theme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive);
}

QString SystemQueries::displayLongVersionString()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral(VELLUMAR_VERSION);
    return QStringLiteral("v") + version;
}

void SystemQueries::displayOutput(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        debugLog(line);
}

void SystemQueries::logBinary(qsizetype size, const unsigned char *bytes)
{
    if (size < 0 || (size > 0 && !bytes))
        size = 0;
    // Room for what is written, not two characters a byte: an index from 100
    // takes four, every other entry three.
    QString indexLine;
    QString hexLine;
    QString characterLine;
    indexLine.reserve(size * 4);
    hexLine.reserve(size * 3);
    characterLine.reserve(size * 3);
    static const char hexDigits[] = "0123456789ABCDEF";
    for (qsizetype index = 0; index < size; ++index) {
        const unsigned char byte = bytes[index];
        indexLine += QStringLiteral("%1 ").arg(index, 2, 10, QLatin1Char('0'));
        hexLine += QLatin1Char(hexDigits[byte >> 4]);
        hexLine += QLatin1Char(hexDigits[byte & 0x0F]);
        hexLine += QLatin1Char(' ');
        const bool printable = byte >= 0x20 && byte < 0x7F;
        characterLine += printable ? QLatin1Char(static_cast<char>(byte)) : QLatin1Char('.');
        characterLine += QLatin1String("  ");
    }
    const QString sizeText = QStringLiteral("%1").arg(size, 3, 10, QLatin1Char('0'));
    for (const QString *line : {&indexLine, &hexLine, &characterLine})
        debugLog(QStringLiteral("logBinary: size: %1 message: [%2]").arg(sizeText, *line));
    debugLog(QStringLiteral("---------------------------------------------"));
}

void SystemQueries::logBinary(const QByteArray &bytes)
{
    logBinary(bytes.size(), reinterpret_cast<const unsigned char *>(bytes.constData()));
}
