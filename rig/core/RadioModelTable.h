#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The one table of radio models: a radio type is the position of its model in
// the driver pop-up, separators counted, and every per-operation switch of the
// controller keys on that number, so the order and the separators are fixed.
enum class RadioFamily {
    Separator,
    KenwoodAscii,
    AorAscii,
    AorAR7030,
    IcomCIV,
    IcomPCR,
    YaesuAscii,
    YaesuFiveByte,
    JRC,
    Drake,
    TenTec,
    Racal,
    Alinco,
    Collins,
    FlexRadioNetwork,
    TCI,
    HamlibRigctld,
};

struct RadioModel
{
    const char *title; // English title; empty for a separator
    RadioFamily family;
    const char *variant; // what sets it apart within its family; may be empty
};

namespace RadioModelTable {

constexpr int itemCount = 157;
// The type of "Kenwood TS-50", selected when a stored title is not in the list.
constexpr int fallbackType = 0;
// The only type a rigctld port may open.
constexpr int hamlibType = 156;

// The item at a type; nothing outside 0..156.
std::optional<RadioModel> model(int type);
bool isSeparator(int type);
// English title of a model; empty for a separator or a type out of range.
QString title(int type);
// The type of an English title, or nothing when it names no model.
std::optional<int> typeOfTitle(const QString &title);

} // namespace RadioModelTable
