#pragma once
// LcOmSelectionTreeBar: the dockable, sizable bar beside the view that shows
// the model as trees: a tree sheet synchronised with the review, filling the
// bar. Its trees update only while the bar is shown.

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableControlBar.h"
#include "seltree/LcOmSelectionTreePropertySheet.h"

class LcOmSelectionTreeBar : public LcOmResizableControlBar, public LcOmBar<LcOmSelectionTreeBar>
{
public:
    static constexpr const char *kComponentName = "LcOmSelectionTreeBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmSelectionTreeBar";
    // The bar's control id in the frame's bar table.
    static constexpr unsigned kBarId = 59409;
    // Its title string, and its default size.
    static constexpr unsigned kTitle = 13021;
    static constexpr int kDefaultWidth = 177;
    static constexpr int kDefaultHeight = 80;

    LcOmSelectionTreeBar();
    ~LcOmSelectionTreeBar() override;

    // Creates the bar window and the sheet over its client; 1 on success.
    int Create(const char *title, QMainWindow *parent, QSize defaultSize, int hasGripper, int captioned,
               unsigned id, unsigned long style) override;
    void OnClientSize() override;
    void OnUpdateCmdUI(QWidget *target, int disableIfNoHandler) override;
    // Shows or hides the bar; its trees update only while it is shown.
    void DelayShow(int show);

    void SetState(LcOpState *state) { m_sheet.SetState(state); }
    void SetSite(LcOmSelectionTreeSite *site) { m_sheet.SetSite(site); }
    // The state tree of the page in front while the bar is shown, else null.
    LcOmStateSelectionTreeCtrl *GetActiveCtrl() const;
    LcOmSelectionTreePropertySheet &GetSheet() { return m_sheet; }

protected:
    // The sheet follows the size of the bar's client.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LcOmSelectionTreePropertySheet m_sheet;
};
