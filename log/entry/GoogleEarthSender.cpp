/*
 * Writes a looked-up station as a KML file and asks the desktop to open it. send() checks the
 * position, has writePlacemark() make the file, then asks for a handler before opening it.
 * Failures end in the debug log and the status line; m_noHandlerTold carries over from one call to
 * the next.
 */
#include "log/entry/GoogleEarthSender.h"

#include "core/CacheFiles.h"
#include "core/TextFileWriting.h"
#include "log/entry/GoogleEarthPlacemark.h"
#include "platform/DebugLog.h"
#include "platform/desktop/DesktopTypeHandlers.h"
#include "platform/desktop/OpenFileWithApp.h"
#include "records/DXSpotObject.h"

#include <QDir>

GoogleEarthSender::GoogleEarthSender(Services services)
    : m_services(std::move(services))
{
    // Only the two desktop functions get defaults, so send() calls them untested; showStatus and
    // beep may stay empty and are tested before each call.
    if (!m_services.handlersForType)
        m_services.handlersForType = desktopHandlersForType;
    if (!m_services.openFile)
        m_services.openFile = [](const QString &path) { return openFileWithApp(path, QString(), true); };
}

QString GoogleEarthSender::noHandlerMessage(const QString &path)
{
    // The status line is one line: the home folder is shortened to "~".
    QString shown = QDir::toNativeSeparators(path);
    const QString home = QDir::homePath();
    // The slash belongs to the test: with home /home/op, /home/op/c/a.kml becomes ~/c/a.kml, while
    // /home/op2/a.kml stays whole.
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    return QStringLiteral("No program opens KML files (install Google Earth Pro): placemark kept in %1").arg(shown);
}

QString GoogleEarthSender::send(const DXSpotObject &spot)
{
    // Both must be zero; a station on the equator or the prime meridian is still sent.
    if (spot.latitude == 0 && spot.longitude == 0) {
        if (m_services.beep)
            m_services.beep();
        return QString();
    }
    const QString path = writePlacemark(spot);
    if (path.isEmpty())
        return QString();
    // The desktop's opener starts even when nothing can show the file, so
    // whether anything can is asked first.
    if (m_services.handlersForType(QString::fromLatin1(kmlMimeType)).isEmpty() || !m_services.openFile(path)) {
        // The path is returned all the same, because the file was written.
        tellNoHandler(path);
        return path;
    }
    m_noHandlerTold = false;
    return path;
}

QString GoogleEarthSender::writePlacemark(const DXSpotObject &spot)
{
    const QString call = spot.combinedCallsign.trimmed();
    if (call.isEmpty() || m_services.folder.isEmpty())
        return QString();
    GoogleEarthPlacemark placemark;
    placemark.call = call;
    placemark.description = spot.dxcc_country;
    placemark.latitude = spot.latitude;
    placemark.longitude = spot.longitude;

    const QString path = QDir(m_services.folder).filePath(CacheFiles::cacheFileName(call) + QStringLiteral(".kml"));
    // mkpath() gives no reason, so this text stands when it fails; the write is then not tried.
    QString error = QStringLiteral("the folder cannot be made");
    if (!QDir().mkpath(m_services.folder)
        || !TextFileWriting::writeUTF8ToFile(QString::fromUtf8(placemark.toKml()), path, &error)) {
        debugLog(QStringLiteral("googleEarth: could not write %1: %2").arg(path, error));
        if (m_services.showStatus)
            m_services.showStatus(QStringLiteral("Google Earth: could not write %1 (%2)").arg(path, error));
        return QString();
    }
    return path;
}

void GoogleEarthSender::tellNoHandler(const QString &path)
{
    debugLog(QStringLiteral("googleEarth: no program opened %1").arg(path));
    // Each failure is logged, but only the first since the last success reaches the status line.
    if (m_noHandlerTold)
        return;
    m_noHandlerTold = true;
    if (m_services.showStatus)
        m_services.showStatus(noHandlerMessage(path));
}
