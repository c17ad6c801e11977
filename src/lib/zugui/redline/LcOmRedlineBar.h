#pragma once
// LcOmRedlineBar: the dockable bar of the redline (mark-up) tools. A row of
// buttons picks the kernel's redline tool (pen, line, ellipse, cloud, line
// string, tag, text, erase); a spin box holds the line width and a button
// the line colour of new redlines, which the bar keeps in the options
// section "Red line" between runs. While the bar is hidden the redline tool
// is switched off, so the view takes no redlines and draws none.
//
// Every tool but the tag draws into the review's redline element: without
// one the bar warns and keeps the tool. When the element goes while a
// redline tool is current, the kernel goes back to selecting.
//
// The settings file is the user's to edit: a colour component is kept in 0
// to 1 and a width in 1 to 9 (a value that is no number takes the default)
// before the redline tool sees it, and again when the bar writes them back.
//
// The buttons sit on an embedded toolbar; the bar sets their states itself
// in OnIdleUpdate. The frame's menu commands of the redline tools reach
// the bar through the command chain and are enabled only while the review
// has a redline element.
//
// GUI thread only.

#include <QColor>

#include <functional>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "cmd/LcOmCmdRouter.h"
#include "text/LcOmImageList.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmDesktopResourceModule;
class LcOmEmbeddedToolBar;
class LcOmWin32RedlineTool;
class LcOpKernelEx;
class QPushButton;
class QSpinBox;

class LcOmRedlineBar : public LcOmResizableDialogBar,
                       public LcOmBar<LcOmRedlineBar>,
                       public LcOpStateWatcher,
                       public LcOmCmdHandler
{
public:
    static constexpr const char *kComponentName = "LcOmRedlineBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmRedlineBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    // The bar's template, control id and title, its toolbar and the
    // toolbar's id, and the warning without a redline element.
    static constexpr unsigned kTemplate = 13120;
    static constexpr unsigned kBarId = 59399;
    static constexpr unsigned kTitle = 13163;
    static constexpr unsigned kToolBarResource = 13121;
    static constexpr unsigned kToolBarId = 59425;
    static constexpr unsigned kNoElementText = 13175;
    // Controls: the width edit, its spin and the colour button.
    enum
    {
        eIDC_WIDTH = 13165,
        eIDC_WIDTH_SPIN = 13259,
        eIDC_COLOR = 13132
    };
    // The tag image and its mask, and the key the document keeps the tag
    // image list under.
    static constexpr unsigned kTagImage = 13158;
    static constexpr unsigned kTagMask = 13157;
    static constexpr int kTagImageWidth = 16;
    static constexpr int kTagImageHeight = 17;
    static constexpr const char *kImageListName = "LcOmRedlineBar";
    // The settings and their ranges.
    static constexpr const char *kSection = "Red line";
    static constexpr const char *kWidthValue = "Line Width";
    static constexpr const char *kRedValue = "Red";
    static constexpr const char *kGreenValue = "Green";
    static constexpr const char *kBlueValue = "Blue";
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 9;
    // The watch: the current view and the selection.
    static constexpr unsigned kWatchMask = 0x20100;
    // Bytes of a colour component and back (1/255).
    static constexpr double kByteToComponent = 0.00392156862745098;

    // The tool commands and the kernel's tools; the frame's menu commands
    // of the same tools.
    struct ToolEntry
    {
        unsigned command;
        unsigned menuCommand;
        int tool;
        int needsElement;
    };
    static const ToolEntry kTools[8];
    // The entry of a button or menu command; null for any other command.
    static const ToolEntry *FindTool(unsigned command);

    // A colour component and a width as the bar keeps them: component in
    // [0, 1], fallback for a value that is no finite number; width in
    // [kMinWidth, kMaxWidth].
    static double ClampComponent(double value, double fallback);
    static int ClampWidth(int width);

    explicit LcOmRedlineBar(const LcOmDesktopResourceModule *module);
    ~LcOmRedlineBar() override;

    // Watches the state, loads the toolbar, reads the settings into the
    // redline tool and registers the tag images; 0 without a state or when
    // the toolbar cannot be made.
    int Init(LcOpState *state);
    // Whether the review has a redline element; without one and with warn,
    // the warning is shown.
    int CheckElement(int warn);
    void TagSetup();
    // Shows or hides the bar; the redline tool is enabled exactly while it
    // shows.
    void DelayShow(int show);
    // The width between the spin box and the redline tool: load (1) into
    // the box, or save (0) into the tool.
    void DoDataExchange(int load);

    // LcOpStateWatcher
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    // LcOmCmdHandler
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;
    // The dock bar's caption update (which follows the focus) stays reachable.
    using LcOmResizableDialogBar::OnUpdateCmdUI;
    void OnIdleUpdate() override;

    void OnSelectColor();
    void OnLineThicknessChange();

    // The colour dialog: answers 1 with the chosen colour, 0 when
    // cancelled. A non-native QColorDialog unless set.
    using ColorDialog = std::function<int(QWidget *parent, const QColor &initial, QColor *chosen)>;
    void SetColorDialog(ColorDialog dialog) { m_color_dialog = std::move(dialog); }

    LcOmEmbeddedToolBar *GetToolBar() const { return m_tool_bar; }
    QSpinBox *GetWidthSpin() const { return m_spin; }
    QPushButton *GetColorButton() const { return m_color_button; }
    const LcOmImageList &GetImageList() const { return m_image_list; }
    LcOmWin32RedlineTool *GetRedlineTool() const;

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    bool event(QEvent *event) override;

private:
    LcOpKernelEx *Kernel() const;
    void ReadSettings();
    void WriteSettings();
    void ShowColor();
    void SetTool(int tool);

    LcOmEmbeddedToolBar *m_tool_bar = nullptr;
    QSpinBox *m_spin = nullptr;
    QPushButton *m_color_button = nullptr;
    LcOpState *m_state = nullptr;
    double m_red = 1.0, m_green = 0.0, m_blue = 0.0;
    int m_line_width = 1;
    LcOmImageList m_image_list;
    ColorDialog m_color_dialog;
    int m_exchanging = 0;
    int m_saved = 0;
};
