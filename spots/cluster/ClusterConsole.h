#pragma once

#include <QString>
#include <QStringList>

// One piece of text for the cluster's text window.
struct ClusterDisplayLine
{
    enum class Kind { received, status, error };
    QString text;
    Kind kind = Kind::received;
    // A colour name the spot intake may give a spot line; empty is the
    // window's standard text colour.
    QString colour;
};

// The cluster window as the session sees it: every call comes on the main
// thread. The defaults do nothing, so a program without the window still
// keeps its session.
class ClusterConsole
{
public:
    enum class Light { idle, cluster, wsjtx };

    virtual ~ClusterConsole() = default;

    // The cluster's status line.
    virtual void showStatus(const QString &text) { Q_UNUSED(text); }
    virtual void appendText(const ClusterDisplayLine &line) { Q_UNUSED(line); }
    // The node pop-up: the titles (the placeholder first), the chosen one,
    // and when the list file was changed ("yyyy-MM-dd HH:mm:ss", or empty).
    virtual void showNodeList(const QStringList &titles, int selected, const QString &versionText)
    {
        Q_UNUSED(titles);
        Q_UNUSED(selected);
        Q_UNUSED(versionText);
    }
    // Logged in: the connect button on and titled "Connected", the spot
    // button and the command pop-up enabled; otherwise off, "Connect", disabled.
    virtual void showSessionState(bool loggedIn) { Q_UNUSED(loggedIn); }
    // Auto-connect is off at start: the connect button reads "Connect".
    virtual void showAutoConnectDisabled() {}
    virtual void setActivityLight(Light light) { Q_UNUSED(light); }
    // Once a second: the scrolling indicator blinks while text is selected.
    virtual void updateScrollingIndicator() {}
    // At start, after the node list: the command list and the preferences.
    virtual void startClusterWindow() {}
    // The "Cluster" sub-tab is shown; the Find command while it is shown.
    virtual void selectedPanel() {}
    virtual void findAction() {}
};
