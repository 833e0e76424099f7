#include "rig/core/RadioModelTable.h"

#include <array>

namespace {

// Positions are radio types; the trailing number of each line is its type.
constexpr std::array<RadioModel, RadioModelTable::itemCount> models{{
    {"Kenwood TS-50", RadioFamily::KenwoodAscii, ""}, // 0
    {"Kenwood TS-60", RadioFamily::KenwoodAscii, "no identification exchange"}, // 1
    {"Kenwood TS-440S", RadioFamily::KenwoodAscii, ""}, // 2
    {"Kenwood TS-450", RadioFamily::KenwoodAscii, ""}, // 3
    {"Kenwood TS-480", RadioFamily::KenwoodAscii, ""}, // 4
    {"Kenwood TS-570", RadioFamily::KenwoodAscii, ""}, // 5
    {"Kenwood TS-590S", RadioFamily::KenwoodAscii, ""}, // 6
    {"Kenwood TS-670", RadioFamily::KenwoodAscii, ""}, // 7
    {"Kenwood TS-690", RadioFamily::KenwoodAscii, ""}, // 8
    {"Kenwood TS-790", RadioFamily::KenwoodAscii, ""}, // 9
    {"Kenwood TS-850", RadioFamily::KenwoodAscii, ""}, // 10
    {"Kenwood TS-870", RadioFamily::KenwoodAscii, ""}, // 11
    {"Kenwood TS-890S", RadioFamily::KenwoodAscii, ""}, // 12
    {"Kenwood TS-940S", RadioFamily::KenwoodAscii, ""}, // 13
    {"Kenwood TS-950S", RadioFamily::KenwoodAscii, ""}, // 14
    {"Kenwood TS-990S", RadioFamily::KenwoodAscii, ""}, // 15
    {"Kenwood TS-2000", RadioFamily::KenwoodAscii, ""}, // 16
    {"Kenwood R-5000", RadioFamily::KenwoodAscii, ""}, // 17
    {"", RadioFamily::Separator, ""}, // 18
    {"AOR AR-3000A", RadioFamily::AorAscii, "own command set"}, // 19
    {"AOR AR-5000", RadioFamily::AorAscii, "own command set"}, // 20
    {"AOR AR-7030", RadioFamily::AorAR7030, ""}, // 21
    {"AOR AR-8200", RadioFamily::AorAscii, ""}, // 22
    {"AOR AR-8600", RadioFamily::AorAscii, ""}, // 23
    {"", RadioFamily::Separator, ""}, // 24
    {"Icom IC-970", RadioFamily::IcomCIV, ""}, // 25
    {"Icom IC-910", RadioFamily::IcomCIV, ""}, // 26
    {"Icom IC-703", RadioFamily::IcomCIV, ""}, // 27
    {"Icom IC-705", RadioFamily::IcomCIV, ""}, // 28
    {"Icom IC-905", RadioFamily::IcomCIV, "frequency in 5 BCD bytes up to 10 GHz, 6 BCD bytes above"}, // 29
    {"Icom IC-706", RadioFamily::IcomCIV, ""}, // 30
    {"Icom IC-706MkII", RadioFamily::IcomCIV, ""}, // 31
    {"Icom IC-706MkIIG", RadioFamily::IcomCIV, ""}, // 32
    {"Icom IC-718", RadioFamily::IcomCIV, ""}, // 33
    {"Icom IC-735", RadioFamily::IcomCIV, "frequency in 4 BCD bytes"}, // 34
    {"Icom IC-736", RadioFamily::IcomCIV, ""}, // 35
    {"Icom IC-737", RadioFamily::IcomCIV, ""}, // 36
    {"Icom IC-746", RadioFamily::IcomCIV, ""}, // 37
    {"Icom IC-746Pro", RadioFamily::IcomCIV, ""}, // 38
    {"Icom IC-751", RadioFamily::IcomCIV, ""}, // 39
    {"Icom IC-756", RadioFamily::IcomCIV, ""}, // 40
    {"Icom IC-756Pro", RadioFamily::IcomCIV, ""}, // 41
    {"Icom IC-756ProII", RadioFamily::IcomCIV, ""}, // 42
    {"Icom IC-756ProIII", RadioFamily::IcomCIV, ""}, // 43
    {"Icom IC-765", RadioFamily::IcomCIV, ""}, // 44
    {"Icom IC-775", RadioFamily::IcomCIV, "frequency in 4 BCD bytes"}, // 45
    {"Icom IC-775A", RadioFamily::IcomCIV, "frequency in 4 BCD bytes"}, // 46
    {"Icom IC-781", RadioFamily::IcomCIV, ""}, // 47
    {"Icom IC-781A", RadioFamily::IcomCIV, ""}, // 48
    {"Icom IC-7000", RadioFamily::IcomCIV, ""}, // 49
    {"Icom IC-7100", RadioFamily::IcomCIV, ""}, // 50
    {"Icom IC-7200", RadioFamily::IcomCIV, ""}, // 51
    {"Icom IC-7300", RadioFamily::IcomCIV, ""}, // 52
    {"Icom IC-7400", RadioFamily::IcomCIV, ""}, // 53
    {"Icom IC-7410", RadioFamily::IcomCIV, ""}, // 54
    {"Icom IC-7600", RadioFamily::IcomCIV, ""}, // 55
    {"Icom IC-7610", RadioFamily::IcomCIV, ""}, // 56
    {"Icom IC-7700", RadioFamily::IcomCIV, ""}, // 57
    {"Icom IC-7760", RadioFamily::IcomCIV, ""}, // 58
    {"Icom IC-7800", RadioFamily::IcomCIV, ""}, // 59
    {"Icom IC-7850", RadioFamily::IcomCIV, ""}, // 60
    {"Icom IC-7851", RadioFamily::IcomCIV, ""}, // 61
    {"Icom IC-9100", RadioFamily::IcomCIV, ""}, // 62
    {"Icom IC-9700", RadioFamily::IcomCIV, ""}, // 63
    {"Icom R71A", RadioFamily::IcomCIV, ""}, // 64
    {"Icom R75", RadioFamily::IcomCIV, ""}, // 65
    {"Icom R8500", RadioFamily::IcomCIV, ""}, // 66
    {"Icom R9000", RadioFamily::IcomCIV, ""}, // 67
    {"Icom PCR-1000", RadioFamily::IcomPCR, ""}, // 68
    {"Icom PCR-2500", RadioFamily::IcomPCR, ""}, // 69
    {"", RadioFamily::Separator, ""}, // 70
    {"Yaesu FT-X1", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 71
    {"Yaesu FT dx10", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 72
    {"Yaesu FT dx101D", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 73
    {"Yaesu FT dx101MP", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 74
    {"Yaesu FT dx1200", RadioFamily::YaesuAscii, "8-digit frequency"}, // 75
    {"Yaesu FT dx3000", RadioFamily::YaesuAscii, "8-digit frequency"}, // 76
    {"Yaesu FT dx5000", RadioFamily::YaesuAscii, "8-digit frequency"}, // 77
    {"Yaesu FT dx9000", RadioFamily::YaesuAscii, "8-digit frequency"}, // 78
    {"Yaesu FT-2000", RadioFamily::YaesuAscii, "8-digit frequency"}, // 79
    {"Yaesu FT-1000MP", RadioFamily::YaesuFiveByte, "frequency command addresses VFO A or B"}, // 80
    {"Yaesu FT-1000D", RadioFamily::YaesuFiveByte, "frequency command addresses VFO A or B"}, // 81
    {"Yaesu FT-991", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 82
    {"Yaesu FT-990", RadioFamily::YaesuFiveByte, ""}, // 83
    {"Yaesu FT-950", RadioFamily::YaesuAscii, "8-digit frequency"}, // 84
    {"Yaesu FT-920", RadioFamily::YaesuFiveByte, "frequency command addresses VFO A or B"}, // 85
    {"Yaesu FT-900", RadioFamily::YaesuFiveByte, ""}, // 86
    {"Yaesu FT-897", RadioFamily::YaesuFiveByte, "FT-817 style: frequency command answered by one byte"}, // 87
    {"Yaesu FT-891", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 88
    {"Yaesu FT-890", RadioFamily::YaesuFiveByte, ""}, // 89
    {"Yaesu FT-857", RadioFamily::YaesuFiveByte, "FT-817 style: frequency command answered by one byte"}, // 90
    {"Yaesu FT-847", RadioFamily::YaesuFiveByte, "own case"}, // 91
    {"Yaesu FT-840", RadioFamily::YaesuFiveByte, ""}, // 92
    {"Yaesu FT-817", RadioFamily::YaesuFiveByte, "FT-817 style: frequency command answered by one byte"}, // 93
    {"Yaesu FT-818", RadioFamily::YaesuFiveByte, "FT-817 style: frequency command answered by one byte"}, // 94
    {"Yaesu FT-757GXII", RadioFamily::YaesuFiveByte, ""}, // 95
    {"Yaesu FT-710", RadioFamily::YaesuAscii, "band select before tuning; 9-digit frequency"}, // 96
    {"Yaesu FT-450", RadioFamily::YaesuAscii, "8-digit frequency"}, // 97
    {"Yaesu FT-100", RadioFamily::YaesuFiveByte, ""}, // 98
    {"Yaesu VR-5000", RadioFamily::YaesuFiveByte, "own case (receiver)"}, // 99
    {"", RadioFamily::Separator, ""}, // 100
    {"JRC JST-245", RadioFamily::JRC, "own case"}, // 101
    {"JRC NRD-525", RadioFamily::JRC, "own case"}, // 102
    {"JRC NRD-535", RadioFamily::JRC, "own case"}, // 103
    {"JRC NRD-545", RadioFamily::JRC, "own case"}, // 104
    {"", RadioFamily::Separator, ""}, // 105
    {"Elecraft KIO2", RadioFamily::KenwoodAscii, "Elecraft; own identification"}, // 106
    {"Elecraft K3", RadioFamily::KenwoodAscii, "Elecraft; own identification"}, // 107
    {"Elecraft KX2", RadioFamily::KenwoodAscii, "Elecraft; own identification"}, // 108
    {"Elecraft KX3", RadioFamily::KenwoodAscii, "Elecraft; own identification"}, // 109
    {"Elecraft K4", RadioFamily::KenwoodAscii, "Elecraft; own identification"}, // 110
    {"", RadioFamily::Separator, ""}, // 111
    {"Drake R8B", RadioFamily::Drake, ""}, // 112
    {"", RadioFamily::Separator, ""}, // 113
    {"Ten-Tec Jupiter", RadioFamily::TenTec, "group A"}, // 114
    {"Ten-Tec Argonaut V", RadioFamily::TenTec, "group A"}, // 115
    {"Ten-Tec Argonaut VI", RadioFamily::TenTec, "group B"}, // 116
    {"Ten-Tec RX-320", RadioFamily::TenTec, "own case (receiver)"}, // 117
    {"Ten-Tec RX-350", RadioFamily::TenTec, "group A"}, // 118
    {"Ten-Tec Pegasus", RadioFamily::TenTec, "own case"}, // 119
    {"Ten-Tec Orion", RadioFamily::TenTec, "group B"}, // 120
    {"Ten-Tec Eagle", RadioFamily::TenTec, "group B"}, // 121
    {"Ten-Tec Omni VI", RadioFamily::IcomCIV, ""}, // 122
    {"Ten-Tec Omni VIa", RadioFamily::IcomCIV, ""}, // 123
    {"Ten-Tec Omni VII", RadioFamily::TenTec, "group A"}, // 124
    {"", RadioFamily::Separator, ""}, // 125
    {"Racal 6790GM", RadioFamily::Racal, ""}, // 126
    {"", RadioFamily::Separator, ""}, // 127
    {"Alinco DX-77", RadioFamily::Alinco, ""}, // 128
    {"", RadioFamily::Separator, ""}, // 129
    {"Collins HF-2050", RadioFamily::Collins, "own case"}, // 130
    {"AOR-Collins DDS-2A", RadioFamily::Collins, "own case"}, // 131
    {"", RadioFamily::Separator, ""}, // 132
    {"DZKit Sienna", RadioFamily::KenwoodAscii, ""}, // 133
    {"", RadioFamily::Separator, ""}, // 134
    {"Flex 6300", RadioFamily::FlexRadioNetwork, ""}, // 135
    {"Flex 6400", RadioFamily::FlexRadioNetwork, ""}, // 136
    {"Flex 6500", RadioFamily::FlexRadioNetwork, ""}, // 137
    {"Flex 6600", RadioFamily::FlexRadioNetwork, ""}, // 138
    {"Flex 6700", RadioFamily::FlexRadioNetwork, ""}, // 139
    {"Flex 8400", RadioFamily::FlexRadioNetwork, ""}, // 140
    {"Flex 8600", RadioFamily::FlexRadioNetwork, ""}, // 141
    {"Aurora 510", RadioFamily::FlexRadioNetwork, ""}, // 142
    {"Aurora 520", RadioFamily::FlexRadioNetwork, ""}, // 143
    {"", RadioFamily::Separator, ""}, // 144
    {"XieGu G90", RadioFamily::IcomCIV, ""}, // 145
    {"XieGu X6100", RadioFamily::IcomCIV, ""}, // 146
    {"", RadioFamily::Separator, ""}, // 147
    {"SunSDR2 QRP", RadioFamily::TCI, ""}, // 148
    {"SunSDR2 PRO", RadioFamily::TCI, ""}, // 149
    {"SunSDR2 DX", RadioFamily::TCI, ""}, // 150
    {"ExpElec MB1", RadioFamily::TCI, ""}, // 151
    {"ExpElec Colibri", RadioFamily::TCI, ""}, // 152
    {"", RadioFamily::Separator, ""}, // 153
    {"ANAN Thetis", RadioFamily::TCI, ""}, // 154
    {"", RadioFamily::Separator, ""}, // 155
    {"Hamlib NET rigctl", RadioFamily::HamlibRigctld, ""}, // 156
}};

} // namespace

namespace RadioModelTable {

std::optional<RadioModel> model(int type)
{
    if (type < 0 || type >= itemCount)
        return std::nullopt;
    return models[static_cast<size_t>(type)];
}

bool isSeparator(int type)
{
    const std::optional<RadioModel> item = model(type);
    return item && item->family == RadioFamily::Separator;
}

QString title(int type)
{
    const std::optional<RadioModel> item = model(type);
    return item ? QString::fromLatin1(item->title) : QString();
}

std::optional<int> typeOfTitle(const QString &wanted)
{
    if (wanted.isEmpty())
        return std::nullopt;
    for (int type = 0; type < itemCount; ++type) {
        if (!isSeparator(type) && wanted == QLatin1String(models[static_cast<size_t>(type)].title))
            return type;
    }
    return std::nullopt;
}

} // namespace RadioModelTable
