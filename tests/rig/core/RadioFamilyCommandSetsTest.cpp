/*
 * Checks that RadioFamilyCommandSets hands commands to the set registered for the selected model's
 * family, and to none when that family has no set. Recorders stand in for the families:
 * selectModel decides whether a model is theirs, pollsSelectedModel reports that decision, and
 * lastHertz shows which of them a frequency reached. A model has to be selected before a frequency
 * can arrive.
 */
#include "rig/core/RadioFamilyCommandSets.h"

#include <gtest/gtest.h>

namespace {

// Records what reaches it and answers for its own family only.
class FamilyRecorder : public NullRadioCommandSet
{
public:
    explicit FamilyRecorder(RadioFamily family) : m_family(family) {}
    void selectModel(int radioType) override
    {
        // An unknown type gives an empty optional; the && then leaves m_selected false without
        // reading the family.
        const std::optional<RadioModel> model = RadioModelTable::model(radioType);
        m_selected = model && model->family == m_family;
    }
    bool pollsSelectedModel() const override { return m_selected; }
    // Stores the value without looking at m_selected, so a wrongly routed command would show up.
    void setHertz(quint64 hertz) override { lastHertz = hertz; }
    quint64 lastHertz = 0;

private:
    RadioFamily m_family;
    bool m_selected = false;
};

constexpr int kenwoodTS50 = 0;
constexpr int icom7300 = 52;

TEST(RadioFamilyCommandSets, TheIdentifiedModelsFamilyGetsTheCommands)
{
    FamilyRecorder kenwood(RadioFamily::KenwoodAscii);
    FamilyRecorder icom(RadioFamily::IcomCIV);
    RadioFamilyCommandSets sets;
    sets.addFamily(RadioFamily::KenwoodAscii, &kenwood);
    sets.addFamily(RadioFamily::IcomCIV, &icom);

    EXPECT_FALSE(sets.pollsSelectedModel()) << "nothing selected yet";
    sets.setHertz(1);
    EXPECT_EQ(kenwood.lastHertz + icom.lastHertz, 0u);

    sets.selectModel(icom7300);
    EXPECT_TRUE(sets.pollsSelectedModel());
    sets.setHertz(14074000);
    EXPECT_EQ(icom.lastHertz, 14074000u);
    EXPECT_EQ(kenwood.lastHertz, 0u);

    sets.selectModel(kenwoodTS50);
    sets.setHertz(7074000);
    EXPECT_EQ(kenwood.lastHertz, 7074000u);
    // Stays true if selectModel tells only the new family.
    EXPECT_FALSE(icom.pollsSelectedModel()) << "the family left behind heard the change";
}

TEST(RadioFamilyCommandSets, AFamilyWithoutCommandsOrAnUnknownTypeSendsNothing)
{
    FamilyRecorder kenwood(RadioFamily::KenwoodAscii);
    RadioFamilyCommandSets sets;
    sets.addFamily(RadioFamily::KenwoodAscii, &kenwood);
    // 52 is a listed model whose family is not registered here; -1 and 9999 are outside the table.
    for (int type : {icom7300, -1, 9999}) {
        sets.selectModel(type);
        EXPECT_FALSE(sets.pollsSelectedModel()) << type;
        EXPECT_FALSE(sets.canTune(14.0)) << type;
        sets.setHertz(3500000);
        EXPECT_EQ(kenwood.lastHertz, 0u) << type;
    }
}

} // namespace
