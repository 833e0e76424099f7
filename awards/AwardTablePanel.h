#pragma once

#include <QWidget>

#include <functional>

class AwardTableController;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The window of one award table: the table, its totals line and progress,
// the band and mode search fields with their search menus, the
// select-in-log button, the award's option check boxes, and a report button
// when the award has a report. Made by its controller's owner; main thread.
class AwardTablePanel : public QWidget
{
    Q_OBJECT
public:
    // The report action gets whether Alt was held at the click.
    using ReportAction = std::function<void(bool alternate)>;

    AwardTablePanel(AwardTableController &controller, ReportAction report = {}, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QLineEdit *bandSearchField() const { return m_bandSearch; }
    QLineEdit *modeSearchField() const { return m_modeSearch; }
    QLabel *totalsField() const { return m_totals; }
    QPushButton *selectInLogButton() const { return m_selectInLog; }
    QPushButton *reportButton() const { return m_report; }
    QCheckBox *optionBox(const QString &name) const;
    // Find: the band search field takes the keyboard focus.
    void findAction();

private:
    void buildSearchField(QLineEdit *field, bool bandField);
    void chooseSearchCategory(QLineEdit *field, bool bandField, unsigned tag, const QString &title);
    void searchChanged(QObject *sender);
    void selectionChanged();
    void selectInLog();

    AwardTableController &m_controller;
    QTableView *m_table = nullptr;
    QLineEdit *m_bandSearch = nullptr;
    QLineEdit *m_modeSearch = nullptr;
    QLabel *m_totals = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_selectInLog = nullptr;
    QPushButton *m_report = nullptr;
};
