/*
 * Shows a service's HTML answer in a text view and lets nothing lead out of it.
 * showHtmlErrorWindow loads the page, marks it as loaded and brings the window forward; closeEvent
 * clears the mark and emits closed. A clicked link arrives in refuseNavigation, which logs, beeps
 * and alerts, and a resource the page asks for ends in loadResource, which hands back an empty
 * value.
 */
#include "log/online/WebErrorWindow.h"

#include "core/UserAlert.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>

QVariant DisplayOnlyBrowser::loadResource(int, const QUrl &name)
{
    // Only the scheme is logged, so the rest of the address stays out of the debug log.
    debugLog(QStringLiteral("WebErrorWindow:resource not loaded:%1").arg(name.scheme()));
    return QVariant();
}

WebErrorWindow::WebErrorWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_view(new DisplayOnlyBrowser(this))
{
    setObjectName(QStringLiteral("webErrorWindow"));
    m_view->setObjectName(QStringLiteral("webErrorView"));
    // A click on a link is reported, never followed.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QTextBrowser::anchorClicked, this, &WebErrorWindow::refuseNavigation);
    resize(720, 520);
}

void WebErrorWindow::showHtmlErrorWindow(const QString &html, const QString &baseUrl, const QString &title)
{
    debugLog(QStringLiteral("showHtmlErrorWindow:%1").arg(title));
    m_view->document()->setBaseUrl(QUrl(baseUrl));
    m_view->setHtml(html);
    m_loaded = true;
    setWindowTitle(title);
    show();
    raise();
    activateWindow();
}

void WebErrorWindow::refuseNavigation(const QUrl &url)
{
    debugLog(QStringLiteral("WebErrorWindow:navigation refused:%1").arg(url.scheme()));
    QApplication::beep();
    UserAlert alert;
    alert.message = QStringLiteral("Display Only");
    alert.informativeText = QStringLiteral(
        "This HTML Error window is display only. Please enter your credentials in the Vellumar Look Up preferences");
    alert.origin = QStringLiteral("WebErrorWindow");
    UserAlertPresenter::present(alert);
}

void WebErrorWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The page stays in the view; only the mark is cleared, so webErrorViewLoaded answers false
    // until the next showHtmlErrorWindow.
    m_loaded = false;
    emit closed();
}
