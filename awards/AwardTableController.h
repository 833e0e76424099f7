#pragma once

#include "awards/AwardGains.h"
#include "awards/AwardSearch.h"
#include "awards/AwardSource.h"
#include "records/QSOList.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AwardTableModel;
class AwardsHost;
class ListLoadGate;
struct AwardColumn;

// The part every award table shares: the counting pass and its guards, the
// search fields, the gains check, row colours, sorting hand-over, the
// select-in-log action and the option check boxes. An award supplies its
// columns, its rows and the count itself. The table's window is made by
// the panel over this controller; nothing here touches a widget.
class AwardTableController : public QObject, public AwardSource
{
    Q_OBJECT
public:
    // What an award is called in the log, and what it says when it refuses.
    struct Names
    {
        QString className;   // "AwardsDXCCDataSource"
        QString passName;    // "fillInDXCCStats"
        QString busyRefusal; // "already running" or "dxcc Busy"
        int awardIndex = 0;  // its place in the awards tab
    };
    // An option check box: its preference key, title and the log line when
    // it is changed during a pass.
    struct Option
    {
        QString name;
        QString key;
        QString title;
        QString busyLine;
        // Its state before the operator first sets it.
        bool defaultValue = false;
    };

    AwardTableController(AwardsHost &host, Names names, AwardWords words, QObject *parent = nullptr);
    ~AwardTableController() override;

    AwardsHost &host() const { return m_host; }
    const Names &names() const { return m_names; }
    AwardTableModel &model() const { return *m_model; }

    bool idle() const override { return m_idle.load(); }
    void setIdle(bool idle) { m_idle.store(idle); }
    // Claims the pass for the caller: false when another pass or load has it.
    bool claimIdle();

    void fillInStats() override { fillInAwardStats(nullptr); }
    // A colour changed: the table draws again; main thread.
    void reloadData() override;
    // One counting pass on the calling thread; sender is the control that
    // asked for it (a search field gets the focus back), or null.
    void fillInAwardStats(QObject *sender);

    // Search fields.
    void searchCriteriaChanged(const QString &bandText, const QString &modeText, QObject *sender);
    void setSearchBandCategory(unsigned tag);
    void setSearchModeCategory(unsigned tag);
    AwardSearch search() const;
    QList<std::pair<QString, unsigned>> searchMenuItems(bool bandField) const;

    // Option check boxes: the award's list, their state, and a change.
    virtual QList<Option> options() const { return {}; }
    bool optionValue(const Option &option) const;
    void optionChanged(const Option &option, bool on);

    // Select in log: enabled for a selected row with calls; false (beep)
    // with no row selected.
    bool selectInLogEnabled(int selectedRow) const;
    bool selectInLog(const QList<int> &selectedRows);

    // The table's rows (main thread: the rows the model shows).
    virtual QList<AwardColumn> columns() const = 0;
    virtual int shownRowCount() const = 0;
    virtual void adoptPublishedRows() = 0;
    virtual QString objectValue(const QString &identifier, int row) const = 0;
    virtual QVariant imageValue(const QString &identifier, int row) const;
    virtual QColor textColor(const QString &identifier, int row, bool selected) const;
    virtual void sortDescriptorsDidChange(const QString &identifier, bool ascending) = 0;
    QString totalsText() const { return m_totalsText; }

signals:
    void passBegan();
    void passShown(const QString &totalsText);
    void focusBack(QObject *sender);
    void optionToolTipChanged(const QString &name, const QString &toolTip);

protected:
    struct PassResult
    {
        bool hadQsos = false;
        bool cutShort = false;
        AwardTotals totals;
        QString totalsText;
        QString summaryText;
        // False when the award's own option keeps its gains unreported.
        bool gainsAllowed = true;
    };
    // An award's own refusal (logged by it), checked after the shared ones.
    virtual bool refusePass() const { return false; }
    // Counts the snapshot into fresh rows and publishes them whole.
    virtual std::optional<PassResult> countLog(const std::optional<QSOList> &snapshot, const AwardSearch &search) = 0;
    virtual QSet<QString> callsOfShownRow(int row) const = 0;
    // The key columns take the shared confirmed / unconfirmed colouring.
    virtual QStringList keyColumns() const = 0;
    virtual std::pair<int, int> receivedAndSentOfShownRow(int row) const = 0;
    virtual void applyOption(const Option &option, bool on) = 0;
    // After a pass's results are shown, as a later step of the main queue.
    virtual void afterPassShown() {}
    // Made by the award once its columns are known.
    void createModel();
    // Runs the award's list load on a worker thread. An award that loads so
    // calls endListLoads() first in its destructor: a load running then is
    // waited for, and one not yet begun never runs.
    void loadOnWorker(std::function<void()> load);
    void endListLoads();
    // True when the pass should stop after the contact in hand.
    bool passCutShort() const;
    QColor keyColour(int received, int sent, bool selected) const;
    QColor confirmedColour(bool selected) const;
    QColor unconfirmedColour(bool selected) const;
    void logLine(const QString &what) const;

private:
    void showPass(const PassResult &result, bool gainsAllowed, QObject *sender);

    AwardsHost &m_host;
    Names m_names;
    AwardGains m_gains;
    AwardTableModel *m_model = nullptr;
    std::shared_ptr<ListLoadGate> m_listLoads;
    // Starts busy: a table counts nothing before its list has loaded.
    std::atomic<bool> m_idle{false};
    mutable std::mutex m_searchMutex;
    AwardSearch m_search;
    QString m_totalsText;
};
