#pragma once

#include <regex.h>

// Turns a POSIX regular-expression error into std::invalid_argument with the
// text "<step>: <library message>", freeing the expression first. Only a
// malformed pattern (a programming error) comes here.
[[noreturn]] void raise_reg_error_exception(const char *step, int errorCode, regex_t *expression);
