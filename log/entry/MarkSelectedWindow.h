#pragma once

#include "log/entry/BulkFieldEdit.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The edit window of the bulk field edit: a check box and a value field per
// contact field, the two repair boxes, the status text and the append,
// overwrite and remove buttons. Main thread.
class MarkSelectedWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MarkSelectedWindow(QWidget *parent = nullptr);

    // What the operator chose, read once when an edit starts.
    BulkEditChoice choice() const;
    void setStatusText(const QString &text);
    void setEditButtonsEnabled(bool enabled);
    void bringToFront();

    QCheckBox *checkBox(BulkEditField field) const { return m_boxes[int(field)]; }
    QLineEdit *valueField(BulkEditField field) const { return m_values[int(field)]; }
    QCheckBox *removeClubLogBox() const { return m_removeClubLog; }
    QCheckBox *addBandBox() const { return m_addBand; }
    QLabel *statusText() const { return m_status; }
    QPushButton *appendButton() const { return m_append; }
    QPushButton *overwriteButton() const { return m_overwrite; }
    QPushButton *removeButton() const { return m_remove; }

signals:
    void editRequested(BulkEditMode mode);

private:
    std::array<QCheckBox *, bulkEditFieldCount> m_boxes{};
    std::array<QLineEdit *, bulkEditFieldCount> m_values{};
    QCheckBox *m_removeClubLog = nullptr;
    QCheckBox *m_addBand = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_append = nullptr;
    QPushButton *m_overwrite = nullptr;
    QPushButton *m_remove = nullptr;
};
