// The measure bar: mode buttons over the measure tool, and its results in
// the user's display units.
#include "measure/LcOmMeasureBar.h"

#include <QAction>
#include <QEvent>
#include <QLabel>

#include <cmath>

#include "error/LcUComponent.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "partition/LcOaPartition.h"
#include "selection/LcOpSelection.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "toolbar/LcOmEmbeddedToolBar.h"
#include "tool/LcOpMeasureTool.h"
#include "unit/LcOaGlobalProps.h"

namespace
{

struct ModeEntry
{
    unsigned command;
    LcOpKernelTool::Tool tool;
};
// Init uses this table through ToolOfCommand to decide which buttons can be checked, OnCmdMsg to
// choose the tool and OnUpdateCmdUI to set the check. A mode added here reaches all three; a
// command not listed is treated as one that acts once.
const ModeEntry kModes[] = {
    {LcOmMeasureBar::kCmdPointToPoint, LcOpKernelTool::eMEASURE_POINT_TO_POINT},
    {LcOmMeasureBar::kCmdPointToMany, LcOpKernelTool::eMEASURE_POINT_TO_MANY_POINTS},
    {LcOmMeasureBar::kCmdPointLine, LcOpKernelTool::eMEASURE_POINT_STRING},
    {LcOmMeasureBar::kCmdAccumulate, LcOpKernelTool::eMEASURE_ACCUMULATIVE_POINTS},
    {LcOmMeasureBar::kCmdAngle, LcOpKernelTool::eMEASURE_ANGLE},
    {LcOmMeasureBar::kCmdArea, LcOpKernelTool::eMEASURE_AREA},
};

// The rows of the template: the unit label and the x, y, z texts.
struct Row
{
    int label;
    int x, y, z;
    // English fallback for the label, used when the module has no string; its "%s" is where
    // RewriteLabel puts the unit.
    const char *text;
};
// The order is fixed: BuildTemplate pairs these rows by index with its label texts, and SetDlgText
// writes the first point to row 0, the second to row 1 and the difference to row 2.
const Row kRows[] = {
    {LcOmMeasureBar::eIDC_FIRST_LABEL, LcOmMeasureBar::eIDC_FIRST_X, LcOmMeasureBar::eIDC_FIRST_Y,
     LcOmMeasureBar::eIDC_FIRST_Z, "First (%s)"},
    {LcOmMeasureBar::eIDC_SECOND_LABEL, LcOmMeasureBar::eIDC_SECOND_X, LcOmMeasureBar::eIDC_SECOND_Y,
     LcOmMeasureBar::eIDC_SECOND_Z, "Second (%s)"},
    {LcOmMeasureBar::eIDC_DIFF_LABEL, LcOmMeasureBar::eIDC_DIFF_X, LcOmMeasureBar::eIDC_DIFF_Y,
     LcOmMeasureBar::eIDC_DIFF_Z, "Difference (%s)"},
};

// Template geometry: the toolbar row, then one row per point, then the
// value.
constexpr int kToolBarHeight = 26;
// With these sizes the rows start at 30, 54 and 78 and the value row at 102, ending at 122 of the
// template's 128. Across, the cells start at 96, 158 and 220, and the last ends at 278 of 280. A
// larger size here needs a larger template too.
constexpr int kRowHeight = 20;
constexpr int kRowGap = 4;
constexpr int kLabelWidth = 88;
constexpr int kColumnWidth = 58;

} // namespace

// Since 0 means "not a mode command" to the callers, a tool whose enum value is 0 could not be
// chosen through the table.
int LcOmMeasureBar::ToolOfCommand(unsigned command)
{
    for (const ModeEntry &mode : kModes)
        if (mode.command == command)
            return mode.tool;
    return 0;
}

void LcOmMeasureBar::PrintValue(QString *out, double value, LcOpMeasureTool::ValueType type,
                                LcOaUnit::Linear model, const LcOaGlobalProps &props)
{
    if (!out)
        return;
    // If one conversion multiplies by 1000, an area of 2 becomes 2000 here and 2000000 once
    // printed as a length. The zero test below sees the 2000, so for an area it applies after the
    // first conversion, and for a length before any.
    if (type == LcOpMeasureTool::eVALUE_AREA)
        // An area is a length squared: one conversion here, the other as
        // the number is printed as a length.
        value *= LcOaUnit::ScaleFactor(model, props.m_unit_props.m_linear_unit);
    // Not a number shows as it is; only a true small magnitude is zeroed.
    if (std::fabs(value) < kZeroBelow)
        value = 0.0;
    // An angle is handed over as radians whatever the model's linear unit is, so model has no
    // effect on it.
    if (type == LcOpMeasureTool::eVALUE_ANGLE)
        LcOmString::PrintLocalisedNumber(out, value, LcOaUnit::eRADIANS, props, 0);
    else
        LcOmString::PrintLocalisedNumber(out, value, model, props, 0);
}

LcOmMeasureBar::LcOmMeasureBar(const LcOmDesktopResourceModule *module) : LcOmBar(module)
{
    setObjectName(QStringLiteral("LcOmMeasureBar"));
}

LcOmMeasureBar::~LcOmMeasureBar()
{
    // Ends the watch while this class's Notify overrides still exist; once this destructor has
    // finished, a virtual call would no longer reach them.
    EndWatch();
}

// Builds the controls in code, so the template name is not used. The ids given here are the ones
// GetText and AddControl look up later.
QSize LcOmMeasureBar::BuildTemplate(QWidget *client, const char *)
{
    // A measurement is copied from the bar; the unit labels are plain.
    const auto makeText = [client](int id, const QRect &rect, const QString &text = QString()) {
        QLabel *label = MakeControl<QLabel>(client, id, rect, text);
        // Keeps Qt from guessing the format, so a text that happens to look like markup is shown
        // as written.
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    int top = kToolBarHeight + kRowGap;
    // The unit labels' first texts (their templates) are the module's
    // strings of their control ids, English ones without.
    const QString rowText[] = {ModuleText(eIDC_FIRST_LABEL, kRows[0].text),
                               ModuleText(eIDC_SECOND_LABEL, kRows[1].text),
                               ModuleText(eIDC_DIFF_LABEL, kRows[2].text)};
    for (int r = 0; r < 3; ++r) {
        const Row &row = kRows[r];
        makeText(row.label, QRect(4, top, kLabelWidth, kRowHeight), rowText[r]);
        const int ids[3] = {row.x, row.y, row.z};
        for (int c = 0; c < 3; ++c) {
            QLabel *text = makeText(
                ids[c], QRect(8 + kLabelWidth + c * (kColumnWidth + 4), top, kColumnWidth, kRowHeight));
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        top += kRowHeight + kRowGap;
    }
    makeText(eIDC_VALUE_LABEL, QRect(4, top, kLabelWidth, kRowHeight));
    QLabel *value = makeText(eIDC_VALUE, QRect(8 + kLabelWidth, top, 3 * kColumnWidth + 8, kRowHeight));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return QSize(kTemplateWidth, kTemplateHeight);
}

// Gives null when there is no such control or it is not a label; callers test for that before
// writing.
QLabel *LcOmMeasureBar::GetText(unsigned id) const
{
    return qobject_cast<QLabel *>(LcOmUtils::GetDlgItem(GetClient(), int(id)));
}

int LcOmMeasureBar::Init(LcOmWin32KernelEx *kernel)
{
    if (!kernel)
        return 0;
    m_kernel = kernel;
    BeginWatch(kernel, kWatchMask);
    // The tool's own event reports new results to NotifyEvent, while the two element classes below
    // arrive at NotifyElement.
    if (LcOpMeasureTool *tool = Tool())
        AddWatch(tool->GetEvent());
    AddWatch(LcOpKernelTool::GetToolElementClass());
    AddWatch(LcOpShadNodeAttribsElement::GetClass());

    // The mode buttons can be checked; the others act once.
    m_tool_bar = MakeToolBar(
        GetClient(), kToolBarResource, int(kToolBarId), "LcOmMeasureBarToolBar",
        QRect(0, 2, kTemplateWidth - 1, kToolBarHeight - 2),
        [](unsigned id) { return ToolOfCommand(id) != 0; }, [this](unsigned id) { OnCmdMsg(id); });
    if (!m_tool_bar)
        return 0;
    setWindowTitle(ModuleText(kTitle, "Measure"));
    m_tool_bar->show();

    using namespace LcOmDlgItemEnum;
    // The x cells anchor their outer edge and scale the inner one, the y cells scale both, and the
    // z cells mirror the x cells. The three columns so share a change of width and keep their
    // order.
    for (int id : {eIDC_FIRST_X, eIDC_SECOND_X, eIDC_DIFF_X})
        AddControl(id, eRT_ANCHOR, eRT_SCALE, eRT_NONE, eRT_NONE);
    for (int id : {eIDC_FIRST_Y, eIDC_SECOND_Y, eIDC_DIFF_Y})
        AddControl(id, eRT_SCALE, eRT_SCALE, eRT_NONE, eRT_NONE);
    for (int id : {eIDC_FIRST_Z, eIDC_SECOND_Z, eIDC_DIFF_Z})
        AddControl(id, eRT_SCALE, eRT_ANCHOR, eRT_NONE, eRT_NONE);
    AddControl(eIDC_VALUE, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_NONE);
    AddControl(m_tool_bar, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_NONE);
    ResizeControls();

    // Only the labels are filled here; the values wait for the bar to be shown, when event calls
    // SetDlgText.
    ChangeUnitLabels();
    ChangeValueLabel();
    return 1;
}

// Asked of the kernel at each use rather than kept, so no pointer to the tool is stored in the
// bar.
LcOpMeasureTool *LcOmMeasureBar::Tool() const
{
    return m_kernel ? m_kernel->EditMeasureTool() : nullptr;
}

void LcOmMeasureBar::SetDlgText()
{
    const LcOaGlobalProps *props = m_kernel ? m_kernel->GetGlobalProps() : nullptr;
    const LcOpMeasureTool *tool = Tool();
    if (!props || !tool)
        return;
    ++m_set_text_count;
    const LcOaPartition *partition = m_kernel->GetPartition();
    // Without a partition the results are taken to be in metres.
    const LcOaUnit::Linear model =
        partition ? LcOaUnit::Linear(partition->GetLinearUnits()) : LcOaUnit::eMETRES;
    auto length = [&](double value) {
        QString text;
        PrintValue(&text, value, LcOpMeasureTool::eVALUE_DISTANCE, model, *props);
        return text;
    };
    auto put = [&](int id, const QString &text) {
        if (QLabel *label = GetText(unsigned(id)))
            label->setText(text);
    };
    // A result that is not valid blanks its three cells, so numbers of an earlier measurement do
    // not stay beside newer ones.
    auto putVector = [&](const Row &row, bool valid, double x, double y, double z) {
        put(row.x, valid ? length(x) : QString());
        put(row.y, valid ? length(y) : QString());
        put(row.z, valid ? length(z) : QString());
    };
    LcLPos3f first(0, 0, 0), second(0, 0, 0);
    LcLVec3f diff(0, 0, 0);
    const bool hasFirst = tool->GetCalcFirstPos(first) != 0;
    const bool hasSecond = tool->GetCalcEndPos(second) != 0;
    const bool hasDiff = tool->GetCalcDiff(diff) != 0;
    putVector(kRows[0], hasFirst, first[0], first[1], first[2]);
    putVector(kRows[1], hasSecond, second[0], second[1], second[2]);
    putVector(kRows[2], hasDiff, diff[0], diff[1], diff[2]);

    LcOpMeasureTool::ValueType type = LcOpMeasureTool::eVALUE_NONE;
    double value = 0.0;
    // Stays empty when the tool has no value, which clears the value cell.
    QString text;
    if (tool->GetCalcValue(type, value) && type != LcOpMeasureTool::eVALUE_NONE)
        PrintValue(&text, value, type, model, *props);
    put(eIDC_VALUE, text);
    GetClient()->update();
}

void LcOmMeasureBar::RewriteLabel(unsigned id, const char *text)
{
    QLabel *label = GetText(id);
    if (!label)
        return;
    auto found = m_label_templates.find(id);
    // The first call takes the text on screen as the template, so the label must still hold its
    // "%s" text then. After "First (%s)" has become "First (mm)", a change to metres starts again
    // from the stored text and gives "First (m)".
    if (found == m_label_templates.end())
        found = m_label_templates.emplace(id, label->text()).first;
    label->setText(LcOmString::MakeLabel(found->second, text));
}

void LcOmMeasureBar::ChangeUnitLabels()
{
    const LcOaGlobalProps *props = m_kernel ? m_kernel->GetGlobalProps() : nullptr;
    if (!props)
        return;
    QString unit;
    LcOmString::GetUserLinearUnitAbbreviation(&unit, props);
    // Kept in a local because constData points into it and the loop uses that pointer for all
    // three labels.
    const QByteArray bytes = unit.toUtf8();
    for (unsigned id : {eIDC_FIRST_LABEL, eIDC_SECOND_LABEL, eIDC_DIFF_LABEL})
        RewriteLabel(id, bytes.constData());
}

void LcOmMeasureBar::ChangeValueLabel()
{
    const LcOaGlobalProps *props = m_kernel ? m_kernel->GetGlobalProps() : nullptr;
    const LcOpMeasureTool *tool = Tool();
    QLabel *label = GetText(eIDC_VALUE_LABEL);
    if (!props || !label)
        return;
    QString linear, angular;
    LcOmString::GetUserLinearUnitAbbreviation(&linear, props);
    LcOmString::GetUserAngularUnitAbbreviation(&angular, props);
    // The type comes from the tool's mode, not from a computed value, so the label can name the
    // quantity before anything is measured. Without a tool it is eVALUE_NONE and the label is
    // cleared.
    const LcOpMeasureTool::ValueType type = tool ? tool->GetToolValueType() : LcOpMeasureTool::eVALUE_NONE;
    QString text;
    switch (type) {
    case LcOpMeasureTool::eVALUE_DISTANCE:
        text = LcOmString::MakeLabel(ModuleText(kLengthLabel, "Distance (%s)"), linear.toUtf8().constData());
        break;
    case LcOpMeasureTool::eVALUE_ANGLE:
        text = LcOmString::MakeLabel(ModuleText(kAngleLabel, "Angle (%s)"), angular.toUtf8().constData());
        break;
    case LcOpMeasureTool::eVALUE_AREA:
        text = LcOmString::MakeLabel(ModuleText(kAreaLabel, "Area (%s\u00b2)"), linear.toUtf8().constData());
        break;
    default:
        break;
    }
    label->setText(text);
}

void LcOmMeasureBar::DelayShow(int show)
{
    // Shown, the texts are rebuilt (event, ShowToParent).
    setVisible(show != 0);
}

void LcOmMeasureBar::Notify(unsigned parts, Access access)
{
    // One watched bit is enough: with the mask 0x24000, parts of 0x4000 pass and 0x1000 does not.
    // isHidden is true only for a bar hidden itself, so one whose parent is not visible still
    // updates.
    if (access != eACCESS_NOTIFY || isHidden() || !(parts & kWatchMask))
        return;
    SetDlgText();
    ChangeUnitLabels();
    ChangeValueLabel();
}

void LcOmMeasureBar::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access access)
{
    if (access != eACCESS_NOTIFY || !elementClass)
        return;
    // A change of the tool element can alter the kind of value, so the label alone is redone; a
    // node attribute change can move the measured points, so the values are read again too.
    if (elementClass == LcOpKernelTool::GetToolElementClass()) {
        ChangeValueLabel();
    } else if (elementClass == LcOpShadNodeAttribsElement::GetClass()) {
        SetDlgText();
        ChangeUnitLabels();
        ChangeValueLabel();
    }
}

void LcOmMeasureBar::NotifyEvent(const LcOpStateEvent *event, Access access)
{
    const LcOpMeasureTool *tool = Tool();
    // Events are told apart by address, against the event of the tool the kernel gives now.
    if (access == eACCESS_NOTIFY && tool && event == tool->GetEvent() && !isHidden())
        SetDlgText();
}

// Gives 1 for a command that belongs to the bar, even if there is no kernel or tool to act on, and
// 0 for one it does not know.
int LcOmMeasureBar::OnCmdMsg(unsigned id)
{
    if (const int tool = ToolOfCommand(id)) {
        if (m_kernel)
            m_kernel->SetTool(LcOpKernelTool::Tool(tool), nullptr);
        return 1;
    }
    if (id == kCmdClear) {
        OnClear();
        return 1;
    }
    if (id == kCmdTransform) {
        OnTransform();
        return 1;
    }
    return 0;
}

int LcOmMeasureBar::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    const unsigned id = cmdUI->GetID();
    if (const int tool = ToolOfCommand(id)) {
        cmdUI->Enable(m_kernel != nullptr);
        cmdUI->SetCheck(m_kernel && m_kernel->GetTool() == tool ? 1 : 0);
        return 1;
    }
    if (id == kCmdTransform) {
        const LcOpMeasureTool *tool = Tool();
        const LcOpSelection *selection = m_kernel ? m_kernel->GetSelection() : nullptr;
        bool enable = false;
        // A transform needs a selection and something to move it by: a difference, or a measured
        // angle. An area or a length without a difference leaves the button disabled.
        if (tool && selection && selection->GetNumPaths() > 0) {
            LcOpMeasureTool::ValueType type = LcOpMeasureTool::eVALUE_NONE;
            double value = 0.0;
            LcLVec3f diff(0, 0, 0);
            enable = tool->GetCalcDiff(diff) != 0 ||
                     (tool->GetCalcValue(type, value) != 0 && type == LcOpMeasureTool::eVALUE_ANGLE);
        }
        cmdUI->Enable(enable);
        return 1;
    }
    if (id == kCmdClear) {
        cmdUI->Enable(Tool() != nullptr);
        return 1;
    }
    return 0;
}

void LcOmMeasureBar::OnIdleUpdate()
{
    UpdateToolBar(m_tool_bar, [this](LcOmCmdUI *ui) { return OnUpdateCmdUI(ui); });
}

void LcOmMeasureBar::OnClear()
{
    if (LcOpMeasureTool *tool = Tool())
        tool->Reset(1);
}

void LcOmMeasureBar::OnTransform()
{
    LcOmCmdUI ui(kCmdTransform);
    // Runs the button's own test again at the moment of the command, because the state on the
    // toolbar is only as recent as the last idle update.
    OnUpdateCmdUI(&ui);
    if (LcOpMeasureTool *tool = Tool(); tool && ui.m_enabled)
        tool->DoSelectionTransform(m_kernel);
}

bool LcOmMeasureBar::event(QEvent *event)
{
    // However the bar comes back (its command, the layout, a tab), what
    // it missed while hidden is shown.
    if (event->type() == QEvent::ShowToParent) {
        SetDlgText();
        ChangeUnitLabels();
        ChangeValueLabel();
    }
    // SetDlgText changes labels and asks for a repaint, so doing it at every paint would keep the
    // bar repainting. The stored width limits it to once per width; the initial -1 makes the first
    // paint count as a change.
    if (event->type() == QEvent::Paint && width() != m_painted_width) {
        SetDlgText();
        m_painted_width = width();
    }
    // The base class still gets each event, after the texts are set, so a paint handled there
    // comes after the update.
    return LcOmResizableDialogBar::event(event);
}
