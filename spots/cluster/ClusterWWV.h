#pragma once

#include "spots/cluster/WWVPanel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class ClusterSettings;

// The WWV propagation report: asks the node for it on demand and, with the
// hourly box on, once an hour; picks the forecast out of the lines the node
// sends and keeps what the panel shows. Main thread.
class ClusterWWV : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *wwvCommand = "show/wwv/2\n";
    static constexpr qint64 repeatSeconds = 3600;
    static constexpr int loginCheckMSecs = 10000;

    // What the forecast needs of the session.
    struct Session
    {
        std::function<bool()> loggedIn;
        std::function<bool()> streamsExist;
        std::function<bool()> shuttingDown;
        std::function<void(const QString &text)> send;
        std::function<void(const QString &text)> showStatus;
        std::function<void()> beep;
        std::function<void(int msecs, std::function<void()> job)> after;
    };

    ClusterWWV(ClusterSettings &settings, Session session, QObject *parent = nullptr);
    ~ClusterWWV() override;

    // The panel that shows the lines; made by the program, may be none.
    void setPanel(WWVPanel *panel);
    WWVPanel *panel() const { return m_panel; }

    void openWWV();
    void refreshWWV();
    void wwvTimer();
    void parseWWVForecastLine(const QString &line);
    static bool validForecastHeader(const QString &line);
    static bool validForecastLine(const QString &line);
    void appendWWVText(const QString &text);
    void setWWVVisibility(bool shown);
    bool wwvVisibility() const;
    // The panel is closing: by hand it stays closed at the next start.
    void windowWillClose();
    // At start: the panel opens again when it was open when last left.
    void loadPrefs();

    // ---- From the session ----
    // A spot line, an open or a close: no forecast is being read.
    void clearWWVForecast() { m_wwvReceivingForecast = false; }
    // A new connection starts an empty panel.
    void connectionOpening();
    // The first forecast is asked ten seconds after the login.
    void sessionLoggedIn();

    bool receivingForecast() const { return m_wwvReceivingForecast; }
    QDateTime refreshTime() const { return m_wwvRefreshTime; }
    // Every line shown since the connection opened.
    const QStringList &shownText() const { return m_shownText; }

signals:
    void textAppended(const QString &text);
    void textCleared();

private:
    ClusterSettings &m_settings;
    Session m_session;
    QPointer<WWVPanel> m_panel;
    QDateTime m_wwvRefreshTime;
    bool m_wwvReceivingForecast = false;
    QStringList m_shownText;
};
