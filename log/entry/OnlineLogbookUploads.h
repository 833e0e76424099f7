#pragma once

#include "records/QSOList.h"

// The real-time uploads of one logged contact to the online logbooks, and the
// sharing of it. Each check answers whether that service's settings are
// complete, telling the operator what is missing when qsoCount is below 2;
// each post returns at once and does its network work on the service's own
// serial queue, reporting its outcome itself. Called on the main thread.
class OnlineLogbookUploads
{
public:
    virtual ~OnlineLogbookUploads() = default;

    virtual bool clubLogPrefsHaveBeenSet(int qsoCount) = 0;
    virtual bool eQSLPrefsHaveBeenSet(int qsoCount) = 0;
    virtual bool qrzPrefsHaveBeenSet(int qsoCount) = 0;
    virtual bool lotwPrefsHaveBeenSet(int qsoCount) = 0;
    virtual bool HRDLOGPrefsHaveBeenSet(int qsoCount) = 0;

    virtual void postOneQSOToClubLog(const QSORecord &qso, bool updating, bool notification, int qsosInBatch) = 0;
    virtual void postNewQSOToeQSLRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch) = 0;
    virtual void postToQrzRealTime(const QSORecord &qso, bool update, bool notification, int qsosInBatch) = 0;
    virtual void postNewQSOToLoTWRealTime(const QSORecord &qso, bool notification, int qsosInBatch) = 0;
    // Command 0 is the plain upload.
    virtual void postToHRDLOG(const QSORecord &qso, int command, bool notification, int qsosInBatch) = 0;

    virtual void shareQSO(const QSORecord &qso) = 0;
};
