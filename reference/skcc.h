#pragma once

#include <QString>

#include <memory>
#include <optional>

// One member of the Straight Key Century Club list. The fields are absent
// until the loader sets them; a short line leaves the last two absent.
class skcc
{
public:
    std::optional<QString> skccnr;
    std::optional<QString> call;
    std::optional<QString> name;
    // The member's other calls, separated by commas.
    std::optional<QString> ccnr;
    std::optional<QString> mbrdate;
};

using SkccPtr = std::shared_ptr<const skcc>;
