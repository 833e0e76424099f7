/*
 * Small helpers for windows and their controls: closing alerts by timer, focus and tooltips,
 * fading text changes, the delete icon, a font list, table positions and colour brightness. The
 * timed ones return at once and finish later from the event loop, so they hold their widgets
 * through QPointer and look again at the state when the timer fires. Text is read and written
 * through the "text" property, which lets one function serve different widget classes. Animated
 * changes go from setAnimatedStringValue, which skips equal text, to setAnimatedStringVal, which
 * does the fading.
 */
#include "core/widgets/WindowHelpers.h"

#include "core/ThreadChecks.h"
#include "platform/DebugLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int fadeMilliseconds = 1000;
const char *const textAnimationName = "vellumarTextAnimation";

QString formatSeconds(double seconds)
{
    // Up to six significant digits without trailing zeros: 2.0 becomes "2" and 2.5 stays "2.5".
    return QString::number(seconds, 'g', 6);
}

// Buttons in the order they were added: QMessageBox::buttons() groups them by
// role instead, but each button is a child of the box in creation order.
QAbstractButton *lastAddedButton(QMessageBox *alert)
{
    const QList<QAbstractButton *> buttons = alert->buttons();
    QAbstractButton *last = nullptr;
    for (QAbstractButton *child : alert->findChildren<QAbstractButton *>()) {
        // A check box set on the message box is also a QAbstractButton child; only those the box
        // lists as its buttons count.
        if (buttons.contains(child))
            last = child;
    }
    return last;
}

QPropertyAnimation *fade(QGraphicsOpacityEffect *effect, qreal from, qreal to, QEasingCurve::Type curve)
{
    // Created without a parent; the group it is added to becomes its owner.
    auto *animation = new QPropertyAnimation(effect, "opacity");
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

void dismissAfter(QMessageBox *alert, double seconds)
{
    if (!alert)
        return;
    debugLog(QStringLiteral("dismiss [%1] after %2 seconds").arg(alert->text(), formatSeconds(seconds)));
    // Fractions are dropped, so 2.9 waits 2 seconds, and anything below 1 fires as soon as the
    // event loop runs.
    const int wholeSeconds = std::max(0, static_cast<int>(seconds));
    QPointer<QMessageBox> weakAlert(alert);
    // With the alert as context, the timer's call is dropped if the alert is destroyed first.
    QTimer::singleShot(wholeSeconds * 1000, alert, [weakAlert] {
        debugLog(QStringLiteral("dismissAfter:dismissAlert"));
        if (!weakAlert)
            return;
        // Clicking, unlike merely closing, runs whatever is connected to that button.
        if (QAbstractButton *button = lastAddedButton(weakAlert))
            button->click();
    });
}

void ageOffAlert(QWidget *parentWindow, QMessageBox *alert, double seconds)
{
    threadCheckWarning();
    debugLog(QStringLiteral("ageOffAlert in %1 seconds").arg(formatSeconds(seconds)));
    QPointer<QWidget> weakParent(parentWindow);
    QPointer<QMessageBox> weakAlert(alert);
    // Unlike dismissAfter this keeps fractions: 2.5 seconds wait 2500 milliseconds. Negative times
    // count as zero.
    const int milliseconds = std::max(0, static_cast<int>(seconds * 1000.0));
    // The application is the context here, so the call still comes, and is logged, when the alert
    // or its parent has gone.
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), [weakParent, weakAlert] {
        debugLog(QStringLiteral("ageOffAlert:endSheet OK on main queue"));
        // The operator may have answered the sheet, or its window may be gone.
        if (!weakParent || !weakAlert || !weakAlert->isVisible()) {
            debugLog(QStringLiteral("ageOffAlert:sheet already closed"));
            return;
        }
        weakAlert->done(QDialog::Rejected);
    });
}

void restoreFocus(QLineEdit *searchField)
{
    if (!searchField || !searchField->text().isEmpty())
        return;
    QPointer<QLineEdit> weakField(searchField);
    QTimer::singleShot(750, searchField, [weakField] {
        // Checked again because the user may have typed during the 750 milliseconds.
        if (weakField && weakField->text().isEmpty())
            weakField->setFocus(Qt::OtherFocusReason);
    });
}

void makeTempToolTip(QWidget *field, std::chrono::milliseconds showFor)
{
    // A widget without a "text" property yields an empty string and is left alone too.
    if (!field || field->property("text").toString().isEmpty())
        return;
    const QString previousToolTip = field->toolTip();
    QPointer<QWidget> weakField(field);
    QTimer::singleShot(100, field, [weakField, previousToolTip, showFor] {
        if (!weakField)
            return;
        // The text is read now and not at the call, so a change made in the meantime is shown.
        weakField->setToolTip(weakField->property("text").toString());
        // Started only from here, so showFor counts from the moment the tooltip is set.
        QTimer::singleShot(showFor, weakField, [weakField, previousToolTip] {
            if (weakField)
                weakField->setToolTip(previousToolTip);
        });
    });
}

// Fades the old text out, swaps it while it is invisible and fades the new one in, 1 second each
// way. Answers true once the fade has started, so the new text is not yet in place when it
// returns.
bool setAnimatedStringVal(QWidget *field, const QString &text)
{
    if (!field)
        return false;
    if (auto *running = field->findChild<QSequentialAnimationGroup *>(QLatin1String(textAnimationName)))
        running->stop();
    auto *effect = new QGraphicsOpacityEffect(field);
    // The field takes ownership of the effect and deletes the one set before it.
    field->setGraphicsEffect(effect);

    auto *group = new QSequentialAnimationGroup(field);
    group->setObjectName(QLatin1String(textAnimationName));
    QPropertyAnimation *fadeOut = fade(effect, 1.0, 0.0, QEasingCurve::OutQuad);
    QPropertyAnimation *fadeIn = fade(effect, 0.0, 1.0, QEasingCurve::InQuad);
    group->addAnimation(fadeOut);
    group->addAnimation(fadeIn);
    QPointer<QWidget> weakField(field);
    // Opacity is 0 at this moment, so the swap itself is not seen.
    QObject::connect(fadeOut, &QAbstractAnimation::finished, field, [weakField, text] {
        if (weakField)
            weakField->setProperty("text", text);
    });
    QObject::connect(group, &QAbstractAnimation::finished, field, [weakField, group] {
        // Taking the effect off deletes it and lets the field paint directly again.
        if (weakField)
            weakField->setGraphicsEffect(nullptr);
        // The group is still emitting its own signal here, so it may only be deleted later.
        group->deleteLater();
    });
    group->start();
    return true;
}

bool setAnimatedStringValue(QWidget *field, const QString &text)
{
    // Compared with the text now on the field, which a running fade replaces only at its halfway
    // point.
    if (!field || field->property("text").toString() == text)
        return false;
    return setAnimatedStringVal(field, text);
}

QString deleteButtonImageNameForAppearance(bool dark)
{
    return dark ? QStringLiteral("delete_light") : QStringLiteral("delete");
}

namespace {

// A cross in a ring, drawn at one size and scaled by the icon: "delete" in
// dark grey for light windows, "delete_light" in light grey for dark ones.
QPixmap drawDeleteButtonImage(bool dark)
{
    constexpr int side = 64;
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = dark ? QColor(0xE6, 0xE6, 0xE6) : QColor(0x4D, 0x4D, 0x4D);
    // For a side of 64 the pen is 6.4 wide. The ring's line runs 6.4 inside the edge, so its outer
    // rim keeps 3.2 clear, and the cross reaches from 20.48 to 43.52.
    QPen pen(ink, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const double inset = side / 10.0;
    painter.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    const double arm = side * 0.32;
    painter.drawLine(QPointF(arm, arm), QPointF(side - arm, side - arm));
    painter.drawLine(QPointF(side - arm, arm), QPointF(arm, side - arm));
    return image;
}

} // namespace

QIcon deleteButtonImageForAppearance(bool dark)
{
    // Made on the first call rather than at program start, because a QPixmap needs the GUI
    // application to exist. Both icons are then kept.
    static const QIcon light(drawDeleteButtonImage(false));
    static const QIcon darkIcon(drawDeleteButtonImage(true));
    return dark ? darkIcon : light;
}

void loadPopupWithFonts(QComboBox *popup)
{
    if (!popup)
        return;
    popup->clear();
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families) {
        popup->addItem(family);
        // A family without styles stays in the list, but in the popup's normal font; the others
        // are shown in their own at 12 points.
        if (QFontDatabase::styles(family).isEmpty())
            continue;
        QFont font(family);
        font.setPointSize(12);
        popup->setItemData(popup->count() - 1, font, Qt::FontRole);
    }
}

QPoint selectedRowOriginInFrameForTable(const QTableView *table)
{
    if (!table || !table->model() || !table->selectionModel())
        return QPoint(0, 0);
    const QModelIndexList selected = table->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return QPoint(0, 0);
    // The selection comes in no fixed order, so the topmost row is searched for.
    int row = selected.first().row();
    for (const QModelIndex &index : selected)
        row = std::min(row, index.row());
    const QModelIndex firstCell = table->model()->index(row, 0);
    const QRect cell = table->visualRect(firstCell);
    // visualRect answers in viewport coordinates, so the mapping starts from the viewport, not the
    // table. A row scrolled out of view gives a point outside the visible area.
    return table->viewport()->mapTo(table->window(), cell.topLeft());
}

QColor brighterColor(const QColor &color, double step)
{
    if (!color.isValid()) {
        debugLog(QStringLiteral("brighterColor:Error Exception:[%1]").arg(QStringLiteral("invalid colour")));
        return color;
    }
    float hue = 0, saturation = 0, value = 0, alpha = 0;
    color.getHsvF(&hue, &saturation, &value, &alpha);
    // Only the HSV value moves, so hue and saturation stay; a negative step darkens. A grey of 0.3
    // with a step of -0.1 becomes 0.2, and 0.95 with 0.1 stops at 1.0.
    const float brighter = std::clamp(value + static_cast<float>(step), 0.0f, 1.0f);
    return QColor::fromHsvF(hue, saturation, brighter, alpha);
}
