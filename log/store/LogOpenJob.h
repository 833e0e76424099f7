#pragma once

#include "records/QSOList.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QSODataSource;
class QSODatabase;

// The open job's work on one file: open or create it, bring it to the
// current version, read every row, fix the records up, index them, and put
// the loaded log in place of the controller's. Runs on the open queue (or the
// main thread for a synchronous open) while the job holds the busy mark.
class LogOpenJob
{
public:
    LogOpenJob(QSODataSource &source, QString path);

    // True when the file is open at the current version and its contacts
    // are the controller's log; false with errorMessage() and the connection
    // closed otherwise.
    bool initializeDatabase();

    std::shared_ptr<QSODatabase> database() const { return m_database; }
    int version() const { return m_version; }
    QString errorMessage() const { return m_errorMessage; }
    // The records the load fixed up, to be written back.
    QSOList fixedUp() const { return m_fixedUp; }
    QDateTime oldestQSOInLog() const { return m_oldest; }

    // Load-time fix-up of one valid record: distance, postal state and the
    // park, WWFF and SIG references written into its comments by older
    // programs. True when anything changed. With postalStates given, a set
    // postal state is counted there instead of logged.
    static bool modifyQSO(QSOObject &qso, const QSODataSource &source, int *postalStates = nullptr);

private:
    bool createTable();
    bool refuseNewerLog(int version);
    bool upgrade();
    bool primaryKey();
    bool failed(const QString &message);
    void showStatusText(const QString &text) const;

    QSODataSource &m_source;
    QString m_path;
    std::shared_ptr<QSODatabase> m_database;
    int m_version = -1;
    QString m_errorMessage;
    QSOList m_fixedUp;
    QDateTime m_oldest;
};
