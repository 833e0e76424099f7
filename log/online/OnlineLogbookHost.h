#pragma once

#include <QString>
#include <functional>
#include <optional>

class RecordCompletionHost;
class QSOObject;

// The status fields of the online logbooks on the entry panel's page.
enum class OnlineLogbookField {
    qrzUploadErrorTextField,
    qrzErrorTextField,
    clubLogErrorTextField,
    eQSLErrorTextField,
    HRDLOG_ErrorTextField,
    lotwErrorTextField
};

// The radio and the station as the HRDLOG on-air report tells them.
struct OnAirStation
{
    double receiveMegahertz = 0.0; // 0 when no radio is open
    QString mode;
    QString radio; // the active radio driver's name
    double latitude = 0.0;
    double longitude = 0.0;
};

// What the online-logbook clients ask of the program: the switches and key
// fields of the panel as they stand, the controls they write, the sounds,
// notifications and windows, and the confirmation pass. The application
// implements it; tests record it. Called on the main thread, except the busy
// questions the page chain asks, which any thread may ask.
class OnlineLogbookHost
{
public:
    virtual ~OnlineLogbookHost() = default;

    // ---- Settings as the panel's controls hold them ----
    virtual bool soundsOn() const = 0;
    // Unattended logging: upload failures become notifications.
    virtual bool supressUploadAlerts() const = 0;
    // Stamp qsl_sent after a successful QRZ Logbook upload.
    virtual bool qrzUploadComments() const = 0;
    // The current text of the QRZ Logbook key field.
    virtual QString qrzUploadAPIKeyField() const = 0;
    virtual QString stationCallSign() const = 0;
    // Stamp comments and qsl_sent after a successful Club Log upload.
    virtual bool clubLogComments() const = 0;
    virtual bool clubLogMarkQSL() const = 0;
    // The current text of the Club Log e-mail field and password (a secret).
    virtual QString clubLogEmailField() const = 0;
    virtual QString clubLogPasswordField() const = 0;
    // "yyyy-MM-dd"; what the panel shows as the last QRZ Logbook report.
    virtual QString qrzLastReport() const = 0;
    // Shows the text; stored under "lookupservice_qrz_last_report" when store is set.
    virtual void setQrzLastReport(const QString &text, bool store) = 0;
    // Stamp qsl_sent after a successful eQSL upload.
    virtual bool eQSLComments() const = 0;
    // The current text of the eQSL user name, password (a secret) and
    // nickname fields.
    virtual QString eQSLUsernameField() const = 0;
    virtual QString eQSLPasswordField() const = 0;
    virtual QString eQSLNickNameField() const = 0;
    // "yyyyMMddHHmm" in UTC; what the panel shows as the last eQSL report.
    virtual QString eqslLastReport() const = 0;
    // Shows the text; stored under "lookupservice_eqsl_last_report" when store is set.
    virtual void setEqslLastReport(const QString &text, bool store) = 0;
    // Stamp qsl_sent after a successful HRDLOG insert or update.
    virtual bool hrdLogMarkQSL() const = 0;
    // The current HRDLOG upload code (a secret).
    virtual QString hrdLogUploadKeyField() const = 0;
    virtual OnAirStation onAirStation() const = 0;
    // Stamp qsl_sent after a successful single-contact LoTW upload.
    virtual bool lotwComments() const = 0;
    // The LoTW web account (the password a secret), asked for by downloads.
    virtual QString lotwWebUsernameField() const = 0;
    virtual QString lotwWebPasswordField() const = 0;
    // The tqsl certificate password (a secret) and station location.
    virtual QString lotwPasswordField() const = 0;
    virtual QString lotwLocationField() const = 0;
    // The saved tqsl program ("lotw_app_location"); setting it saves it.
    virtual QString lotwAppLocation() const = 0;
    virtual void setLotwAppLocation(const QString &path) = 0;
    // The switches stored under "tqsl_command_line_switches", none when the
    // key is missing.
    virtual std::optional<QString> tqslCommandLineSwitches() const = 0;
    // Asks the operator where tqsl is; empty when cancelled.
    virtual QString chooseTqslProgram() = 0;
    // "yyyy-MM-dd HH:mm:ss" in UTC; what the panel shows as the last LoTW report.
    virtual QString lotwLastReport() const = 0;
    // Shows the text; stored under "lookupservice_lotw_last_report" when store is set.
    virtual void setLotwLastReport(const QString &text, bool store) = 0;

    // ---- Screen ----
    virtual void setServiceStatus(OnlineLogbookField field, const QString &text) = 0;
    virtual void playUploadSound(bool ok) = 0;
    virtual void playDingSound() = 0;
    virtual void showNotification(const QString &title, const QString &text, const QString &imagePath) = 0;
    virtual QString thumbnailImageForQSO(const QSOObject &qso) = 0;
    // Opens the lookup preferences where the service's credentials are
    // entered (tab as the credential checks name it).
    virtual void openLookupPreferences(int tab) = 0;
    // Brings the main window's tab forward (0: the entry panel, where the
    // station call is asked for).
    virtual void selectMainTab(int tab) = 0;
    // A service's HTML answer, shown display-only.
    virtual void showHtmlErrorWindow(const QString &html, const QString &baseUrl, const QString &title) = 0;
    // Before a confirmation download from the menu: the log tab comes
    // forward (unless the log has its own window), any search ends and the
    // selection is cleared.
    virtual void prepareConfirmationDownload() = 0;
    // The option (Alt) key is held down now.
    virtual bool optionKeyDown() const = 0;

    // ---- The log's work ----
    // Hands a confirmation file to the log: false when it was refused. When
    // it was taken, finished is called on the main queue once the pass has
    // ended, with true when it applied the file.
    virtual bool confirmAdif(const QString &path, std::function<void(bool applied)> finished) = 0;
    // Any thread.
    virtual bool confirmWithAdifRunning() const = 0;
    virtual bool bandMapCalculationRunning() const = 0;
    virtual QString adifReportsPath() const = 0;
    // Where a reply that could not be decoded is kept for the operator.
    virtual QString debugPath() const = 0;
    // The entity, band and station services of the ADIF writer and reader.
    virtual RecordCompletionHost *adifHost() = 0;
};
