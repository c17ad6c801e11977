// The redline bar: the redline tools, and the pen that new redlines are
// drawn with, kept between runs.
#include "redline/LcOmRedlineBar.h"

#include <QAction>
#include <QColorDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "doc/LcOmDoc.h"
#include "error/LcUComponent.h"
#include "kernelex/LcOpKernelEx.h"
#include "registry/LcOpRegistry.h"
#include "registry/LcUSysRegistry.h"
#include "standard/LcOpRedlineElement.h"
#include "string/LcUStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "tool/LcOmWin32RedlineTool.h"
#include "toolbar/LcOmEmbeddedToolBar.h"

namespace
{

// Settings are read from the user's copy, then the older versions', and a
// missing value is written back with its default; written to the user's.
constexpr LcUSysRegistry::Mode kReadMode = 11;
constexpr LcUSysRegistry::Mode kWriteMode = 9;

// Template geometry: the toolbar row, then the width and the colour.
constexpr int kTemplateWidth = 220;
constexpr int kTemplateHeight = 60;
constexpr int kToolBarHeight = 26;

// The text may be null, and a std::string must not be built from a null pointer, so that case
// gives an empty section name.
std::string Section()
{
    LcUStringBuffer section;
    LcOpRegistry::MakeOptionsSection(&section, LcOmRedlineBar::kSection);
    return section.GetString() ? section.GetString() : "";
}

// A tag drawn when the module has no tag picture: a red label with its
// hole.
QImage DrawnTag()
{
    QImage image(LcOmRedlineBar::kTagImageWidth, LcOmRedlineBar::kTagImageHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0x26, 0x30, 0x3a));
    painter.setBrush(QColor(0xc8, 0x3c, 0x3c));
    const QPoint outline[] = {{1, 8}, {5, 3}, {14, 3}, {14, 13}, {5, 13}};
    painter.drawPolygon(outline, 5);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(5, 8), 1, 1);
    return image;
}

} // namespace

// Each row joins two command ids, a toolbar one and a menu one, to a kernel tool: 43259 and 43358
// both choose the pen. The last value tells whether a redline element must exist first; only the
// tag can be chosen without one.
const LcOmRedlineBar::ToolEntry LcOmRedlineBar::kTools[8] = {
    {43259, 43358, LcOpKernelTool::eREDLINE_PEN, 1},        {43248, 43359, LcOpKernelTool::eREDLINE_LINE, 1},
    {43251, 43361, LcOpKernelTool::eREDLINE_ELLIPSE, 1},    {43252, 43362, LcOpKernelTool::eREDLINE_CLOUD, 1},
    {43287, 43360, LcOpKernelTool::eREDLINE_LINESTRING, 1}, {43249, 43357, LcOpKernelTool::eREDLINE_TAG, 0},
    {43255, 43356, LcOpKernelTool::eREDLINE_TEXT, 1},       {43254, 43363, LcOpKernelTool::eREDLINE_ERASE, 1},
};

// Either id of a row finds it. Null means the command is not a redline tool, and the callers then
// try the colour button.
const LcOmRedlineBar::ToolEntry *LcOmRedlineBar::FindTool(unsigned command)
{
    for (const ToolEntry &entry : kTools)
        if (entry.command == command || entry.menuCommand == command)
            return &entry;
    return nullptr;
}

double LcOmRedlineBar::ClampComponent(double value, double fallback)
{
    // std::clamp would pass a NaN through, so non-finite values are sorted out first. An infinity
    // also gives the fallback, not 1; a plain 1.7 gives 1.
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, 0.0, 1.0);
}

int LcOmRedlineBar::ClampWidth(int width)
{
    return std::clamp(width, kMinWidth, kMaxWidth);
}

LcOmRedlineBar::LcOmRedlineBar(const LcOmDesktopResourceModule *module)
    : LcOmBar(module), m_image_list(kTagImageWidth, kTagImageHeight)
{
    setObjectName(QStringLiteral("LcOmRedlineBar"));
}

// Writing needs the state, since the current pen is read from its tool, so the state must still
// exist here. A bar that was never given a state, or that has already saved, writes nothing.
LcOmRedlineBar::~LcOmRedlineBar()
{
    // The pen in use is kept for the next run.
    if (m_state && !m_saved)
        WriteSettings();
    EndWatch();
}

QSize LcOmRedlineBar::BuildTemplate(QWidget *client, const char *)
{
    // The controls start at 26 + 6 = 32 and are 22 high, so they end at 54, inside the template's
    // 60.
    const int top = kToolBarHeight + 6;
    auto *label = MakeControl<QLabel>(client, 0, QRect(4, top, 44, 22), QStringLiteral("&Width:"));
    m_spin = MakeControl<QSpinBox>(client, eIDC_WIDTH_SPIN, QRect(50, top, 48, 22));
    m_spin->setObjectName(QStringLiteral("LcOmRedlineBarWidth"));
    // The spin's edit is the width's edit box.
    if (QLineEdit *edit = m_spin->findChild<QLineEdit *>())
        LcOmDesktopResourceModule::SetControlId(edit, eIDC_WIDTH);
    // The buddy makes the label's shortcut, Alt+W, move the focus to the spin box.
    label->setBuddy(m_spin);
    m_color_button =
        MakeControl<QPushButton>(client, eIDC_COLOR, QRect(106, top, 90, 22), QStringLiteral("&Colour..."));
    m_color_button->setObjectName(QStringLiteral("LcOmRedlineBarColour"));
    // Checkable so that OnIdleUpdate can show it pressed.
    m_color_button->setCheckable(true);
    return QSize(kTemplateWidth, kTemplateHeight);
}

// Null when there is no state yet or the state is not of the extended kernel class; the callers
// test for it.
LcOpKernelEx *LcOmRedlineBar::Kernel() const
{
    return dynamic_cast<LcOpKernelEx *>(m_state);
}

// Looked up afresh on each call and not kept, so the bar holds no pointer to a tool that the
// kernel may have replaced. Null when the kernel's redline tool is of another class.
LcOmWin32RedlineTool *LcOmRedlineBar::GetRedlineTool() const
{
    LcOpKernelEx *kernel = Kernel();
    return kernel ? dynamic_cast<LcOmWin32RedlineTool *>(kernel->EditRedlineTool()) : nullptr;
}

int LcOmRedlineBar::Init(LcOpState *state)
{
    if (!state)
        return 0;
    m_state = state;
    // The watch brings the NotifyElement calls that leave a redline tool once its element is gone;
    // the destructor ends it.
    BeginWatch(state, kWatchMask);
    AddWatch(LcOpRedlineElement::GetClass());

    // Every button chooses a pen, a shape or the tag: all can be checked.
    m_tool_bar = MakeToolBar(
        GetClient(), kToolBarResource, int(kToolBarId), "LcOmRedlineBarToolBar",
        QRect(0, 2, kTemplateWidth - 1, kToolBarHeight - 2), [](unsigned) { return true; },
        [this](unsigned id) { OnCmdMsg(id); });
    if (!m_tool_bar)
        return 0;
    m_tool_bar->show();
    setWindowTitle(ModuleText(kTitle, "Redline"));

    // The stored pen goes into the tool before the controls are filled, because DoDataExchange and
    // ShowColor read the tool and not the members.
    ReadSettings();
    if (LcOmWin32RedlineTool *tool = GetRedlineTool()) {
        tool->SetCurLineThickness(m_line_width);
        tool->SetCurLineColor(m_red, m_green, m_blue);
    }

    using namespace LcOmDlgItemEnum;
    AddControl(m_tool_bar, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE, eRT_NONE);
    ResizeControls();

    // The range comes before the value, since a spin box cuts a value to its current range. The
    // signals are connected last, so filling the controls does not call the handlers.
    m_spin->setRange(kMinWidth, kMaxWidth);
    DoDataExchange(1);
    QObject::connect(m_spin, &QSpinBox::valueChanged, this, [this] { OnLineThicknessChange(); });
    QObject::connect(m_color_button, &QPushButton::clicked, this, [this] { OnSelectColor(); });
    ShowColor();
    TagSetup();
    return 1;
}

// Clamping after the read guards against damaged settings: a width outside the limits is pulled to
// the nearest one and a non-finite component takes its default. With nothing stored the pen is red
// with width 1.
void LcOmRedlineBar::ReadSettings()
{
    const std::string section = Section();
    m_line_width = ClampWidth(LcUSysRegistry::GetInt32(section.c_str(), kWidthValue, 1, kReadMode));
    m_red = ClampComponent(LcUSysRegistry::GetFloat(section.c_str(), kRedValue, 1.0, kReadMode), 1.0);
    m_green = ClampComponent(LcUSysRegistry::GetFloat(section.c_str(), kGreenValue, 0.0, kReadMode), 0.0);
    m_blue = ClampComponent(LcUSysRegistry::GetFloat(section.c_str(), kBlueValue, 0.0, kReadMode), 0.0);
}

void LcOmRedlineBar::WriteSettings()
{
    // The tool holds the pen in use, as colour and width changes go there and not to the members.
    // Without a tool, the values last read or written are stored again.
    if (const LcOmWin32RedlineTool *tool = GetRedlineTool()) {
        double r = m_red, g = m_green, b = m_blue;
        tool->GetCurLineColor(r, g, b);
        m_red = ClampComponent(r, m_red);
        m_green = ClampComponent(g, m_green);
        m_blue = ClampComponent(b, m_blue);
        m_line_width = ClampWidth(tool->GetCurLineThickness());
    }
    const std::string section = Section();
    LcUSysRegistry::SetInt32(section.c_str(), kWidthValue, m_line_width, kWriteMode);
    LcUSysRegistry::SetFloat(section.c_str(), kRedValue, m_red, kWriteMode);
    LcUSysRegistry::SetFloat(section.c_str(), kGreenValue, m_green, kWriteMode);
    LcUSysRegistry::SetFloat(section.c_str(), kBlueValue, m_blue, kWriteMode);
    // Keeps the destructor from writing a second time.
    m_saved = 1;
}

// Nonzero load copies the tool's width to the spin box, zero copies the spin box to the tool.
// Without a state, tool or spin box nothing moves.
void LcOmRedlineBar::DoDataExchange(int load)
{
    LcOmWin32RedlineTool *tool = GetRedlineTool();
    if (!m_state || !tool || !m_spin)
        return;
    // setValue emits valueChanged at once; the flag makes OnLineThicknessChange ignore it, so a
    // load is not written straight back to the tool.
    m_exchanging = 1;
    if (load)
        m_spin->setValue(ClampWidth(tool->GetCurLineThickness()));
    else
        tool->SetCurLineThickness(ClampWidth(m_spin->value()));
    m_exchanging = 0;
}

void LcOmRedlineBar::OnLineThicknessChange()
{
    if (!m_exchanging)
        DoDataExchange(0);
}

void LcOmRedlineBar::ShowColor()
{
    if (!m_color_button)
        return;
    // The members serve as the colour when there is no tool to ask.
    double r = m_red, g = m_green, b = m_blue;
    if (const LcOmWin32RedlineTool *tool = GetRedlineTool())
        tool->GetCurLineColor(r, g, b);
    QPixmap swatch(12, 12);
    // Components are cut to 0..1, then scaled and truncated: 0.5 gives 127.
    swatch.fill(QColor(int(ClampComponent(r, 0) * 255), int(ClampComponent(g, 0) * 255),
                       int(ClampComponent(b, 0) * 255)));
    m_color_button->setIcon(QIcon(swatch));
}

void LcOmRedlineBar::OnSelectColor()
{
    LcOmWin32RedlineTool *tool = GetRedlineTool();
    if (!tool)
        return;
    double r = 0, g = 0, b = 0;
    tool->GetCurLineColor(r, g, b);
    // Each component times 255, truncated.
    const QColor initial(int(ClampComponent(r, 0) * 255), int(ClampComponent(g, 0) * 255),
                         int(ClampComponent(b, 0) * 255));
    QColor chosen;
    int ok = 0;
    // A function set in m_color_dialog takes the place of the real dialog and reports its result
    // in the same way.
    if (m_color_dialog) {
        ok = m_color_dialog(this, initial, &chosen);
    } else {
        QColorDialog dialog(initial, this);
        dialog.setObjectName(QStringLiteral("LcOmRedlineBarColourDialog"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        ok = dialog.exec() == QDialog::Accepted;
        chosen = dialog.selectedColor();
    }
    // A cancelled dialog or an invalid colour leaves the pen as it was. The members are brought up
    // to date later, by WriteSettings.
    if (ok && chosen.isValid()) {
        tool->SetCurLineColor(chosen.red() * kByteToComponent, chosen.green() * kByteToComponent,
                              chosen.blue() * kByteToComponent);
        ShowColor();
    }
}

// Nonzero when the state has a redline element. The message is for commands the user gave; the
// idle update passes 0, or the box would come up again and again.
int LcOmRedlineBar::CheckElement(int warn)
{
    if (m_state && LcOpRedlineElement::Get(m_state))
        return 1;
    if (warn) {
        // The text is kept in a named variable so that the pointer passed on stays valid during
        // the call.
        const std::u16string text =
            ModuleText(kNoElementText, "There is nothing to draw redlines on: open a document first.")
                .toStdU16String();
        LcOmString::AfxMessageBox(reinterpret_cast<const unsigned short *>(text.c_str()));
    }
    return 0;
}

void LcOmRedlineBar::TagSetup()
{
    // Starting from an empty list keeps the tag as its only picture, even if this runs again.
    m_image_list = LcOmImageList(kTagImageWidth, kTagImageHeight);
    std::vector<QImage> images, masks;
    const LcOmDesktopResourceModule *module = GetResourceModule();
    if (module && module->LoadBitmapStrip(kTagImage, kTagImageWidth, &images) && !images.empty()) {
        // The format needs an alpha channel, or the mask could not make pixels transparent. A mask
        // that is missing or differs in size is ignored and the picture is used whole.
        QImage image = images.front().convertToFormat(QImage::Format_ARGB32);
        // A light mask pixel makes the picture's pixel transparent.
        if (module->LoadBitmapStrip(kTagMask, kTagImageWidth, &masks) && !masks.empty() &&
            masks.front().size() == image.size())
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(masks.front().pixel(x, y)) > 127)
                        image.setPixel(x, y, qRgba(0, 0, 0, 0));
        m_image_list.Add(image);
    } else {
        m_image_list.Add(DrawnTag());
    }
    // The list is filled before it is handed over; a state that is not a document does not get
    // one.
    if (auto *document = dynamic_cast<LcOmDoc *>(m_state))
        document->AddCommentImageList(kImageListName, m_image_list);
}

void LcOmRedlineBar::DelayShow(int show)
{
    setVisible(show != 0);
    // Set here as well as in event(), because showing a bar that is already shown sends no event.
    if (LcOmWin32RedlineTool *tool = GetRedlineTool())
        tool->SetEnabled(show ? 1 : 0);
}

bool LcOmRedlineBar::event(QEvent *event)
{
    // However the bar is shown or hidden (its command, its close button,
    // the layout), redlining follows it.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        if (LcOmWin32RedlineTool *tool = GetRedlineTool())
            tool->SetEnabled(event->type() == QEvent::ShowToParent ? 1 : 0);
    // The event is passed on in every case, so the base class still does its own work for it.
    return LcOmResizableDialogBar::event(event);
}

void LcOmRedlineBar::Notify(unsigned, Access) {}

void LcOmRedlineBar::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access access)
{
    // Only the notification of the redline element class matters, and only when the state no
    // longer has such an element.
    if (access != eACCESS_NOTIFY || elementClass != LcOpRedlineElement::GetClass())
        return;
    LcOpKernelEx *kernel = Kernel();
    if (!kernel || LcOpRedlineElement::Get(m_state))
        return;
    const int tool = kernel->GetTool();
    // The range test relies on the kernel numbering the redline tools in one run from pen to
    // erase. Any other current tool is left alone.
    if (tool >= LcOpKernelTool::eREDLINE_PEN && tool <= LcOpKernelTool::eREDLINE_ERASE)
        kernel->SetTool(LcOpKernelTool::eSELECT, nullptr);
}

void LcOmRedlineBar::SetTool(int tool)
{
    if (LcOpKernelEx *kernel = Kernel())
        kernel->SetTool(LcOpKernelTool::Tool(tool), nullptr);
}

int LcOmRedlineBar::OnCmdMsg(unsigned id)
{
    if (const ToolEntry *entry = FindTool(id)) {
        // Without an element the command still counts as handled: the user has seen the message,
        // and no other handler should be offered the command.
        if (entry->needsElement && !CheckElement(1))
            return 1;
        SetTool(entry->tool);
        return 1;
    }
    if (id == eIDC_COLOR) {
        OnSelectColor();
        return 1;
    }
    return 0;
}

int LcOmRedlineBar::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    const unsigned id = cmdUI->GetID();
    if (const ToolEntry *entry = FindTool(id)) {
        const LcOpKernelEx *kernel = Kernel();
        // A tool is current when the kernel has it selected, whoever selected it, so the buttons
        // also follow changes made elsewhere.
        const int current = kernel && kernel->GetTool() == entry->tool;
        if (id == entry->menuCommand) {
            // The menu's entries: only with a redline element; erase is
            // never shown checked there.
            cmdUI->Enable(CheckElement(0) != 0);
            if (entry->tool != LcOpKernelTool::eREDLINE_ERASE)
                cmdUI->SetCheck(current);
        } else {
            // Unlike the menu entry, the button stays enabled without an element; a click then
            // reaches OnCmdMsg, which explains what is missing.
            cmdUI->Enable(kernel != nullptr);
            cmdUI->SetCheck(current);
        }
        return 1;
    }
    if (id == eIDC_COLOR) {
        // Always checked: a click toggles the checkable button, and the next idle update presses
        // it in again.
        cmdUI->SetCheck(1);
        return 1;
    }
    return 0;
}

void LcOmRedlineBar::OnIdleUpdate()
{
    if (!m_tool_bar)
        return;
    UpdateToolBar(m_tool_bar, [this](LcOmCmdUI *ui) { return OnUpdateCmdUI(ui); });
    if (m_color_button) {
        // The colour button is not part of the toolbar, so it is updated by a command object of
        // its own. setChecked does not emit clicked, so this does not open the colour dialog.
        LcOmCmdUI ui(eIDC_COLOR);
        if (OnUpdateCmdUI(&ui) && ui.m_check_set)
            m_color_button->setChecked(ui.m_checked != 0);
    }
}
