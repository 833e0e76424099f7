#pragma once

#include "log/store/LogBusyToken.h"
#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class RecordCompletionHost;
class AdifJobHost;
class AdifSettings;
class QFile;
class QSODataSource;

// Writes contacts of the open log to an ADIF file: the export command's
// (the selected contacts, or all the log table shows) and the scripted one
// (a date range of the shown contacts, optionally stamped as sent).
//
// An export is one job on the log's export queue with its own output file,
// which it closes itself; it holds the log's busy mark while it walks its
// list (a snapshot taken when the export was asked for) and while it saves
// the stamped contacts. A file that cannot be opened or written is named to
// the user with the reason; the count shown is of records really written.
//
// Create and destroy it on the main thread.
class AdifExport
{
public:
    // The export panel's check boxes, kept in the ADIF settings.
    struct Options
    {
        bool addresses = false;
        bool skipIgnore = false;

        static Options fromSettings(const AdifSettings &settings);
        void save(AdifSettings &settings) const;
    };

    // The scripting command's one text parameter: "path", "path,stamp",
    // "path,start,end" or "path,start,end,stamp"; dates "yyyy-MM-dd HH:mm:ss"
    // UTC, the stamp on when its field contains "1", a leading "~" of the path
    // expanded. None for an empty text or more than four fields.
    struct ScriptParameter
    {
        QString path;
        QDateTime startDate;
        QDateTime endDate;
        bool stampQSLSent = false;

        static std::optional<ScriptParameter> parse(const QString &text);
    };

    struct Outcome
    {
        bool ran = false;
        int exportedCount = 0;
        bool writeFailed = false;
        bool cancelled = false;
        bool stoppedByQuit = false; // the program ended mid-way: no file, no stamps kept
    };

    // The settings keep the panel's choices of each export; they must
    // outlive the export.
    AdifExport(QSODataSource &dataSource, RecordCompletionHost &adifHost, AdifJobHost &host, AdifSettings &settings);
    ~AdifExport();
    AdifExport(const AdifExport &) = delete;
    AdifExport &operator=(const AdifExport &) = delete;

    AdifSettings &settings() const { return m_settings; }

    // The export panel's completion (main thread): saves the options, opens
    // the file and exports the contacts on the export queue. False, after
    // telling the user why, when the path cannot be written.
    bool exportAdifFile(const QString &path, const Options &options, const QSOList &qsos);
    // The scripted export (main thread): with both dates the shown contacts
    // whose start (else end) lies in [start, end) are selected and exported;
    // without, the selected ones. A target that is no file to write (a
    // device, a pipe, a folder, the open log file) is refused at once: false,
    // with the reason in *refusal when given.
    bool exportADIFTo(const QString &path, const QDateTime &startDate, const QDateTime &endDate, bool stampQSLSent,
                      QString *refusal = nullptr);

    // The export job, on the thread that calls it; takes the file.
    Outcome exportAdifThread(std::unique_ptr<QFile> file, const QSOList &qsos, bool addresses, bool skipIgnore,
                             bool stampQSLSent);

    // The path refused as an export target, with the reason; "" when usable.
    QString refusedTarget(const QString &path) const;

private:
    std::unique_ptr<QFile> openTarget(const QString &path, QString *error) const;
    void queueExport(std::unique_ptr<QFile> file, const QSOList &qsos, bool addresses, bool skipIgnore,
                     bool stampQSLSent);
    void finishOnMainQueue(const Outcome &outcome, const QString &path, const QString &writeError);
    void notify(const QString &title, const QString &text) const;
    void onMainQueue(std::function<void()> job) const;

    QSODataSource &m_dataSource;
    RecordCompletionHost &m_adifHost;
    AdifJobHost &m_host;
    AdifSettings &m_settings;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
