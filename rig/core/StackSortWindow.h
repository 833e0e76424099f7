#pragma once

#include <QWidget>

class QPushButton;
class QTableView;
class StackSortController;

// The stack editor's window: the entry table (drag rows to reorder, edit a
// cell, double-click to tune), and Delete, Cancel and OK. Made and driven by
// its controller.
class StackSortWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StackSortWindow(StackSortController &controller, QWidget *parent = nullptr);

    void applyAppearance(bool dark, const QString &deleteImageName);
    void bringToFront();

    QTableView *sourceTableView() const { return m_table; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

private:
    void connectController();

    StackSortController &m_controller;
    QTableView *m_table = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
