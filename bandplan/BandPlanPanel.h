#pragma once

#include <QWidget>

class BandPlanController;
class BandPlanTableModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// The band plan on screen: the plan pop-up, the plan text field, the table of
// segments and the add-sub-band, delete-sub-band and save buttons. Choosing
// "Custom" asks for the plan file here; everything else is the controller's.
class BandPlanPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BandPlanPanel(BandPlanController *plan, QWidget *parent = nullptr);

    QComboBox *planPopup() const { return m_popup; }
    QTableView *table() const { return m_table; }
    QPushButton *addSubBandButton() const { return m_add; }
    QPushButton *deleteSubBandButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

private:
    void showPopup();
    void popupActivated(int index);
    int selectedRow() const;
    void selectionChanged();

    BandPlanController *m_plan;
    BandPlanTableModel *m_model;
    QComboBox *m_popup;
    QLineEdit *m_planText;
    QTableView *m_table;
    QPushButton *m_add;
    QPushButton *m_delete;
    QPushButton *m_save;
};
