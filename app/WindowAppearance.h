#pragma once

#include <QObject>
#include <QString>
#include <functional>

class PreferencesController;
class QComboBox;
class ViewSettings;

// The windows' appearance: light, dark, or following the desktop's colour
// scheme, chosen in the preferences window's pop-up; the user colours of
// that appearance, and the redraws that follow a change of colour. Main thread.
class WindowAppearance : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        ViewSettings *views = nullptr;
        PreferencesController *preferences = nullptr;
        // The pop-up of "Light", "Dark" and "System".
        QComboBox *darkWindowsPopup = nullptr;
        // The desktop prefers dark windows now.
        std::function<bool()> systemDarkStyle;
        // The delegate holds the choice and whether windows are dark.
        std::function<void(const QString &choice, bool dark)> setAppearanceState;
        // The user colours as the preferences hold them now reach the delegate.
        std::function<void()> colorsLoaded;
        // The new appearance reaches every window and the controllers with
        // windows of their own.
        std::function<void(bool dark)> appearanceChanged;
        std::function<void()> redrawTables;
        std::function<void()> redrawMaps;
    };

    explicit WindowAppearance(Services services, QObject *parent = nullptr);

    // Dark for "Dark", the desktop's style for "System" (both in any case),
    // light for anything else.
    static bool darkForChoice(const QString &choice, bool systemDark);

    // At start: the pop-up shows the stored choice ("Dark" when only the
    // older dark switch is on; an unknown title shows light), then the
    // appearance changes to it.
    void setUpAppearance();
    void darkWindowsChanged();
    // The desktop's colour scheme changed: followed only with "System" chosen.
    void interfaceModeChanged();
    QString darkWindowsChoice() const { return m_choice; }

private:
    Services m_services;
    QString m_choice;
};
