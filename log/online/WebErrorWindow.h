#pragma once

#include <QTextBrowser>
#include <QWidget>

// A text browser that loads nothing by itself: no image, style sheet or
// other resource of a service's page comes from the network or the disk.
class DisplayOnlyBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl &name) override;
};

// The online logbooks' HTML error window: shows a service's answer as a page
// that is display only. Every page a client loads is shown; nothing runs in
// it, nothing is fetched for it, and a link or form in it is never followed:
// the operator is told the window is display only.
class WebErrorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit WebErrorWindow(QWidget *parent = nullptr);

    // Shows the page and brings the window to the front.
    void showHtmlErrorWindow(const QString &html, const QString &baseUrl, const QString &title);
    QTextBrowser *webErrorView() const { return m_view; }
    // A page has been shown since the window was last closed.
    bool webErrorViewLoaded() const { return m_loaded; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refuseNavigation(const QUrl &url);

    DisplayOnlyBrowser *m_view;
    bool m_loaded = false;
};
