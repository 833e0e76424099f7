// Small services of the delegate: the main window's title, the Escape check
// of long loops, and fonts.

#include "app/AppController.h"
#include "app/AppRuntime.h"
#include "app/AppSettings.h"

#include "lookup/NullLookupControl.h"
#include "rig/core/NullRigControl.h"
#include "spots/cluster/NullClusterControl.h"
#include "spots/views/NullWatchedCallsControl.h"

#include "app/EscapeKeyWatcher.h"
#include "app/MainWindow.h"
#include "app/PreferencesController.h"
#include "core/Bands.h"
#include "core/UserAlert.h"
#include "records/QSOObject.h"
#include "platform/Clock.h"

#include <QFontDatabase>
#include <QPointer>

bool AppController::qsoIsThisYear(const QSOObject *qso) const
{
    if (!qso || !qso->qso_start().isValid())
        return false;
    return qso->qso_start().toLocalTime().date().year() == Clock::nowUtc().toLocalTime().date().year();
}

bool AppController::loggedInToCluster() const
{
    return orNull<NullClusterControl>(m_runtime->controllers.cluster).loggedIn();
}

void AppController::sendClusterSpot(const QString &line)
{
    orNull<NullClusterControl>(m_runtime->controllers.cluster).sendClusterSpot(line);
}

QString AppController::modeToString(int mode) const
{
    return orNull<NullRigControl>(m_runtime->controllers.rig).modeToString(mode);
}

QString AppController::frequencyToBand(double megahertz) const
{
    return ::frequencyToBand(megahertz);
}

QString AppController::mainWindowTitle(const QString &telnetCallSign, bool loggedIn, const QString &primaryLookup,
                                       const QString &secondaryLookup)
{
    QString title = QStringLiteral("Vellumar");
    if (!telnetCallSign.isEmpty() && loggedIn)
        title += QLatin1Char(':') + telnetCallSign.toUpper();
    else
        title += QStringLiteral(":No DXCluster");
    if (!primaryLookup.isEmpty())
        title += primaryLookup == QLatin1String("None") ? QStringLiteral(":No Call Book") : QLatin1Char(':') + primaryLookup;
    if (!secondaryLookup.isEmpty() && secondaryLookup != QLatin1String("None"))
        title += QStringLiteral(", ") + secondaryLookup;
    return title;
}

void AppController::updateMainWindowTitle()
{
    DispatchQueue::main()->async([guard = QPointer<AppController>(this)] {
        if (!guard)
            return;
        const ControllerSet &k = guard->m_runtime->controllers;
        orNull<NullWatchedCallsControl>(k.watchedCalls).refreshWatchedCalls();
        // Without a callbook controller no callbook is chosen.
        const LookupControl &lookup = orNull<NullLookupControl>(k.lookup);
        const QString primary = lookup.primaryLookupServiceName();
        const QString secondary = lookup.secondaryLookupServiceName();
        const QString call = orNull<NullClusterControl>(k.cluster).telnetCallSign();
        guard->mainWindow()->setWindowTitle(mainWindowTitle(call, guard->loggedInToCluster(), primary, secondary));
    });
}

bool AppController::checkForCancelAlert(const QString &message)
{
    // Quitting stops every job as Escape would, without an alert nobody will see.
    if (shuttingDown())
        return true;
    if (!m_escapeKeyWatcher || !m_escapeKeyWatcher->takeEscapePress())
        return false;
    UserAlert alert;
    alert.message = message.isEmpty() ? QStringLiteral("Operation Cancelled") : message;
    alert.informativeText = QStringLiteral("Operation interrupted by escape key");
    alert.buttons = {QStringLiteral("OK")};
    alert.style = UserAlert::Style::Informational;
    UserAlertPresenter::present(alert);
    return true;
}

void AppController::forgetEarlierEscape()
{
    if (m_escapeKeyWatcher)
        m_escapeKeyWatcher->forgetPress();
}

QFont AppController::myFontFamily(const QString &family, quint32 traits, int weight, double size)
{
    if (!QFontDatabase::hasFamily(family)) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSizeF(size);
        return system;
    }
    QFont font(family);
    font.setPointSizeF(size);
    // The trait mask's bold and italic bits; the weight on its 0-15 scale,
    // 5 being regular and 9 bold.
    constexpr quint32 italicTrait = 0x00000001;
    constexpr quint32 boldTrait = 0x00000002;
    font.setItalic(traits & italicTrait);
    if (traits & boldTrait)
        font.setBold(true);
    else if (weight >= 9)
        font.setWeight(QFont::Bold);
    else if (weight > 0 && weight <= 3)
        font.setWeight(QFont::Light);
    return font;
}

QFont AppController::myHelvetica(int size)
{
    return myFontFamily(QStringLiteral("Helvetica Neue"), 0, 5, size);
}

QFont AppController::myCourier(int size)
{
    return myFontFamily(QStringLiteral("Courier"), 0, 5, size);
}
