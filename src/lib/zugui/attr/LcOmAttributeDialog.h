#pragma once
// LcOmAttributeDialog: the attribute bar, the frame's dock bar that shows
// the attribute sheet of the selected node. With exactly one node selected
// it shows the node's categories on the tab the user last chose; otherwise
// a centred label says how many items are selected. It follows the review
// state: selection and scene changes rebuild it, a units change refills its
// pages, user-property events (once per edit) and placement changes rebuild
// it. While the bar is hidden a change is only marked, and applied, with
// the units, when the bar is shown again.
//
// The sheet switches the bar's notifications off while it writes its own
// changes back (SetEnableNotify), so the bar does not rebuild the pages the
// user is editing.
//
// Counted component "LcOmAttributeDialog": starts LcOmString.

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableControlBar.h"
#include "kernelex/LcOpUserPropertyEventMonitor.h"
#include "watcher/LcOpStateWatcher.h"

class LcOaPathLink;
class LcOmAttributeSheet;
class LcOmDesktopResourceModule;
class LcOpState;
class LcUComponent;
class QLabel;

class LcOmAttributeDialog : public LcOmResizableControlBar,
                            public LcOmBar<LcOmAttributeDialog>,
                            public LcOpStateWatcher
{
public:
    static constexpr const char *kComponentName = "LcOmAttributeDialog";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmAttributeSheet";
    // The bar's component, not the state watcher's; it starts LcOmString.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    static void StartParts();
    static void StopParts();
    // The state parts the bar watches, those that rebuild it and the units
    // (global properties) part.
    static constexpr unsigned kWatchParts = 0x30174100;
    static constexpr unsigned kRebuildParts = 0x30170000;
    static constexpr unsigned kUnitsPart = 0x4000;
    // Texts: the bar's title and the selection count.
    static constexpr unsigned kStringTitle = 43321;
    static constexpr unsigned kStringSelected = 13264;
    // The sizes: docked width and height, floating width and height.
    static constexpr unsigned kStringDockWidth = 13199;
    static constexpr unsigned kStringDockHeight = 13200;
    static constexpr unsigned kStringFloatWidth = 13201;
    static constexpr unsigned kStringFloatHeight = 13202;
    static constexpr int kLabelHeight = 20;
    static constexpr int kLabelId = 0xFFFF;
    // The shipped selection-count format, which a translation must match.
    static constexpr const char16_t *kSelectedFormat = u"%d items selected";

    LcOmAttributeDialog();
    ~LcOmAttributeDialog() override;

    // The host's module for the pages' menus and bitmaps is set with
    // SetResourceModule, before Init.
    // 0 without a state, -1 when the sheet could not be made, else 1.
    int Init(LcOpState *state);
    void InitLayout(QMainWindow *frame) override;
    void Update(const LcOaPathLink *path);
    void UpdateAll();
    void DelayShow(int show);
    LcOmAttributeSheet *GetSheet() const { return m_sheet; }
    QLabel *GetLabel() const { return m_label; }
    void SetEnableNotify(int enable) { m_notify_enabled = enable; }
    int IsNotifyEnabled() const { return m_notify_enabled; }
    int IsUpdatePending() const { return m_update_pending; }
    // The sizes the texts give (the default size where a text is missing).
    static QSize ReadSize(unsigned widthString, unsigned heightString, QSize fallback);
    // The selection count as the label shows it.
    static QString SelectedText(int count);

    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;

    void OnClientSize() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyPending();
    void PlaceLabel();

    LcOpUserPropertyEventMonitor m_event_monitor;
    LcOmAttributeSheet *m_sheet = nullptr;
    QLabel *m_label = nullptr;
    LcOpState *m_state = nullptr;
    int m_update_pending = 0;
    int m_notify_enabled = 1;
};
