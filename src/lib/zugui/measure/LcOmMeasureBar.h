#pragma once
// LcOmMeasureBar: the dockable bar of the measuring tools. A row of buttons
// chooses the kernel's measure mode (point to point, point to many points,
// point line, accumulated points, angle, area), clears the measurement and
// moves the selection by what was measured; below it the bar shows the two
// picked points, their difference and the measured value in the user's
// display units, with unit labels that follow the units setting.
//
// The unit labels are rewritten from the text each had before its first
// rewrite (its template), so a change of units relabels "First (%s)" again
// rather than the label of the previous unit. Templates and value labels
// go through LcOmString::MakeLabel: a text from the resources is never a
// printf format, and a label is cut on a character boundary.
//
// The buttons sit on an embedded toolbar: the frame's idle pass does not
// bind them, and the bar sets their states itself in OnIdleUpdate. The
// values follow the kernel while the bar shows, and are rebuilt when the
// bar is shown, when its width changed at the next paint, and when the
// measure tool, the tool element or the models' placement change.
//
// GUI thread only.

#include <QString>

#include <map>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableDialogBar.h"
#include "cmd/LcOmCmdRouter.h"
#include "tool/LcOpMeasureTool.h"
#include "unit/LcOaUnit.h"
#include "watcher/LcOpStateWatcher.h"

class LcOmDesktopResourceModule;
class LcOmEmbeddedToolBar;
class LcOmWin32KernelEx;
class LcOaGlobalProps;
class QLabel;

class LcOmMeasureBar : public LcOmResizableDialogBar,
                       public LcOmBar<LcOmMeasureBar>,
                       public LcOpStateWatcher,
                       public LcOmCmdHandler
{
public:
    static constexpr const char *kComponentName = "LcOmMeasureBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmMeasureBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    // The bar's template, control id and title, its toolbar and the
    // toolbar's id.
    static constexpr unsigned kTemplate = 13056;
    static constexpr unsigned kBarId = 59400;
    static constexpr unsigned kTitle = 13178;
    static constexpr unsigned kToolBarResource = 13130;
    static constexpr unsigned kToolBarId = 59412;
    // The texts: x, y, z of the first point, the second point and the
    // difference, the value, the three unit labels and the value's label.
    enum
    {
        eIDC_FIRST_X = 13115,
        eIDC_FIRST_Y = 13119,
        eIDC_FIRST_Z = 13120,
        eIDC_SECOND_X = 13117,
        eIDC_SECOND_Y = 13121,
        eIDC_SECOND_Z = 13122,
        eIDC_DIFF_X = 13116,
        eIDC_DIFF_Y = 13123,
        eIDC_DIFF_Z = 13124,
        eIDC_VALUE = 13118,
        eIDC_FIRST_LABEL = 13384,
        eIDC_SECOND_LABEL = 13385,
        eIDC_DIFF_LABEL = 13386,
        eIDC_VALUE_LABEL = 13387
    };
    // Mode commands and the kernel's tool each chooses.
    static constexpr unsigned kCmdPointToPoint = 43273;
    static constexpr unsigned kCmdPointToMany = 43277;
    static constexpr unsigned kCmdPointLine = 43275;
    static constexpr unsigned kCmdAccumulate = 43276;
    static constexpr unsigned kCmdAngle = 43465;
    static constexpr unsigned kCmdArea = 43466;
    static constexpr unsigned kCmdClear = 43279;
    static constexpr unsigned kCmdTransform = 43562;
    // Value labels of a length, an angle and an area (one "%s" each).
    static constexpr unsigned kLengthLabel = 137;
    static constexpr unsigned kAngleLabel = 141;
    static constexpr unsigned kAreaLabel = 142;
    // The watch: the current view and the global properties.
    static constexpr unsigned kWatchMask = 0x24000;
    // A printed number of smaller magnitude shows as 0, so that rounding
    // noise of a measurement never reads "-0.000".
    static constexpr double kZeroBelow = 1e-8;
    // The template's size.
    static constexpr int kTemplateWidth = 280;
    static constexpr int kTemplateHeight = 128;

    // The mode command's tool, 0 for any other command.
    static int ToolOfCommand(unsigned command);
    // A measured number as the bar shows it, from the model unit into the
    // user's display units: a coordinate or length (eVALUE_DISTANCE), an
    // angle in radians, or an area, which converts as a length twice. A
    // magnitude below kZeroBelow shows as 0.
    static void PrintValue(QString *out, double value, LcOpMeasureTool::ValueType type,
                           LcOaUnit::Linear model, const LcOaGlobalProps &props);

    explicit LcOmMeasureBar(const LcOmDesktopResourceModule *module);
    ~LcOmMeasureBar() override;

    // Watches the kernel, loads the toolbar and lays out the texts; 0
    // without a kernel or when the toolbar cannot be made.
    int Init(LcOmWin32KernelEx *kernel);

    // The measure tool's results into the texts (nothing without a kernel,
    // global properties or a measure tool).
    void SetDlgText();
    void ChangeUnitLabels();
    void ChangeValueLabel();
    // The control's text becomes its template with text for the "%s"; the
    // template is the text the control had when it was first rewritten.
    void RewriteLabel(unsigned id, const char *text);
    // Shows or hides the bar; shown, the texts are rebuilt.
    void DelayShow(int show);

    // LcOpStateWatcher
    void Notify(unsigned parts, Access access) override;
    void NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access) override;
    void NotifyEvent(const LcOpStateEvent *event, Access access) override;
    // LcOmCmdHandler
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;
    // The dock bar's caption update (which follows the focus) stays reachable.
    using LcOmResizableDialogBar::OnUpdateCmdUI;
    void OnIdleUpdate() override;

    void OnClear();
    void OnTransform();

    LcOmWin32KernelEx *GetKernel() const { return m_kernel; }
    LcOmEmbeddedToolBar *GetToolBar() const { return m_tool_bar; }
    QLabel *GetText(unsigned id) const;
    // How many times SetDlgText filled the texts (for tests of the paint
    // and notification paths).
    int GetSetTextCount() const { return m_set_text_count; }

protected:
    QSize BuildTemplate(QWidget *client, const char *templateName) override;
    bool event(QEvent *event) override;

private:
    LcOpMeasureTool *Tool() const;

    LcOmEmbeddedToolBar *m_tool_bar = nullptr;
    LcOmWin32KernelEx *m_kernel = nullptr;
    int m_painted_width = -1;
    std::map<unsigned, QString> m_label_templates;
    int m_set_text_count = 0;
};
