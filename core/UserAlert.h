#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// An alert the user must see: built by logic code on any thread, shown by
// whichever presenter the program installed (a message box in the program, a
// recorder in tests). The one way the program's logic alerts the user; always
// presented from the main queue.
struct UserAlert
{
    enum class Style { Informational, Warning, Critical };

    QString message;
    QString informativeText;
    QStringList buttons{QStringLiteral("OK")};
    Style style = Style::Warning;
    // Called with the index of the button that dismissed the alert.
    std::function<void(int button)> onDismiss;
    // Starts the debug-log line of an alert no presenter shows
    // ("<origin>:<message> <informativeText>").
    QString origin = QStringLiteral("UserAlert");

    // A warning with one OK button, the form most callers build.
    static UserAlert warning(const QString &message, const QString &informativeText,
                             const QString &origin = QStringLiteral("UserAlert"));
};

class UserAlertPresenter
{
public:
    using Presenter = std::function<void(const UserAlert &alert)>;

    // Queues the alert on the main queue for the installed presenter. Without
    // a presenter the alert is logged and dismissed with its first button.
    static void present(const UserAlert &alert);
    // A warning with one OK button, for callers that wait for no answer;
    // origin starts its debug-log line when no presenter shows it.
    static void presentWarning(const QString &message, const QString &informativeText,
                               const QString &origin = QStringLiteral("UserAlert"));
    static void setPresenter(Presenter presenter);
};
