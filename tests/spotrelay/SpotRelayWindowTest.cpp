// The window's log view keeps its bound by whole lines, and the dependent
// boxes follow their services.

#include "spotrelay/LogViewText.h"
#include "spotrelay/SpotRelayWindow.h"

#include <gtest/gtest.h>

// Drives a real window with no network behind it, through its log and its settings. Four hundred
// lines of 100 characters are appended, then the text is checked for its bound, a whole first line
// and an untouched last one. Settings go in and come back out to show which boxes survive.
TEST(SpotRelayWindow, TheLogViewLosesWholeLinesFromTheTop)
{
    SpotRelayWindow window;
    for (int number = 0; number < 400; ++number)
        window.appendText(QStringLiteral("teln %1 ").arg(number, 4, 10, QLatin1Char('0')) + QString(90, QLatin1Char('x')));
    const QString text = window.logText();
    EXPECT_LE(text.size(), LogViewText::maximumCharacters);
    EXPECT_TRUE(text.startsWith(QStringLiteral("teln "))) << qPrintable(text.left(20));
    EXPECT_TRUE(text.endsWith(QStringLiteral("teln 0399 ") + QString(90, QLatin1Char('x'))));
    // An empty text adds no blank line.
    window.appendText(QString());
    EXPECT_EQ(window.logText(), text);
}

TEST(SpotRelayWindow, ASwitchedOffServiceKeepsItsDependentBoxState)
{
    SpotRelayWindow window;
    SpotRelaySettings settings;
    settings.dxsexclusive = true;
    settings.skimmers = true;
    settings.pota = true;
    window.showSettings(settings);
    const SpotRelaySettings shown = window.settings(SpotRelaySettings());
    // dxsummit was left off, yet the box that depends on it keeps its tick.
    EXPECT_TRUE(shown.dxsexclusive);
    EXPECT_TRUE(shown.skimmers);
    EXPECT_FALSE(shown.dxsummit);
}
