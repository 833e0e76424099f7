#pragma once

#include <QString>
#include <QVariantMap>
#include <any>
#include <memory>

// One notification of the SDR client: its name, the object it is about (a
// shared pointer to a discovered radio, a slice, ... or nothing) and extra
// values by key.
struct SdrNotification
{
    QString name;
    std::any object;
    QVariantMap userInfo;

    bool hasObject() const { return object.has_value(); }
    // The object as a shared pointer of the expected kind, or nullptr.
    template <typename T>
    std::shared_ptr<T> objectAs() const
    {
        if (const auto *held = std::any_cast<std::shared_ptr<T>>(&object))
            return *held;
        return nullptr;
    }
};
