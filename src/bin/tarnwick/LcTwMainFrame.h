// LcTwMainFrame: the review desktop's main window, the desktop layer's frame
// with the program's menu bar (menu 128 of the program's resources): the
// File menu's open, open address, image export, recent files and exit, the
// view, navigation, display and tool menus the frame, its view and the
// view's command target answer, and the transform dialog of a model.
#pragma once

#include <QString>

#include "frame/LcOmFrame.h"

class LcOaPartition;
class LcTwApp;

class LcTwMainFrame : public LcOmFrame
{
    Q_OBJECT
public:
    static constexpr unsigned kMainMenu = 128;
    // Tools, Transform: the transform of the selected item's model (the
    // first model without a selection).
    static constexpr unsigned kIdTransform = 43571;

    LcTwMainFrame(LcTwApp *app, LcOmDoc *document, const LcOmDesktopResourceModule *module);

    // Creation as the desktop frame's, then the menu bar bound to the router.
    int CreateFrame();
    // The recent-file items: one per file, "&<n> <path>", the others hidden.
    void UpdateRecentFiles();
    // "<document> - Tarnwick", or the program's name alone; a modified
    // review's name is marked "*".
    void UpdateTitle(const QString &document, bool modified = false);

    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;

    // The model the transform command edits; null without a document.
    LcOaPartition *TransformTarget() const;
    void OnTransform();

private:
    LcTwApp *m_app;
};
