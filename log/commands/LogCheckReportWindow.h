#pragma once

#include <QPlainTextEdit>

// The log check's report in the program's own read-only text window, for a
// desktop with no application to open a text file.
class LogCheckReportWindow : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LogCheckReportWindow(QWidget *parent = nullptr);

    // Shows the report file's text; false when it cannot be read.
    bool showReport(const QString &path);
};
