#pragma once

#include "log/entry/EntryField.h"

#include <QWidget>
#include <array>

class EntryPanelSettings;
class LookupController;
class QCheckBox;
class QColor;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The entry panel on screen: the tab view dxContestTabView with the DX tab
// (index 0) and the contest tab, one line edit per field, the contest check
// boxes and the log buttons. It shows the controller's texts and hands the
// operator's edits and clicks to it; it holds no logic of its own.
class EntryPanelView : public QWidget
{
    Q_OBJECT

public:
    EntryPanelView(LookupController *controller, EntryPanelSettings *settings, QWidget *parent = nullptr);

    QTabWidget *dxContestTabView() const { return m_tabs; }
    QLineEdit *lineEdit(EntryField field) const { return m_edits[size_t(field)]; }
    QPushButton *logButton() const { return m_logButton; }
    QPushButton *logAndClearButton() const { return m_logAndClearButton; }
    // The station picture's first well, its caption and indicator, beside the tabs.
    void setPictureWell(QWidget *panel);
    // The band plan's pop-up, table and buttons, below the tabs.
    void setBandPlanPanel(QWidget *panel);

private:
    QWidget *buildDXTab();
    QWidget *buildContestTab();
    QWidget *buildFieldGrid(std::initializer_list<std::pair<EntryField, const char *>> fields, int columns);
    QLineEdit *makeEdit(EntryField field);
    QCheckBox *makeCheckBox(const QString &title, int which);
    void focusCallSign(int tab);
    void colourLinkFields(const QColor &colour);

    LookupController *m_controller;
    EntryPanelSettings *m_settings;
    QTabWidget *m_tabs;
    QHBoxLayout *m_topRow = nullptr;
    QVBoxLayout *m_bottom = nullptr;
    std::array<QLineEdit *, entryFieldCount> m_edits{};
    QPushButton *m_logButton = nullptr;
    QPushButton *m_logAndClearButton = nullptr;
};
