#pragma once

#include "sdr/radio/RadioStateModel.h"
#include "sdr/radio/StatusKeyWalk.h"

#include <variant>

class Radio;

// Where a status key's value goes: the store of one radio property, by the
// property's form. Integer and flag keys are read as integers (a flag is the
// integer's low byte, as the radio means it), text keys as words.
using RadioIntegerStore = void (RadioStateModel::*)(std::optional<qint64>);
using RadioFlagStore = void (RadioStateModel::*)(std::optional<bool>);
using RadioTextStore = void (RadioStateModel::*)(std::optional<QString>);
using RadioStatusStore = std::variant<RadioIntegerStore, RadioFlagStore, RadioTextStore>;

// How the value of a key with this store is read; textReader for text keys.
StatusValueReader readerForStore(const RadioStatusStore &store,
                                 StatusValueReader textReader = StatusValueReader::WordOrNewline);
// The radio's integer taken as a flag: its low byte set or not.
inline bool flagFromLowByte(qint64 value) { return (value & 0xff) != 0; }
// Stores the value on the main queue (announced around the store there), in
// the order the parser met the keys.
void publishStatusValue(Radio &radio, const RadioStatusStore &store, const StatusValue &value);
