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
#include <algorithm>
#include <array>

// A missing QSO or an invalid start time answers false. Both sides are compared in local time, so
// at UTC+1 a QSO started on 31 December at 23:30 UTC belongs to the new year.
bool AppController::qsoIsThisYear(const QSOObject *qso) const
{
    if (!qso || !qso->qso_start().isValid())
        return false;
    return qso->qso_start().toLocalTime().date().year() == Clock::nowUtc().toLocalTime().date().year();
}

// Answers from NullClusterControl when there is no cluster controller, so callers need no check of
// their own.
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
    // The leading :: selects the free function from the band code; without it this method would
    // call itself without end.
    return ::frequencyToBand(megahertz);
}

// Builds the title from its arguments alone. A logged-in "n0call" with callbooks "A" and "B" gives
// "Vellumar:N0CALL:A, B"; no login, "None" and an empty secondary give "Vellumar:No DXCluster:No
// Call Book". An empty primary adds nothing, unlike "None".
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
    // Widgets may be touched only on the main thread, so the work is queued there. The controller
    // may be gone by the time it runs; the QPointer is then null and the block returns.
    DispatchQueue::main()->async([guard = QPointer<AppController>(this)] {
        if (!guard)
            return;
        const ControllerSet &k = guard->m_runtime->controllers;
        // A title update also refreshes the watched calls, so every caller of this method triggers
        // both.
        orNull<NullWatchedCallsControl>(k.watchedCalls).refreshWatchedCalls();
        // Without a callbook controller no callbook is chosen.
        const LookupControl &lookup = orNull<NullLookupControl>(k.lookup);
        const QString primary = lookup.primaryLookupServiceName();
        const QString secondary = lookup.secondaryLookupServiceName();
        const QString call = orNull<NullClusterControl>(k.cluster).telnetCallSign();
        guard->mainWindow()->setWindowTitle(mainWindowTitle(call, guard->loggedInToCluster(), primary, secondary));
    });
}

// Long loops poll this and stop when it answers true. The shut-down test comes first so that
// quitting ends the loop without reaching the alert below.
bool AppController::checkForCancelAlert(const QString &message)
{
    // Quitting stops every job as Escape would, without an alert nobody will see.
    if (shuttingDown())
        return true;
    // Without a watcher no key press can be seen, so the job simply goes on.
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

// Resolves the family first, then applies size, slant, weight, the bold trait and width in that
// order. The size is in points and must be above zero, as Qt requires.
QFont AppController::myFontFamily(const QString &family, quint32 traits, int weight, double size)
{
    // Helvetica is seldom installed on Linux; Liberation Sans has its metrics.
    QString name = family;
    if (name == QLatin1String("Helvetica") && !QFontDatabase::hasFamily(name))
        name = QStringLiteral("Liberation Sans");
    // When the family is still not installed, the general system font is returned with only the
    // size applied; traits and weight are not used on this path.
    if (!QFontDatabase::hasFamily(name)) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPointSizeF(size);
        return system;
    }
    QFont font(name);
    font.setPointSizeF(size);
    // The trait mask's bold, italic and condensed bits; the weight on its
    // 0-15 scale, 5 being regular and 9 bold.
    constexpr quint32 italicTrait = 0x00000001;
    constexpr quint32 boldTrait = 0x00000002;
    constexpr quint32 condensedTrait = 0x00000040;
    // Indexed by the 0-15 weight: 5 gives 400 (normal) and 9 gives 700 (bold). The table needs all
    // 16 entries because the clamp below lets through 0 to 15.
    static constexpr std::array<int, 16> qtWeights{100, 100, 200, 300, 400, 400, 500, 600,
                                                   600, 700, 800, 800, 900, 900, 900, 900};
    font.setItalic(traits & italicTrait);
    // Out-of-range weights are pulled in, so 20 reads entry 15 (900) and -3 reads entry 0 (100).
    // This must precede the bold step, which compares with the weight set here: bold with weight 5
    // rises from 400 to 700, weight 3 from 300 to 600, and weight 12 stays at 900.
    font.setWeight(QFont::Weight(qtWeights[size_t(std::clamp(weight, 0, 15))]));
    // Bold makes the face at least bold; a light bold stays a little lighter.
    if (traits & boldTrait)
        font.setWeight(std::max(font.weight(), weight >= 5 ? QFont::Bold : QFont::DemiBold));
    if (traits & condensedTrait)
        font.setStretch(QFont::Condensed);
    return font;
}

// No traits and weight 5, which the table turns into a regular 400 face.
QFont AppController::myHelvetica(int size)
{
    return myFontFamily(QStringLiteral("Helvetica Neue"), 0, 5, size);
}

QFont AppController::myCourier(int size)
{
    return myFontFamily(QStringLiteral("Courier"), 0, 5, size);
}
