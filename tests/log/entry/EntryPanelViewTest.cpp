#include "tests/log/entry/EntryTestSupport.h"

#include "log/entry/EntryPanelView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using Field = EntryField;
using Switch = EntryPanelSettings::Switch;

namespace {

class EntryPanelViewTest : public EntryPanelFixture
{
};

TEST_F(EntryPanelViewTest, TypedCallIsLoggedByTheLogButtonAndTheViewFollowsTheController)
{
    EntryPanelView view(controller.get(), settings.get());
    view.show();
    QLineEdit *call = view.lineEdit(Field::callSignTextField);
    ASSERT_EQ(call->objectName(), QStringLiteral("callSignTextField"));
    call->insert(QStringLiteral("k1abc"));
    EXPECT_EQ(controller->text(Field::callSignTextField), QStringLiteral("k1abc"));

    view.logButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(column(QStringLiteral("call")), QStringList{QStringLiteral("K1ABC")});
    EXPECT_FALSE(view.lineEdit(Field::utcTextField)->text().isEmpty()) << "the logging time is shown";

    controller->setLogFrequency(QStringLiteral("7.1"));
    EXPECT_EQ(view.lineEdit(Field::contestBandTextField)->text(), QStringLiteral("40M"));

    view.dxContestTabView()->setCurrentIndex(1);
    EXPECT_EQ(controller->selectedTab(), 1);

    auto *leadingZeros = view.findChild<QCheckBox *>(QStringLiteral("contest_leading_zeros"));
    ASSERT_TRUE(leadingZeros);
    leadingZeros->setChecked(true);
    EXPECT_TRUE(settings->isOn(Switch::leadingZerosButton));
    auto *unattended = view.findChild<QCheckBox *>(QStringLiteral("supress_upload_alerts"));
    ASSERT_TRUE(unattended);
    unattended->setChecked(true);
    EXPECT_EQ(Preferences().value(QStringLiteral("supress_upload_alerts")).toInt(), 1);
}

TEST_F(EntryPanelViewTest, EmailAndWebFieldsTakeTheLinkColourAndTheLogButtonIsBold)
{
    EntryPanelView view(controller.get(), settings.get());
    emit controller->linkColorChanged(QColor(Qt::red));
    EXPECT_EQ(view.lineEdit(Field::emailTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(view.lineEdit(Field::urlTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_NE(view.lineEdit(Field::callSignTextField)->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(view.logButton()->font().bold());
    EXPECT_EQ(view.logButton()->font().pointSize(), 13);
}

} // namespace
