/*
 * Keeps each open picture window's controller alive: add takes ownership, and the controller's
 * windowClosed signal leads to release, which drops it from the list.
 */
#include "pictures/PictureWindows.h"

#include "pictures/QSL_WindowController.h"

#include <QObject>

PictureWindows::PictureWindows() = default;
PictureWindows::~PictureWindows() = default;

void PictureWindows::add(std::unique_ptr<QSL_WindowController> controller)
{
    if (!controller)
        return;
    QSL_WindowController *added = controller.get();
    QObject::connect(added, &QSL_WindowController::windowClosed, added, [this, added] { release(added); });
    m_windows.push_back(std::move(controller));
}

// Called from the window's own close: the controller goes once the event is done.
void PictureWindows::release(QSL_WindowController *controller)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it->get() == controller) {
            // The signal comes from inside the controller's own event filter, so it must outlive
            // this call; giving up ownership first keeps erase from deleting it at once.
            it->release()->deleteLater();
            m_windows.erase(it);
            return;
        }
    }
}
