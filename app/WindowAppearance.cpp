/*
 * Turns the title chosen in the appearance pop-up into a light or dark state and passes it on
 * through the service callbacks. The start, a pick by the user and a change of the desktop's
 * scheme all end in darkWindowsChanged. Colour edits take a separate path, from the colorsChanged
 * signal to one redraw. The views, preferences, pop-up and setAppearanceState must be supplied;
 * the other callbacks may be empty.
 */
#include "app/WindowAppearance.h"

#include "app/PreferencesController.h"
#include "app/ViewSettings.h"
#include "platform/DebugLog.h"

#include <QComboBox>

WindowAppearance::WindowAppearance(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(m_services.darkWindowsPopup, &QComboBox::activated, this, &WindowAppearance::darkWindowsChanged);
    connect(m_services.preferences, &PreferencesController::colorsChanged, this, [this](bool tableColors) {
        if (m_services.colorsLoaded)
            m_services.colorsLoaded();
        const std::function<void()> &redraw = tableColors ? m_services.redrawTables : m_services.redrawMaps;
        if (redraw)
            redraw();
    });
}

bool WindowAppearance::darkForChoice(const QString &choice, bool systemDark)
{
    if (choice.compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0)
        return true;
    if (choice.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return systemDark;
    return false;
}

void WindowAppearance::setUpAppearance()
{
    debugLog(QStringLiteral("setUpAppearance"));
    const ViewSettings &views = *m_services.views;
    QString choice = views.darkWindowsChoice.value();
    // The default "Light" would hide the older switch, hence the test for a stored choice: a
    // stored "Light" wins over the switch.
    if (!views.darkWindowsChoice.isStored() && views.darkWindows.value())
        choice = QStringLiteral("Dark");
    QComboBox *popup = m_services.darkWindowsPopup;
    // MatchFixedString ignores case, so a stored "dark" finds "Dark".
    int index = popup->findText(choice, Qt::MatchFixedString);
    if (index < 0) {
        debugLog(QStringLiteral("setUpAppearance:unknown appearance [%1]; the windows are light").arg(choice));
        index = popup->findText(QStringLiteral("Light"));
    }
    popup->setCurrentIndex(index);
    // Called by hand because activated fires only for the user's picks, not for setCurrentIndex.
    darkWindowsChanged();
}

void WindowAppearance::darkWindowsChanged()
{
    m_choice = m_services.darkWindowsPopup->currentText();
    ViewSettings &views = *m_services.views;
    views.darkWindowsChoice.set(m_choice);
    const bool systemDark = m_services.systemDarkStyle && m_services.systemDarkStyle();
    const bool dark = darkForChoice(m_choice, systemDark);
    m_services.setAppearanceState(m_choice, dark);
    // The older switch follows, so whoever still reads it sees the windows.
    views.darkWindows.set(dark);
    // The colours are loaded before the callbacks, so windows that repaint already get the new
    // set.
    m_services.preferences->loadTableColorWellPrefs(dark);
    if (m_services.colorsLoaded)
        m_services.colorsLoaded();
    if (m_services.appearanceChanged)
        m_services.appearanceChanged(dark);
}

void WindowAppearance::interfaceModeChanged()
{
    // Before setUpAppearance the choice is empty, so an early change of scheme is ignored too.
    if (m_choice.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        return;
    const bool systemDark = m_services.systemDarkStyle && m_services.systemDarkStyle();
    debugLog(QStringLiteral("interfaceModeChanged:systemAppearnce:Dark:[%1]")
                 .arg(systemDark ? QStringLiteral("YES") : QStringLiteral("NO")));
    darkWindowsChanged();
}
