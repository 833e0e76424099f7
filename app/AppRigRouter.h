#pragma once

#include <memory>

class MyRadioController;
class PortRouter;

// Joins the port router's WinKey channel to the rig controller: the speed
// pot, the end of a CW batch and the keyed characters reach the controller,
// and the controller writes CW and band data through the router. The
// handle is emptied before the controller goes, so a late report from the
// router's read thread reaches nothing.
class AppRigRouter
{
public:
    AppRigRouter(PortRouter &router, std::shared_ptr<MyRadioController *> rig);
    ~AppRigRouter();
    AppRigRouter(const AppRigRouter &) = delete;
    AppRigRouter &operator=(const AppRigRouter &) = delete;

private:
    std::shared_ptr<MyRadioController *> m_rig;
};
