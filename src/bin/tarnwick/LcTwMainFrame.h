// LcTwMainFrame: the review desktop's main window, the desktop layer's frame
// with the program's menu bar (menu 128 of the program's resources): the
// File menu's open, open address, image export, recent files and exit, and
// the view, navigation, display and tool menus the frame, its view and the
// view's command target answer.
#pragma once

#include <QString>

#include "frame/LcOmFrame.h"

class LcTwApp;

class LcTwMainFrame : public LcOmFrame
{
    Q_OBJECT
public:
    static constexpr unsigned kMainMenu = 128;

    LcTwMainFrame(LcTwApp *app, LcOmDoc *document, const LcOmDesktopResourceModule *module);

    // Creation as the desktop frame's, then the menu bar bound to the router.
    int CreateFrame();
    // The recent-file items: one per file, "&<n> <path>", the others hidden.
    void UpdateRecentFiles();
    // "<document> - Tarnwick", or the program's name alone.
    void UpdateTitle(const QString &document);

    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;

private:
    LcTwApp *m_app;
};
