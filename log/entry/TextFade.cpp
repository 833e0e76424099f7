/*
 * Changes a line edit's text while it is invisible: opacity down to zero, text swapped, opacity up
 * again. The class holds no state; a running fade is an animation group parented to the field and
 * found by its object name, so a fade counts as running just as long as it has that name.
 */
#include "log/entry/TextFade.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace {

const char *const fadeName = "textFade";

QSequentialAnimationGroup *runningFade(const QLineEdit *edit)
{
    return edit->findChild<QSequentialAnimationGroup *>(QLatin1String(fadeName), Qt::FindDirectChildrenOnly);
}

} // namespace

void TextFade::fadeToText(QLineEdit *edit, const QString &text, std::chrono::milliseconds half)
{
    if (!edit)
        return;
    double startOpacity = 1.0;
    if (QSequentialAnimationGroup *previous = runningFade(edit)) {
        // The new text replaces the one the earlier fade was bringing.
        previous->stop();
        // deleteLater leaves the group a child of the field until the event loop runs; without its
        // name runningFade no longer finds it.
        previous->setObjectName(QString());
        previous->deleteLater();
        // A fade stopped at 0.4 goes on down from 0.4 instead of jumping back to full.
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(edit->graphicsEffect()))
            startOpacity = effect->opacity();
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(edit->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(edit);
        edit->setGraphicsEffect(effect);
    }
    effect->setOpacity(startOpacity);

    auto *group = new QSequentialAnimationGroup(edit);
    group->setObjectName(QLatin1String(fadeName));
    auto *out = new QPropertyAnimation(effect, "opacity", group);
    out->setDuration(int(half.count()));
    out->setStartValue(startOpacity);
    out->setEndValue(0.0);
    auto *in = new QPropertyAnimation(effect, "opacity", group);
    in->setDuration(int(half.count()));
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    group->addAnimation(out);
    group->addAnimation(in);
    QObject::connect(out, &QAbstractAnimation::finished, edit, [edit, text] { edit->setText(text); });
    QObject::connect(group, &QAbstractAnimation::finished, edit, [edit, group] {
        group->deleteLater();
        // Only the fade still holding the name may remove the effect; a newer one would be
        // animating it.
        if (runningFade(edit) == group) {
            group->setObjectName(QString());
            // Full opacity without the effect: the field draws as any other.
            edit->setGraphicsEffect(nullptr);
        }
    });
    group->start();
}

void TextFade::cancel(QLineEdit *edit)
{
    QSequentialAnimationGroup *running = edit ? runningFade(edit) : nullptr;
    if (!running)
        return;
    // Stopped in its first half, the fade never sets its text.
    running->stop();
    running->setObjectName(QString());
    running->deleteLater();
    edit->setGraphicsEffect(nullptr);
}

bool TextFade::fading(const QLineEdit *edit)
{
    return edit && runningFade(edit) != nullptr;
}
