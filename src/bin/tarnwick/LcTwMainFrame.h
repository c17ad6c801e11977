// LcTwMainFrame: the review desktop's main window, the desktop layer's frame
// with the program's menu bar (menu 128 of the program's resources): the
// File menu's open, open address, image export, recent files and exit, the
// view, navigation, display and tool menus the frame, its view and the
// view's command target answer, the transform dialog of a model, and the
// Delete key of the model trees, which takes the selected models out of the
// review.
#pragma once

#include <QString>

#include "frame/LcOmFrame.h"
#include "seltree/LcOmSelectionTreePropertySheet.h"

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
    // Delete pressed in a model tree (the tree sends it to the main window).
    static constexpr unsigned kIdDelete = LcOmSelectionTreePage::kID_DELETE;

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
    // Takes the models whose top items are selected out of the review once
    // the user agrees: the kernel's removal cannot be undone (it clears the
    // undo steps, which name paths into the models that go). A selection
    // holding anything but whole models, or every model, removes nothing
    // and the message pane says why.
    void OnDeleteModels();

private:
    LcTwApp *m_app;
};
