/*
 * Checks the characters first, then tries a full reading to tell finished text from text still
 * being typed.
 */
#include "core/widgets/QBMegahertzValidator.h"

#include <QApplication>

QBMegahertzValidator::QBMegahertzValidator(QObject *parent)
    : QValidator(parent)
    , m_beep([] { QApplication::beep(); })
{
}

QValidator::State QBMegahertzValidator::validate(QString &input, int &) const
{
    if (!m_formatter.isPartialStringValid(input, nullptr)) {
        // setBeep may have stored an empty function, and calling one would throw.
        if (m_beep)
            m_beep();
        return Invalid;
    }
    QVariant value;
    return m_formatter.getObjectValue(&value, input, nullptr) ? Acceptable : Intermediate;
}
