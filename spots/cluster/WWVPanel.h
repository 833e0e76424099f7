#pragma once

#include <QWidget>

class QCloseEvent;
class QPlainTextEdit;

// The WWV panel: a small tool window with the forecast lines in green
// Courier on black, unwrapped. Its frame is kept under
// "vellumar_wwv_panel_frame".
class WWVPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *frameKey = "vellumar_wwv_panel_frame";

    explicit WWVPanel(QWidget *parent = nullptr);

    QPlainTextEdit *wwvTextView() const { return m_wwvTextView; }
    // Keeps the frame when the panel is shown (at shut-down).
    void saveFrame() const;

public slots:
    void appendLine(const QString &line);
    void clearText();

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPlainTextEdit *m_wwvTextView;
};
