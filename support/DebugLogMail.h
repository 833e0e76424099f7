#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class DebugLogMailHost;
class QMenu;
class QTabWidget;

// The Help menu's problem report: the debug log (its head and tail when too
// large), with pictures of the radio, rotor and general settings pages, as
// a mail to the maker's support. Secrets are taken out of the text and the
// pictures, the operator sees everything that would go out and it goes to
// the mail program (xdg-email) only when the operator sends it.
class DebugLogMail : public QObject
{
    Q_OBJECT

public:
    struct Mail
    {
        QString text;
        QList<QImage> pictures; // radio, rotor, general
    };

    explicit DebugLogMail(DebugLogMailHost &host, QObject *parent = nullptr);

    void addMenuItem(QMenu *helpMenu);
    // Reads the debug log off the GUI thread, then takes the pictures and
    // asks the operator.
    void sendDebugLog();

    // The pictures of the preferences pages 2 (radio), 3 (rotor) and 0
    // (general), each drawn with text fields of secrets hidden; the selected
    // page is selected again afterwards.
    static QList<QImage> settingsPictures(QTabWidget *tabs);
    // The files the mail attaches, written owner-only into the folder, and
    // the xdg-email arguments that hand them over.
    static QStringList writeMailFiles(const Mail &mail, const QString &folder, const QString &recipient,
                                      QString *error);

    // Tests answer the question and watch the hand-over instead of the desktop.
    std::function<bool(Mail &mail)> confirm;
    std::function<bool(const QStringList &arguments)> startMailer;

signals:
    // The mail went to the mail program (true) or was not sent.
    void finished(bool sent);

private:
    void askAndSend(Mail mail);

    DebugLogMailHost &m_host;
};
