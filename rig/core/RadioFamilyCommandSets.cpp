#include "rig/core/RadioFamilyCommandSets.h"

#include <optional>

void RadioFamilyCommandSets::addFamily(RadioFamily family, RadioCommandSet *commands)
{
    m_families[family] = commands;
}

RadioCommandSet *RadioFamilyCommandSets::familySet(RadioFamily family) const
{
    const auto found = m_families.find(family);
    return found == m_families.end() ? nullptr : found->second;
}

void RadioFamilyCommandSets::selectModel(int radioType)
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    RadioCommandSet *commands = model ? familySet(model->family) : nullptr;
    // Every family hears the selection, so one that is not current stops
    // answering for a model it no longer speaks to.
    for (const auto &[family, set] : m_families)
        set->selectModel(radioType);
    m_current = commands;
}

// Settings the controller passes once per open reach every family, since the
// model may change families at the next identification.
void RadioFamilyCommandSets::setSecondReceiverFollowsSplit(bool on)
{
    for (const auto &[family, set] : m_families)
        set->setSecondReceiverFollowsSplit(on);
}

void RadioFamilyCommandSets::setCapabilities(const RadioCapabilities &capabilities)
{
    for (const auto &[family, set] : m_families)
        set->setCapabilities(capabilities);
}

std::optional<std::uint8_t> RadioFamilyCommandSets::defaultAddress(int radioType) const
{
    const std::optional<RadioModel> model = RadioModelTable::model(radioType);
    const RadioCommandSet *commands = model ? familySet(model->family) : nullptr;
    return commands ? commands->defaultAddress(radioType) : std::nullopt;
}

RadioCommandSet &RadioFamilyCommandSets::current() const
{
    RadioCommandSet *commands = m_current.load();
    return commands ? *commands : m_none;
}
