#pragma once

#include "log/entry/LookupPageSettings.h"

#include <QString>

class LookupController;

// The web pages around the lookups, opened in the desktop's browser: a
// callbook's page of the active call (or of a given call for the spot
// table's web lookup), the sign-up pages of the callbooks and online
// logbooks, the credits of the weather service in use, QRZCQ's home page and
// the web map at the shown station. Hosts come from LookupPageSettings; only
// web addresses reach the desktop (openableAddress).
//
// A call goes into a page's path only when it holds letters, digits and "/"
// alone; every query value is percent-encoded. Main thread.
class LookupPages
{
public:
    explicit LookupPages(LookupController &controller);

    LookupPageSettings &settings() { return m_settings; }

    // The active call's page; an empty call beeps.
    void lookupWWW_QRZ();
    void lookupWWW_HamCall();
    void lookupWWW_HamQTH();
    void lookupWWW_QRZCQ();
    void lookupWWW_Tarnlic();
    // The call's page on the primary callbook; nothing for an empty call, a
    // beep for a primary callbook without pages.
    void lookupWWW(const QString &call);

    void registerWithHamQTH();
    void registerWithHamCall();
    void registerWithClubLog();
    void registerWitheQSL();
    void registerWitheLoTW();
    void registerWithHRDLOG();
    // The home page of the weather service asked last (lastWeatherService).
    void gotoWeatherServiceCredits();
    void gotoQRZCQ();
    // The shown station's position in the web map's hybrid view; a beep
    // while the position is unknown (0/0).
    void googleMaps();

    // The page forms of the callbooks; HamCall has two.
    enum class CallPage { qrz, hamCall, hamCallPath, hamQTH, qrzCQ, tarnlic };
    // The page's address for a call that may go into a path.
    QString callPageAddress(CallPage page, const QString &call) const;
    // Letters, digits and "/" only, and at least one character.
    static bool pathSafeCall(const QString &call);

private:
    void openActiveCallPage(CallPage page);
    void openCallPage(CallPage page, const QString &call);
    // The host setting as an address without a closing "/"; an empty
    // setting is logged and the built-in host taken.
    QString siteRoot(const Setting<QString> &host) const;
    void open(const QString &address);
    void beep();

    LookupController &m_controller;
    LookupPageSettings m_settings;
};
