/*
 * Checks how a comma-separated list of virtual ports is split, and that those ports are still
 * offered when the device folder cannot be found.
 */
#include "rig/core/RadioPortList.h"

#include <gtest/gtest.h>

TEST(RadioPortList, VirtualPortEntriesAreTrimmedAndBlanksDropped)
{
    // The second and third entries are empty and a lone space; both vanish after trimming.
    EXPECT_EQ(RadioPortList::virtualPortEntries(QStringLiteral(" /dev/pts/3 ,, ,/dev/pts/4")),
              (QStringList{QStringLiteral("/dev/pts/3"), QStringLiteral("/dev/pts/4")}));
    EXPECT_TRUE(RadioPortList::virtualPortEntries(QString()).isEmpty());
}

TEST(RadioPortList, MissingDeviceFolderOffersOnlyVirtualPorts)
{
    EXPECT_EQ(RadioPortList::findPorts(QStringLiteral("/nonexistent-dev-root"), QStringLiteral("/dev/pts/9")),
              QStringList{QStringLiteral("/dev/pts/9")});
}
