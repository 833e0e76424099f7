/*
 * Opens addresses, builds the window palette and reads the Alt key through Qt's GUI classes. The
 * functions share no state, and each can be called by itself.
 */
#include "core/widgets/DesktopQueries.h"

#include "core/OpenableAddress.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QStyle>
#include <QUrl>

bool DesktopQueries::openUrlWithString(const QString &address)
{
    // Only web and mail addresses (openableAddress).
    if (openableAddress(address) && QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode)))
        return true;
    // Reached both when openableAddress refuses the address, in which case the desktop is never
    // asked, and when the desktop could not open it.
    debugLog(QStringLiteral("openUrlWithString:failed:[%1]").arg(address));
    return false;
}

QPalette DesktopQueries::desiredAppearanceObject(bool dark)
{
    // Without a style object an application-default palette is returned instead.
    if (!dark)
        return QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    QPalette palette;
    const QColor window(0x32, 0x32, 0x32);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(0x4c, 0x9a, 0xff));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // These come after the calls without a group, because such a call sets the role for the
    // active, inactive and disabled groups at once and would overwrite the grey.
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}

bool DesktopQueries::alternateKeyHeld()
{
    // The cast gives null when there is no application object or only a console one; there is then
    // no keyboard state to query.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // Asks for the state now; keyboardModifiers() would give the state as of the last event
    // received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
