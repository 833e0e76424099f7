/*
 * Checks how a park reference in a contact's comments fills in the park, grid and state and adds
 * the park's name to the comments. The lookup is passed in as a function, here one that knows a
 * single park, so the tests need no park list and can count the calls.
 */
#include "log/entry/IncomingPark.h"
#include "records/QSOObject.h"

#include <gtest/gtest.h>

namespace {

// Returns null for an unknown park. The comparison is case-sensitive, so the "k-1234" typed in the
// comments is found only if it is upper-cased before the lookup.
ParkPtr incomingParkTestPark(const QString &reference)
{
    if (reference != QLatin1String("K-1234"))
        return {};
    auto park = std::make_shared<Park>();
    park->reference = reference;
    park->name = QStringLiteral("Acadia National Park");
    park->locationDesc = QStringLiteral("US-ME");
    park->latitude = QStringLiteral("44.35");
    park->longitude = QStringLiteral("-68.21");
    park->grid = QStringLiteral("FN54");
    return park;
}

QSOObject incomingParkTestQso(const QString &comments)
{
    QSOObject qso;
    qso.setCall(QStringLiteral("K1ABC"));
    qso.setComments(comments);
    return qso;
}

} // namespace

TEST(IncomingParkTest, ParkNamedInTheCommentsCompletesTheContactOnce)
{
    QSOObject qso = incomingParkTestQso(QStringLiteral("tnx, pota_ref:k-1234"));
    ASSERT_TRUE(IncomingPark::complete(qso, incomingParkTestPark));
    EXPECT_EQ(qso.pota(), QStringLiteral("K-1234"));
    EXPECT_EQ(qso.grid(), QStringLiteral("FN54"));
    // The state is the part of the park's "US-ME" after the dash.
    EXPECT_EQ(qso.state(), QStringLiteral("ME"));
    EXPECT_EQ(qso.comments(), QStringLiteral("tnx, pota_ref:k-1234, Acadia National Park"));

    IncomingPark::complete(qso, incomingParkTestPark);
    EXPECT_EQ(qso.comments(), QStringLiteral("tnx, pota_ref:k-1234, Acadia National Park")) << "the name is not added twice";
}

TEST(IncomingParkTest, OwnParkOnlyOrUnknownParkLeavesTheContactAsItWas)
{
    int lookups = 0;
    const auto counting = [&lookups](const QString &reference) {
        ++lookups;
        return incomingParkTestPark(reference);
    };
    QSOObject own = incomingParkTestQso(QStringLiteral("MY_POTA_REF:K-1234"));
    EXPECT_FALSE(IncomingPark::complete(own, counting));
    // "MY_POTA_REF" contains "POTA_REF", yet it names the operator's own park, so it must not even
    // cause a lookup.
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(own.pota().isEmpty());

    QSOObject unknown = incomingParkTestQso(QStringLiteral("POTA_REF:k-9999"));
    // The reference itself is enough for a true result: it is stored in upper case, while grid and
    // comments stay untouched without park data.
    EXPECT_TRUE(IncomingPark::complete(unknown, counting));
    EXPECT_EQ(unknown.pota(), QStringLiteral("K-9999"));
    EXPECT_TRUE(unknown.grid().isEmpty());
    EXPECT_EQ(unknown.comments(), QStringLiteral("POTA_REF:k-9999"));
}
