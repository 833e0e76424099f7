#pragma once

#include <QString>
#include <initializer_list>

// The per-model tables name radios by their English model title.
inline bool titleIsOneOf(const QString &title, std::initializer_list<const char *> models)
{
    for (const char *model : models) {
        if (title == QLatin1String(model))
            return true;
    }
    return false;
}
