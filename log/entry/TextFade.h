#pragma once

#include <QString>
#include <chrono>

class QLineEdit;

// A field's text changed with a fade: the field fades out, takes the new
// text and fades in again. A new change while one runs replaces it; at the
// end the field shows the last text at full opacity, without an effect.
// Main thread.
class TextFade
{
public:
    // The time of each half (out, then in).
    static constexpr std::chrono::milliseconds halfDuration{150};

    static void fadeToText(QLineEdit *edit, const QString &text, std::chrono::milliseconds half = halfDuration);
    // Ends a fade at once (a plain text change follows); the field at full opacity.
    static void cancel(QLineEdit *edit);
    // A fade is under way in the field.
    static bool fading(const QLineEdit *edit);
};
