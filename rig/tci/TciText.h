#pragma once

#include <QString>
#include <optional>

// The text rules of TCI messages both directions share.
namespace TciText {

// "name:args;" or "name;" when args is empty; nothing when the name or the
// arguments hold a ";" or a control character, which would end the message
// early or add another (free text is encoded before it gets here).
std::optional<QString> formatMessage(const QString &name, const QString &args);

// The platform's text-to-boolean rule: true for text beginning with t or y
// in either case, or with a digit 1 to 9.
bool boolValue(const QString &text);

// "true" or "false", as the protocol writes them.
QString boolText(bool value);

} // namespace TciText
