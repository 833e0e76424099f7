/*
 * Builds the text of the start-up probe, the poll batch and the split commands, and sends nothing
 * itself. What earlier replies taught, kept in RigctldState, shapes each batch: VFO and level
 * queries marked as rejected are left out of it.
 */
#include "rig/hamlib/RigctldCommands.h"

#include "rig/hamlib/RigctldModes.h"

#include <cmath>

namespace RigctldCommands {

// The order matters to the decoder: get_rig_info teaches the VFO tokens that the answer to get_vfo
// is compared with, and its radio name takes precedence over the one from get_info.
QStringList probe()
{
    return {QStringLiteral("chk_vfo"),   QStringLiteral("get_rig_info"), QStringLiteral("set_mode ?"),
            QStringLiteral("get_level ?"), QStringLiteral("set_trn ?"),  QStringLiteral("vfo_op ?"),
            QStringLiteral("set_func ?"),  QStringLiteral("get_info"),   QStringLiteral("get_vfo"),
            QStringLiteral("get_trn")};
}

QStringList pollBatch(const RigctldState &state, char vfoNumber)
{
    QStringList batch;
    const QString vfoInfo = QStringLiteral("get_vfo_info %1");
    if (state.rig_vfo_a_info_rejected && state.rig_vfo_b_info_rejected) {
        batch << QStringLiteral("get_freq") << QStringLiteral("get_mode") << QStringLiteral("get_ptt")
              << QStringLiteral("get_vfo") << QStringLiteral("get_split_vfo");
    } else if (state.rig_vfo_a_info_rejected) {
        // Only B answers: nothing asks for the frequency or mode.
    } else if (state.rig_vfo_b_info_rejected) {
        batch << vfoInfo.arg(state.rig_vfo_a_token);
        if (!state.rig_toggle_flap)
            batch << QStringLiteral("get_split_freq");
    } else if (state.rig_toggle_flap) {
        // Only the VFO in use is asked about; any other vfoNumber adds no VFO query.
        if (vfoNumber == '1')
            batch << vfoInfo.arg(state.rig_vfo_b_token);
        else if (vfoNumber == '0')
            batch << vfoInfo.arg(state.rig_vfo_a_token);
    } else {
        batch << vfoInfo.arg(state.rig_vfo_a_token) << vfoInfo.arg(state.rig_vfo_b_token);
    }
    // A level is asked for only if the daemon listed its token and has not rejected it.
    auto level = [&](const char *name, bool rejected) {
        const QString token = QString::fromLatin1(name);
        if (state.rig_level_token_set.contains(token) && !rejected)
            batch << QStringLiteral("get_level %1").arg(token);
    };
    level("RFPOWER", state.rig_power_rejected);
    level("STRENGTH", state.rig_smeter_rejected);
    level("AF", state.rig_af_rejected);
    level("SQL", state.rig_sql_rejected);
    return batch;
}

std::uint64_t splitTransmitHertz(std::uint64_t rxHertz, double offsetKHz)
{
    const double transmit = std::round(double(rxHertz) + offsetKHz * 1000.0);
    // A negative double must not be converted to an unsigned integer: 1000 Hz with -2 kHz gives 0.
    return transmit <= 0.0 ? 0 : std::uint64_t(transmit);
}

QStringList split(const RigctldState &state, double offsetKHz, std::uint64_t rxHertz, unsigned currentMode)
{
    if (offsetKHz == 0.0)
        return {QStringLiteral("set_split_vfo 0 %1").arg(state.rig_vfo_a_token)};
    // With 14195000 Hz and 5 kHz, set_freq carries 14195000 and set_split_freq 14200000.
    return {QStringLiteral("set_split_vfo 1 %1").arg(state.rig_vfo_b_token),
            QStringLiteral("set_freq %1").arg(rxHertz),
            QStringLiteral("set_split_freq %1").arg(splitTransmitHertz(rxHertz, offsetKHz)),
            QStringLiteral("set_split_mode %1 0").arg(RigctldModes::modeToRigctlTag(currentMode, state.rig_mode_token_set))};
}

} // namespace RigctldCommands
