#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class ReportDataSource;

// The report window: the report table, one checkbox per column, the export
// and font buttons, a spinner while exports run and the status line. Made by
// its controller, which keeps the data; the window only shows it.
class ReportWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReportWindow(ReportDataSource &dataSource, QWidget *parent = nullptr);

    void showAndRaise();
    QTableView *reportTableView() const { return m_table; }
    QCheckBox *columnButton(const QString &identifier) const { return m_buttons.value(identifier); }
    QLabel *statusTextField() const { return m_status; }
    QProgressBar *progressIndicator() const { return m_spinner; }
    // The visible columns' identifiers in the table's present order.
    QStringList visibleColumns() const;
    // The export command: Alt held at the click exports comma-separated text.
    void exportReport(Qt::KeyboardModifiers modifiers);
    // The save dialog's answer.
    void exportToPath(const QString &path, bool csv);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeColumnButtons();
    void applyColumnVisibility();
    void applyFont();
    void chooseFont();

    ReportDataSource &m_dataSource;
    QTableView *m_table = nullptr;
    QHash<QString, QCheckBox *> m_buttons;
    QLabel *m_status = nullptr;
    QProgressBar *m_spinner = nullptr;
    QPushButton *m_exportButton = nullptr;
};
