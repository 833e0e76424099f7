#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class CompletionSettings;

// The call completion list: every call of the super-check-partial file
// MASTER.SCP that begins with what the operator has typed, '*' standing for
// any one character. The table model of its tool window (one column, "call");
// the window tells it whether it is visible and the entry panel hands it the
// typed call at each keystroke. Main thread.
class CallCompletionDataSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // lookupThisCall looks a double-clicked call up on the entry panel.
    CallCompletionDataSource(CompletionSettings &settings, std::function<void(const QString &)> lookupThisCall,
                             QObject *parent = nullptr);

    // What one file holds: its calls in file order and its release line
    // (empty when it has none).
    struct FileContents
    {
        QStringList calls;
        QString release;
    };
    // Reads the text of a MASTER.SCP file; text that is not UTF-8 gives nothing.
    static FileContents parse(const QByteArray &bytes);

    // Reads MASTER.SCP from the data folder when readable, else the shipped
    // copy; with neither, the lists stay empty and the release text as it was.
    void loadCallCompletions(const QString &dataFolder, const QString &shippedFolder);
    void setContents(const FileContents &contents);

    // A call field changed: the search, when the window is visible, the text
    // has two characters or more and the list is switched on.
    void callChanged(const QString &text);
    void setWindowVisible(bool visible) { m_windowVisible = visible; }
    bool windowVisible() const { return m_windowVisible; }

    // The list's check box: stored, and the table shows or hides its rows.
    void scpPrefsChanged(bool on);
    bool lookupOn() const;
    // The floating check box: stored; the window follows (floatingChanged).
    void floatingButtonPressed(bool on);
    bool floating() const;

    void setSelectedRow(int row) { m_selectedRow = row; }
    // The selected call is looked up on the entry panel; no row does nothing.
    void doubleClick();

    const QStringList &call_array() const { return m_callArray; }
    const QStringList &find_call_array() const { return m_findCallArray; }
    bool dataFromFindArray() const { return m_dataFromFindArray; }
    const QString &callText() const { return m_callText; }
    const QString &versionText() const { return m_versionText; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void callTextChanged(const QString &text);
    void versionTextChanged(const QString &text);
    void floatingChanged(bool on);

private:
    const QStringList &listInUse() const { return m_dataFromFindArray ? m_findCallArray : m_callArray; }
    void reload();

    CompletionSettings &m_settings;
    std::function<void(const QString &)> m_lookupThisCall;
    QStringList m_callArray;
    QStringList m_findCallArray;
    bool m_dataFromFindArray = false;
    bool m_windowVisible = false;
    int m_selectedRow = -1;
    QString m_callText;
    QString m_versionText;
};
