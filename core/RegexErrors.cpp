/*
 * Asks regerror for the message length, then for the text, both before regfree, because regerror
 * may consult the expression it is given.
 */
#include "core/RegexErrors.h"

#include <stdexcept>
#include <string>
#include <vector>

void raise_reg_error_exception(const char *step, int errorCode, regex_t *expression)
{
    const size_t size = ::regerror(errorCode, expression, nullptr, 0);
    std::vector<char> message(size > 0 ? size : 1, '\0');
    ::regerror(errorCode, expression, message.data(), message.size());
    if (expression)
        ::regfree(expression);
    throw std::invalid_argument(std::string(step ? step : "") + ": " + message.data());
}
