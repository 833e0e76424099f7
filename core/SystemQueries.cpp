/*
 * Answers questions about the running system from the process table, a release file and the
 * gsettings program, runs script hooks, and writes dumps to the debug log. appIsRunning walks the
 * numbered folders of the process table and lets processGoesBy judge each. systemDarkStyle and
 * getOSVersion only gather raw text and leave the decision to isDarkStyle and parseVersionTriple,
 * which depend on their arguments alone. Failures come back as ordinary values: false, zeros, an
 * empty text or, from runScript, a message.
 */
#include "core/SystemQueries.h"

#include "core/ProcessRunner.h"
#include "platform/DebugLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

constexpr qint64 maxProcFileBytes = 4096;
// Applies to each query; systemDarkStyle makes two in a row, so its caller can wait about twice
// this long.
constexpr double desktopQueryTimeLimitSeconds = 2.0;

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxProcFileBytes);
}

// Reads at most the buffer's size of a small file of the process table into
// buffer and answers how many bytes came; 0 when it cannot be read. Straight
// system calls into a buffer on the stack: the heart beat looks at every
// process every few seconds, and a file object with a heap buffer for each
// of them cost more than all of the beat's other duties.
template<std::size_t Size>
std::size_t readProcFile(const QByteArray &path, std::array<char, Size> &buffer)
{
    // Close-on-exec keeps the descriptor from leaking into a program that another thread starts
    // meanwhile.
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    std::size_t filled = 0;
    // A read may deliver less than was asked for, so it repeats until end of file, an error or a
    // full buffer; whatever lies beyond the buffer is dropped.
    while (filled < buffer.size()) {
        const ssize_t got = ::read(descriptor, buffer.data() + filled, buffer.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += std::size_t(got);
    }
    ::close(descriptor);
    return filled;
}

// Whether the process goes by name: the kernel's name for it (at most 15
// characters) or the file name of its argv[0].
bool processGoesBy(const QByteArray &processFolder, const QByteArray &name)
{
    std::array<char, 64> comm{};
    std::string_view kernelName(comm.data(), readProcFile(processFolder + "/comm", comm));
    // The kernel ends comm with a newline, which would defeat the exact comparison below.
    while (!kernelName.empty() && std::isspace(static_cast<unsigned char>(kernelName.back())))
        kernelName.remove_suffix(1);
    while (!kernelName.empty() && std::isspace(static_cast<unsigned char>(kernelName.front())))
        kernelName.remove_prefix(1);
    const std::string_view wanted(name.constData(), std::size_t(name.size()));
    if (!kernelName.empty() && kernelName == wanted)
        return true;
    // Needed for names longer than the kernel keeps: gnome-terminal-server appears in comm as
    // "gnome-terminal-", but its argv[0] still ends in the full name.
    std::array<char, maxProcFileBytes> commandLine{};
    std::string_view firstArgument(commandLine.data(), readProcFile(processFolder + "/cmdline", commandLine));
    // Arguments are separated by NUL bytes. Without one, find gives npos and the whole text is
    // kept.
    firstArgument = firstArgument.substr(0, firstArgument.find('\0'));
    const std::size_t slash = firstArgument.rfind('/');
    const std::string_view fileName = slash == std::string_view::npos ? firstArgument : firstArgument.substr(slash + 1);
    // Kernel threads have an empty command line, so they can match by comm only.
    return !fileName.empty() && fileName == wanted;
}

// A missing gsettings, a timeout and an unknown key all give the empty text, which isDarkStyle
// takes as not dark.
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
    // gsettings prints strings in single quotes. The size test keeps a lone quote from counting as
    // both the opening and the closing one.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// Output and failure messages share the return value, so a caller can tell them apart only by the
// wording. The exit code is not examined: a script that ran and ended with an error still has its
// output returned. On a timeout, output gathered so far is left out.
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
    // The path takes the file system's encoding and the name UTF-8, because processGoesBy compares
    // raw bytes.
    const QByteArray root = QFile::encodeName(procRoot);
    const QByteArray wanted = name.toUtf8();
    DIR *table = ::opendir(root.constData());
    if (!table)
        return false;
    bool running = false;
    while (const dirent *entry = ::readdir(table)) {
        const std::string_view entryName(entry->d_name);
        const bool isProcess = !entryName.empty()
            && std::all_of(entryName.begin(), entryName.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Some file systems do not report an entry's type, so DT_UNKNOWN must pass too. A process
        // that has ended since the listing simply fails to match, as its files no longer open.
        if (!isProcess || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        if (processGoesBy(root + '/' + entry->d_name, wanted)) {
            running = true;
            break;
        }
    }
    ::closedir(table);
    if (running && verbose) {
        // Linux programs carry no version record the way application
        // bundles do, so the version is reported as missing.
        debugLog(QStringLiteral("appIsRunning:%1 Version %2 is running").arg(name, QStringLiteral("(null)")));
    }
    return running;
}

void SystemQueries::getOSVersion(int *major, int *minor, int *patch)
{
    QString version = QSysInfo::productVersion();
    // Debian names only its major release in os-release; the point release is here.
    const QByteArray debianVersion = readSmallFile(QStringLiteral("/etc/debian_version")).trimmed();
    // The dot makes sure the file refines the same major release: "12" becomes "12.5", while a
    // text such as "bookworm/sid" leaves the version as it was.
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
        // Stops at the first field that is not a plain number and keeps those before it: "12.5rc1"
        // gives 12, 0, 0. Fields after the third are ignored.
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
    // Both settings are fetched before either is judged, so two processes run even when the first
    // would decide.
    return isDarkStyle(desktopSetting(QStringLiteral("color-scheme")), desktopSetting(QStringLiteral("gtk-theme")));
}

bool SystemQueries::isDarkStyle(const QString &colorScheme, const QString &themeName)
{
    if (withoutQuotes(colorScheme).compare(QLatin1String("prefer-dark"), Qt::CaseInsensitive) == 0)
        return true;
    const QString theme = withoutQuotes(themeName);
    // The hyphen is required: "Adwaita-dark" counts, "Darkula" does not. A dark theme decides even
    // when the colour scheme asks for something else.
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
    // Empty pieces are kept, so "a\nb\n" makes three log entries, the last one empty.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        debugLog(line);
}

void SystemQueries::logBinary(qsizetype size, const unsigned char *bytes)
{
    // A negative size or a null pointer is logged as an empty buffer rather than read.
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
        // Entries are three columns wide to stand above the hex and character columns; from index
        // 100 on they take four and the index line drifts to the right.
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
    // The bytes must be unsigned: a negative char shifted right by four would index outside
    // hexDigits.
    logBinary(bytes.size(), reinterpret_cast<const unsigned char *>(bytes.constData()));
}
