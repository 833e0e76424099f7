#pragma once

#include <QString>
#include <memory>

class ClusterWindowHost;
class DXSpotObject;

// What a spot line chosen in the cluster window starts, and the window's
// first- and second-spot buttons: a look-up past the cache, a tune, the call
// for the call-completion window and the rotator.
class ClusterSpotPicker
{
public:
    static constexpr qsizetype shortestSpotLine = 75;
    static constexpr qsizetype longestSpotLine = 89;

    explicit ClusterSpotPicker(ClusterWindowHost &host);

    // The window's selection moves from oldText to newText; suspended while
    // the window's own trimming moved it. Answers whether a spot was taken.
    bool selectionChanged(const QString &oldText, const QString &newText, bool suspended);
    void lastSpot();
    void previousSpot();

private:
    void takeSpotLine(const QString &line);
    void pickSpot(int index);

    ClusterWindowHost &m_host;
};
