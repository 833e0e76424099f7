#pragma once

#include "log/store/QslStamping.h"
#include "core/UserAlert.h"
#include "records/QSOList.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class LogTablePanel;
class QSL_WindowController;
class QSODataSource;

// The log window's actions on its selected rows that are not file jobs:
// stamping the contacts as QSL card sent or received, the call's earlier
// contacts, its note file and its card picture; and the question before a
// deletion. Each action that needs the log asks dbAvailableWithAlert first
// (the log store tells the user when it is closed or busy); the single-row
// actions act on the row selected last and stop when none is. Main thread.
class LogRowActions
{
public:
    // What the actions need of the rest of the program; one not given does nothing.
    struct Services
    {
        std::function<void()> beep;
        std::function<void()> playDingSound;
        // The delegate's showPreviousContacts (call category 1, exact).
        std::function<void(const QString &call)> showPreviousContacts;
        // The delegate's openNoteForCallSign.
        std::function<void(const QString &call, const QString &note)> openNoteForCallSign;
        std::function<QImage(const QSOObject &qso)> fullImageForQSO;
        // Keeps an opened picture window alive (the delegate's picWindows).
        std::function<void(std::unique_ptr<QSL_WindowController> window)> keepPictureWindow;
        // The main window's status line: why a command did nothing.
        std::function<void(const QString &text)> showStatus;
    };

    LogRowActions(QSODataSource &log, LogTablePanel &table, Services services);
    ~LogRowActions();

    // The question before deleting count contacts (buttons OK and Cancel):
    // deletions of more than maxUndoableQSOs cannot be undone.
    static constexpr int maxUndoableQSOs = 10;
    static UserAlert deleteConfirmationAlert(qsizetype count);

    // The initial text of a call's note, made from one contact.
    static QString noteText(const QSOObject &qso);

    // Stamp the selection with "CardC:" and today's UTC date, as sent (kind
    // 4) or received (kind 5).
    void tagSendQSL();
    void tagReceiveQSL();
    // Any stamp, for the delegate's forwarder (the QSL card window, labels).
    void tagQSLSentReceived(int kind, const QString &stamp);
    void callHistory();
    void openNoteFile();
    void showQSLWindow();
    // The card picture of the contact in a window of its own; false (no
    // window) when it has none.
    bool showQSLImage(const QSORecord &qso);

    QslStamping &stamping() const { return *m_stamping; }

private:
    // The contact of the row selected last, after the log test; none when
    // the log is not available or no row is selected.
    QSORecord actionRecord(bool alertUnavailable);
    void tagWithCard(int kind);
    // A command that found no row selected says so rather than doing nothing.
    void refuseWithoutSelection(const QString &command);

    QSODataSource &m_log;
    LogTablePanel &m_table;
    Services m_services;
    std::unique_ptr<QslStamping> m_stamping;
};
