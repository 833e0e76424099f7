// The radio's "display pan" status lines applied to a Panafall: the key
// table, how each value is read, and when it is stored and announced.
#include "platform/DebugLog.h"
#include "sdr/display/Panafall.h"
#include "sdr/display/Waterfall.h"
#include "sdr/link/SdrRadioLink.h"
#include "sdr/objects/BoxedValue.h"

#include <chrono>

namespace PanafallStatusTable {

using Property = Panafall::Property;

// How a status value is read.
enum class StatusForm {
    None,        // recognised, no effect
    Float,       // leading decimal number
    Double,      // leading decimal number, widened
    Int32,       // leading signed decimal, truncated to 32 bits
    Int64,       // leading signed decimal
    NonZero,     // leading decimal; true when not 0
    FlagText,    // true when the text begins with Y, T or a digit 1 to 9
    ZeroOrOne,   // 1 when the leading decimal is not 0, else 0
    Text,        // up to the next blank, as sent
    List,        // the text split at every ","
    StreamId,    // text, "0x" put in front before the radio's API 3
    WaterfallInt,  // handed to the linked waterfall
    WaterfallFlag, // handed to the linked waterfall as flag text
};

enum class WaterfallSetting { None, LineDuration, ColorGain, AutoBlack, BlackLevel, GradientIndex };

struct StatusKey
{
    const char *key;
    int token;
    StatusForm form;
    Property property;
    WaterfallSetting setting;
};

constexpr auto noProperty = Property::Center; // unused by forms without a property

// Every key of a "display pan" status line, by its token.
constexpr StatusKey statusKeys[] = {
    {"x_pixels", 1, StatusForm::None, noProperty, WaterfallSetting::None},
    {"y_pixels", 2, StatusForm::None, noProperty, WaterfallSetting::None},
    {"center", 3, StatusForm::Float, Property::Center, WaterfallSetting::None},
    {"bandwidth", 4, StatusForm::Float, Property::Bandwidth, WaterfallSetting::None},
    {"min_dbm", 5, StatusForm::Float, Property::MinDbm, WaterfallSetting::None},
    {"max_dbm", 6, StatusForm::Float, Property::MaxDbm, WaterfallSetting::None},
    {"fps", 7, StatusForm::Int32, Property::Fps, WaterfallSetting::None},
    {"average", 8, StatusForm::Int32, Property::Average, WaterfallSetting::None},
    {"weighted_average", 9, StatusForm::NonZero, Property::WeightedAverage, WaterfallSetting::None},
    {"rfgain", 10, StatusForm::Int32, Property::RfGain, WaterfallSetting::None},
    {"rxant", 11, StatusForm::Text, Property::RxAnt, WaterfallSetting::None},
    {"wide", 12, StatusForm::NonZero, Property::Wide, WaterfallSetting::None},
    {"loopa", 13, StatusForm::NonZero, Property::LoopA, WaterfallSetting::None},
    {"loopb", 14, StatusForm::NonZero, Property::LoopB, WaterfallSetting::None},
    {"band", 15, StatusForm::Text, Property::Band, WaterfallSetting::None},
    {"daxiq", 16, StatusForm::ZeroOrOne, Property::DaxIQ, WaterfallSetting::None},
    {"daxiq_rate", 17, StatusForm::Int64, Property::DaxIQRate, WaterfallSetting::None},
    {"capacity", 18, StatusForm::Int32, Property::Capacity, WaterfallSetting::None},
    {"available", 19, StatusForm::Int32, Property::Available, WaterfallSetting::None},
    {"waterfall", 20, StatusForm::StreamId, Property::WaterfallId, WaterfallSetting::None},
    {"min_bw", 21, StatusForm::Double, Property::MinBW, WaterfallSetting::None},
    {"max_bw", 22, StatusForm::Double, Property::MaxBW, WaterfallSetting::None},
    {"xvtr", 23, StatusForm::Text, Property::XvtrLabel, WaterfallSetting::None},
    {"pre", 24, StatusForm::Text, Property::PreLabel, WaterfallSetting::None},
    {"ant_list", 25, StatusForm::List, Property::AntList, WaterfallSetting::None},
    {"nb", 26, StatusForm::NonZero, Property::Nb, WaterfallSetting::None},
    {"nb_level", 27, StatusForm::Int32, Property::NbLevel, WaterfallSetting::None},
    {"nb_updating", 28, StatusForm::FlagText, Property::NbUpdating, WaterfallSetting::None},
    {"wnb", 29, StatusForm::NonZero, Property::Wnb, WaterfallSetting::None},
    {"wnb_level", 30, StatusForm::Int32, Property::WnbLevel, WaterfallSetting::None},
    {"wnb_updating", 31, StatusForm::FlagText, Property::WnbUpdating, WaterfallSetting::None},
    {"band_zoom", 32, StatusForm::Int64, Property::BandZoom, WaterfallSetting::None},
    {"segment_zoom", 33, StatusForm::Int64, Property::SegmentZoom, WaterfallSetting::None},
    {"client_handle", 34, StatusForm::Text, Property::ClientHandle, WaterfallSetting::None},
    {"daxiq_channel", 35, StatusForm::Int64, Property::DaxiqChannel, WaterfallSetting::None},
    {"line_duration", 36, StatusForm::WaterfallInt, noProperty, WaterfallSetting::LineDuration},
    {"panadapter", 37, StatusForm::None, noProperty, WaterfallSetting::None},
    {"color_gain", 38, StatusForm::WaterfallInt, noProperty, WaterfallSetting::ColorGain},
    {"auto_black", 39, StatusForm::WaterfallFlag, noProperty, WaterfallSetting::AutoBlack},
    {"black_level", 40, StatusForm::WaterfallInt, noProperty, WaterfallSetting::BlackLevel},
    {"gradient_index", 41, StatusForm::WaterfallInt, noProperty, WaterfallSetting::GradientIndex},
};
constexpr int statusKeyCount = int(std::size(statusKeys));
static_assert(statusKeyCount == 41);

QVariant readValue(StatusForm form, QStringView text, bool supportsV3Api)
{
    switch (form) {
    case StatusForm::Float:
        return QVariant::fromValue(BoxedValue::leadingReal(text));
    case StatusForm::Double:
        return QVariant::fromValue(double(BoxedValue::leadingReal(text)));
    case StatusForm::Int32:
        return QVariant::fromValue(DisplayText::int32FromText(text));
    case StatusForm::Int64:
        return QVariant::fromValue(qint64(BoxedValue::leadingInteger(text)));
    case StatusForm::NonZero:
        return QVariant::fromValue(BoxedValue::leadingInteger(text) != 0);
    case StatusForm::FlagText:
        return QVariant::fromValue(BoxedValue::flagFromText(text));
    case StatusForm::ZeroOrOne:
        return QVariant::fromValue(BoxedValue::leadingInteger(text) != 0 ? 1 : 0);
    case StatusForm::Text:
        return QVariant::fromValue(text.toString());
    case StatusForm::List:
        return QVariant::fromValue(text.toString().split(u','));
    case StatusForm::StreamId:
        return QVariant::fromValue(DisplayText::streamIdFromStatus(text, supportsV3Api));
    case StatusForm::None:
    case StatusForm::WaterfallInt:
    case StatusForm::WaterfallFlag:
        break;
    }
    return {};
}

void forwardToWaterfall(Waterfall &waterfall, WaterfallSetting setting, QStringView text)
{
    switch (setting) {
    case WaterfallSetting::LineDuration:
        waterfall.setLineDuration(DisplayText::int32FromText(text));
        break;
    case WaterfallSetting::ColorGain:
        waterfall.setColorGain(DisplayText::int32FromText(text));
        break;
    case WaterfallSetting::AutoBlack:
        waterfall.setAutoBlack(BoxedValue::flagFromText(text));
        break;
    case WaterfallSetting::BlackLevel:
        waterfall.setBlackLevel(DisplayText::int32FromText(text));
        break;
    case WaterfallSetting::GradientIndex:
        waterfall.setGradientIndex(DisplayText::int32FromText(text));
        break;
    case WaterfallSetting::None:
        break;
    }
}

} // namespace PanafallStatusTable

const QHash<QString, int> &Panafall::panafallTokens()
{
    using namespace PanafallStatusTable;
    static const QHash<QString, int> tokens = [] {
        QHash<QString, int> table;
        for (const StatusKey &entry : statusKeys)
            table.insert(QString::fromLatin1(entry.key), entry.token);
        return table;
    }();
    return tokens;
}

void Panafall::statusParser(const QString &status, bool immediate)
{
    // A panadapter made without being attached still gets a queue for its commands.
    ensureRunQueue(QStringLiteral("sp"));
    DisplayText::forEachPair(status, [&](QStringView key, QStringView value) { applyStatusPair(key, value, immediate); });
}

void Panafall::applyStatusPair(QStringView key, QStringView value, bool immediate)
{
    using namespace PanafallStatusTable;
    const int token = panafallTokens().value(key.toString(), 0);
    if (token < 1 || token > statusKeyCount)
        return; // not a panadapter key: passed over without a word
    const StatusKey &entry = statusKeys[token - 1];
    switch (entry.form) {
    case StatusForm::None:
        return;
    case StatusForm::WaterfallInt:
    case StatusForm::WaterfallFlag:
        // The waterfall's own setter stores, announces and sends it back to
        // the radio under the waterfall's identifier; unlinked, it is dropped.
        if (const std::shared_ptr<Waterfall> linked = waterfall())
            forwardToWaterfall(*linked, entry.setting, value);
        return;
    default:
        break;
    }
    const std::shared_ptr<SdrRadioLink> link = radio();
    const bool supportsV3Api = link && link->radioLinkCapabilities().supportsV3_API;
    applyStatus(entry.property, readValue(entry.form, value, supportsV3Api), immediate);
}

void Panafall::applyStatus(Property property, const QVariant &newValue, bool immediate)
{
    const DispatchQueuePtr main = DispatchQueue::main();
    if (immediate) {
        m_values.store(property, newValue);
        // The value is stored already: the late job only announces, so a
        // newer value stored in the meantime is never put back to this one.
        main->after(std::chrono::milliseconds(1), [weak = weak_from_this(), property] {
            const std::shared_ptr<Panafall> self = weak.lock();
            if (!self)
                return;
            const QString name = propertyName(property);
            emit self->propertyWillChange(name);
            emit self->propertyDidChange(name);
        });
        return;
    }
    main->async([weak = weak_from_this(), property, newValue] {
        if (const std::shared_ptr<Panafall> self = weak.lock())
            self->storeAndAnnounce(property, newValue);
    });
}
