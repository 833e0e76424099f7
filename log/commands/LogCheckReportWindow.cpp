/*
 * Loads a finished report file into a read-only, unwrapped text view; a file that cannot be opened
 * leaves the former text in place.
 */
#include "log/commands/LogCheckReportWindow.h"

#include <QFile>
#include <QFontDatabase>

LogCheckReportWindow::LogCheckReportWindow(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("logCheckReportWindow"));
    setWindowTitle(QStringLiteral("Log Check"));
    setReadOnly(true);
    // The report lines up its rules and columns in a fixed-width font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    resize(800, 600);
}

bool LogCheckReportWindow::showReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    setPlainText(QString::fromUtf8(file.readAll()));
    show();
    // show() alone would not bring a window that is already open behind others to the front.
    raise();
    activateWindow();
    return true;
}
