/*
 * Checks how a frequency in megahertz is typed, shown and stored in an item view. The validator
 * judges the text while it is typed and beeps at characters it refuses. The delegate formats the
 * model's number as grouped digits, gives its editor that validator, and turns the edited text
 * back into a number.
 */
#include "core/widgets/QBMegahertzItemDelegate.h"
#include "core/widgets/QBMegahertzValidator.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <memory>

namespace {

TEST(QBMegahertzValidatorTest, RefusesNonDigitsWithABeep)
{
    QBMegahertzValidator validator;
    int beeps = 0;
    validator.setBeep([&beeps] { ++beeps; });
    int position = 0;

    QString text = QStringLiteral("14.025.00");
    EXPECT_EQ(validator.validate(text, position), QValidator::Acceptable);
    text = QStringLiteral("1.2.3.4");
    // Too many groups, or no text at all, is only Intermediate: the user can still edit it into a
    // frequency, so it is let through without a beep. A comma or a letter is Invalid and beeps.
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    text = QString();
    EXPECT_EQ(validator.validate(text, position), QValidator::Intermediate);
    EXPECT_EQ(beeps, 0);

    text = QStringLiteral("14,0");
    EXPECT_EQ(validator.validate(text, position), QValidator::Invalid);
    text = QStringLiteral("14k");
    EXPECT_EQ(validator.validate(text, position), QValidator::Invalid);
    EXPECT_EQ(beeps, 2);
}

TEST(QBMegahertzValidatorTest, LineEditTakesOnlyWhatTheValidatorAllows)
{
    QLineEdit edit;
    auto *validator = new QBMegahertzValidator(&edit);
    validator->setBeep([] {});
    edit.setValidator(validator);
    // QLineEdit checks the text as it would be after the insertion, so one bad letter refuses the
    // whole piece and not just itself.
    edit.insert(QStringLiteral("14.0a25"));
    EXPECT_EQ(edit.text(), QString());
    edit.insert(QStringLiteral("14.025"));
    EXPECT_EQ(edit.text(), QStringLiteral("14.025"));
    EXPECT_TRUE(edit.hasAcceptableInput());
}

TEST(QBMegahertzItemDelegateTest, ShowsAndEditsMegahertz)
{
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, 14.025);

    QBMegahertzItemDelegate delegate;
    EXPECT_EQ(delegate.displayText(14.025, QLocale()), QStringLiteral("14.025.00"));
    EXPECT_EQ(delegate.displayText(QStringLiteral("text"), QLocale()), QString());

    QWidget parent;
    // The editor is also a child of parent. Being declared later, the pointer deletes it first,
    // and the parent then no longer knows it.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto *lineEdit = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(lineEdit, nullptr);
    ASSERT_NE(qobject_cast<const QBMegahertzValidator *>(lineEdit->validator()), nullptr);
    delegate.setEditorData(lineEdit, index);
    EXPECT_EQ(lineEdit->text(), QStringLiteral("14.025.00"));

    // The groups are megahertz, kilohertz and tens of hertz: 7 + 0.074 + 0.0005 = 7.0745.
    lineEdit->setText(QStringLiteral("7.074.50"));
    delegate.setModelData(lineEdit, &model, index);
    EXPECT_NEAR(model.data(index).toDouble(), 7.0745, 1e-9);

    // An unreadable edit leaves the value alone.
    lineEdit->setText(QStringLiteral("1.2.3.4"));
    delegate.setModelData(lineEdit, &model, index);
    EXPECT_NEAR(model.data(index).toDouble(), 7.0745, 1e-9);
}

} // namespace
