#include "sdr/radio/RadioStatusStores.h"

#include "platform/DispatchQueue.h"
#include "sdr/radio/Radio.h"

StatusValueReader readerForStore(const RadioStatusStore &store, StatusValueReader textReader)
{
    return std::holds_alternative<RadioTextStore>(store) ? textReader : StatusValueReader::Integer;
}

void publishStatusValue(Radio &radio, const RadioStatusStore &store, const StatusValue &value)
{
    std::function<void(Radio &)> apply;
    if (const auto *integer = std::get_if<RadioIntegerStore>(&store))
        apply = [store = *integer, number = value.integer](Radio &target) { (target.*store)(number); };
    else if (const auto *flag = std::get_if<RadioFlagStore>(&store))
        apply = [store = *flag, set = flagFromLowByte(value.integer)](Radio &target) { (target.*store)(set); };
    else if (const auto *text = std::get_if<RadioTextStore>(&store))
        apply = [store = *text, word = value.text](Radio &target) { (target.*store)(word); };
    // Held until the step has run, as every apply step holds it: a value
    // that arrived before the connection ended is still applied.
    DispatchQueue::main()->async([radio = radio.shared_from_this(), apply = std::move(apply)] { apply(*radio); });
}
