#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;
class QTableView;
class RadioSetTableModel;

// The radio-set table's window: the table, sortable by any column, with the
// custom name editable in place, a double click to switch sets, and the
// button that clears the selected set after asking.
class RadioSetTableWindow : public QWidget
{
    Q_OBJECT

public:
    explicit RadioSetTableWindow(RadioSetTableModel *model, QWidget *parent = nullptr);

    QTableView *tableView() const { return m_table; }
    QPushButton *removeRadioSettingButton() const { return m_remove; }
    RadioSetTableModel &model() const { return *m_model; }
    int selectedRow() const;

    // The alerts; tests answer them without a screen. confirm: the warning
    // with "OK" and "Cancel", true for "OK"; otherwise one "OK".
    using Alert = std::function<bool(const QString &message, const QString &text, bool confirm)>;
    void setAlert(Alert alert) { m_alert = std::move(alert); }
    void showActiveSettingAlert();
    bool confirmClear();
    // The titles of a pop-up's items; none for no pop-up.
    static QStringList itemTitles(const QComboBox *popup);
    // Lays the window out again: one point larger, then back.
    void forceLayout();

signals:
    void rowDoubleClicked(int row);
    void removeClicked(int row);

private:
    void selectionChanged();
    bool showAlert(const QString &message, const QString &text, bool confirm);

    RadioSetTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_remove;
    Alert m_alert;
};
