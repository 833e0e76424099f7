#pragma once

#include "core/QBMegahertzFormatter.h"

#include <QValidator>
#include <functional>

// Keystroke and value check of a frequency text field: any character other
// than a digit or a dot is refused with a beep; a text the formatter can read
// is acceptable, anything else (empty, "1.2.3.4") still being typed.
class QBMegahertzValidator : public QValidator
{
    Q_OBJECT

public:
    explicit QBMegahertzValidator(QObject *parent = nullptr);

    QBMegahertzFormatter &formatter() { return m_formatter; }
    const QBMegahertzFormatter &formatter() const { return m_formatter; }

    State validate(QString &input, int &position) const override;

    // The sound of a refused keystroke; the system beep unless replaced.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

private:
    QBMegahertzFormatter m_formatter;
    std::function<void()> m_beep;
};
