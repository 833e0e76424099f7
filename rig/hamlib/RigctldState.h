#pragma once

#include <QSet>
#include <QString>

// What the rigctld client learns of the daemon: the names of its two VFOs,
// the levels it reads and the modes it sets, the questions it refused (not
// asked again until the next probe), and the rig's name.
struct RigctldState
{
    QString rig_vfo_a_token = QStringLiteral("VFOA");
    QString rig_vfo_b_token = QStringLiteral("VFOB");
    QSet<QString> rig_level_token_set;
    QSet<QString> rig_mode_token_set;
    bool rig_power_rejected = false;
    bool rig_smeter_rejected = false;
    bool rig_af_rejected = false;
    bool rig_sql_rejected = false;
    bool rig_vfo_a_info_rejected = false;
    bool rig_vfo_b_info_rejected = false;
    // The radio must toggle between its VFOs to read the other one: one VFO
    // is asked about per poll.
    bool rig_toggle_flap = false;
    QString rig_name;

    // What the start-up probe begins from.
    void resetForProbe()
    {
        *this = RigctldState();
        rig_name = QStringLiteral("N/A");
    }
};
