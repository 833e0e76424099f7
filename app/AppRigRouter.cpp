/*
 * Connects the port router's reports to the rig controller, and gives the controller the router
 * for its own writes until this object is destroyed.
 */
#include "app/AppRigRouter.h"

#include "rig/core/MyRadioController.h"
#include "rig/serial/PortRouter.h"

// Made before any device opens, so the router's read thread never sees the
// hooks change.
AppRigRouter::AppRigRouter(PortRouter &router, std::shared_ptr<MyRadioController *> rig) : m_rig(std::move(rig))
{
    PortRouter::Hooks hooks;
    // Each hook captures the shared handle and not this object, because the destructor leaves the
    // hooks registered and they may run after it.
    hooks.speedChanged = [rig = m_rig](int wordsPerMinute) {
        if (*rig)
            (*rig)->routerSpeedPotMoved(wordsPerMinute);
    };
    hooks.cwSendingEnded = [rig = m_rig] {
        if (*rig)
            (*rig)->cwSending(false);
    };
    hooks.echoedCharacter = [rig = m_rig](char character) {
        if (*rig)
            (*rig)->routerWinkeyEcho(character);
    };
    router.addHooks(hooks);
    if (*m_rig)
        (*m_rig)->setRouterChannels(&router);
}

AppRigRouter::~AppRigRouter()
{
    if (*m_rig)
        (*m_rig)->setRouterChannels(nullptr);
}
