#pragma once
// LcOmVPBarSite: what the saved viewpoints bar needs of the window around
// it: the document of the active view, whose animation status the bar
// follows and moves, and a way to send the window a command (the bar stops
// a playing animation by sending the stop command, as a menu would). The
// main frame implements it; a test host can too, so the bar runs without a
// frame.

class LcOmDesktopResourceModule;
class LcOmDoc;

class LcOmVPBarSite
{
public:
    virtual ~LcOmVPBarSite() = default;

    // The document of the active view; null when there is no active view or
    // it has no document.
    virtual LcOmDoc *GetActiveDocument() = 0;
    // Sends the command to the window, as a menu or a toolbar would.
    virtual void SendCommand(unsigned id) = 0;
    // The module whose menus the bar's context menu comes from; null when
    // the window has none (the bar then uses its own layout).
    virtual const LcOmDesktopResourceModule *GetResourceModule() const { return nullptr; }
};
