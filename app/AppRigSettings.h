#pragma once

class AppController;
class MyRadioController;

// The delegate's side of the rig settings: the rig's debug switch reaches
// the command server, and a runaway debug log switches it off with the rest.
class AppRigSettings
{
public:
    AppRigSettings(AppController &app, MyRadioController &rig);
};
