#pragma once

#include "lookup/CallbookAccountHost.h"

class AppController;
class LookupController;

// The callbook accounts that log in, in the running program: their session
// keys are the entry panel's keys of the run (dropped when the operator edits
// the account), and their status shows in the lookup page's fields, found by
// name. Made by AppLookup.
class AppCallbookAccounts : public CallbookAccountHost
{
public:
    AppCallbookAccounts(AppController &app, LookupController &controller);

    QString sessionKey(qint64 service) const override;
    void setSessionKey(qint64 service, const QString &key) override;
    bool includeComments() const override;
    QString agentString() const override;
    void showStatus(StatusField field, const QString &text) override;

private:
    void showSessionKey(StatusField field, const QString &text);

    AppController &m_app;
    LookupController &m_controller;
};
