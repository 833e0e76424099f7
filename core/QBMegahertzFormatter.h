#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// Shows and reads frequencies held in MHz as dotted groups of MHz, kHz and
// tens of Hz ("14.025.00"), or MHz, kHz and Hz ("14.025.000") with showHz.
// Table columns use it through QBMegahertzItemDelegate, text fields through
// QBMegahertzValidator (core/widgets).
class QBMegahertzFormatter
{
public:
    QBMegahertzFormatter() = default;

    bool showHz() const { return m_showHz; }
    void setShowHz(bool showHz) { m_showHz = showHz; }

    // The frequency text of a number in MHz; nothing when the value is not a
    // number, or a number no frequency text can hold (NaN, infinite, beyond
    // the 64-bit count of hertz).
    std::optional<QString> stringForObjectValue(const QVariant &value) const;
    std::optional<QString> stringForMegahertz(double megahertz) const;

    // True and the value in MHz (a double) for a valid text; false otherwise,
    // with "Couldn’t convert  to float" in the error text when one is asked for.
    bool getObjectValue(QVariant *value, const QString &text, QString *errorDescription) const;

    // Keystroke test: true when every character is a digit or a dot; otherwise
    // false with "Non numeric character entered". The beep that goes with a
    // refusal belongs to the editing control (QBMegahertzValidator).
    bool isPartialStringValid(const QString &partial, QString *errorDescription) const;

    // The value in MHz of a text, 0.0 when it is empty or not valid.
    double doubleValueForString(const QString &text) const;

private:
    std::optional<double> readMegahertz(const QString &text) const;

    bool m_showHz = false;
};
