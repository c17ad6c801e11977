/*
 * Sends a preview handle's settings to its control as style bits, as numbered codes with a word or
 * a pointer, or, for a refresh, as a message to the window. This code keeps no setting in the
 * handle, so a getter asks again each time, and the numeric getters answer 0 when the query fails.
 * The hooks at the end are defaults that do no work of their own.
 */
#include "Widgets/LcWidgetPreview.h"

#include "Api/LcFwTypes.h"
#include "Api/LfRouting.h"
#include "Widgets/LfWidgetChannels.h"

#include <cmath>

namespace
{
// The style bits of the flag setters.
constexpr unsigned long long kModelView = 0x40000, kFitToWindow = 0x80000, kMenuEnabled = 0x100000,
                             kMainThread = 0x200000, kActiveUpdate = 0x400000, kUpdateRenderOff = 0x800000,
                             kAnimation = 0x1000000;
// A ratio of 0 taken from the image.
constexpr double kNoRatioFromImage = -999999.0;
// The value ids of the queries.
constexpr unsigned kViewValue = 1, kSessionViewValue = 2, kStyleValue = 11;
} // namespace

// Style bits mean different things in different handles: 0x100000 is the menu here and AllowSelect
// in the list handle.
unsigned LcWidgetPreview::UseModelView(int on)
{
    return LfWidgetFlag(*this, kModelView, on);
}

unsigned LcWidgetPreview::FitToWindow(int on)
{
    return LfWidgetFlag(*this, kFitToWindow, on);
}

unsigned LcWidgetPreview::EnableMenu(int on)
{
    return LfWidgetFlag(*this, kMenuEnabled, on);
}

unsigned LcWidgetPreview::RenderInMainThread(int on)
{
    return LfWidgetFlag(*this, kMainThread, on);
}

unsigned LcWidgetPreview::EnableActiveUpdate(int on)
{
    return LfWidgetFlag(*this, kActiveUpdate, on);
}

unsigned LcWidgetPreview::DisableUpdateRender(int on)
{
    return LfWidgetFlag(*this, kUpdateRenderOff, on);
}

unsigned LcWidgetPreview::EnableAnimation(int on)
{
    return LfWidgetFlag(*this, kAnimation, on);
}

unsigned LcWidgetPreview::SetRClickMenuFunc(RClickMenuFunc function)
{
    return LfWidgetCode(*this, 0x10000, reinterpret_cast<void *>(function));
}

unsigned LcWidgetPreview::SetSize(unsigned short width, unsigned short height)
{
    // The pointer loses the element type, so the receiver must read two ints, width first. The
    // array lives only until the call returns.
    const int size[2] = {width, height};
    return LfWidgetCode(*this, 0x70000, size);
}

unsigned LcWidgetPreview::SetSessionViewStyle(unsigned style)
{
    return LfWidgetCodeWord(*this, 0x70001, style);
}

unsigned LcWidgetPreview::SetPreviewObject(unsigned object)
{
    return LfWidgetCodeWord(*this, 0x70002, object);
}

unsigned LcWidgetPreview::SetMenuItems(unsigned items)
{
    return LfWidgetCodeWord(*this, 0x70003, items);
}

// GetMouseAction reads this same code back, so the two must change together.
unsigned LcWidgetPreview::SetMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70004, action);
}

unsigned LcWidgetPreview::SetProgressStyle(unsigned style)
{
    return LfWidgetCodeWord(*this, 0x70005, style);
}

unsigned LcWidgetPreview::SetShiftMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70006, action);
}

unsigned LcWidgetPreview::SetLeftClickMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70007, action);
}

// Sends 1 where UnlockUpdate sends 0 over the same code; no count of nested locks is kept here.
unsigned LcWidgetPreview::LockUpdate()
{
    return LfWidgetCodeWord(*this, 0x70008, 1);
}

unsigned LcWidgetPreview::UnlockUpdate()
{
    return LfWidgetCodeWord(*this, 0x70008, 0);
}

unsigned LcWidgetPreview::SetScrollEventMode(unsigned mode)
{
    return LfWidgetCodeWord(*this, 0x70009, mode);
}

unsigned LcWidgetPreview::SetUpdateMethod(unsigned method)
{
    return LfWidgetCodeWord(*this, 0x7000A, method);
}

unsigned LcWidgetPreview::SetCtrlMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x7000B, action);
}

unsigned LcWidgetPreview::SetRButtShiftMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x7000C, action);
}

unsigned LcWidgetPreview::SetRButtCtrlMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x7000D, action);
}

unsigned LcWidgetPreview::SetCtrlShiftMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x7000E, action);
}

unsigned LcWidgetPreview::SetRButtCtrlShiftMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x7000F, action);
}

// The function's type is lost in the pointer, so the receiving side must cast back to MouseFunc
// before it calls.
unsigned LcWidgetPreview::SetMouseMoveFunc(MouseFunc function)
{
    return LfWidgetCode(*this, 0x70010, reinterpret_cast<void *>(function));
}

unsigned LcWidgetPreview::SetLButtonDownFunc(MouseFunc function)
{
    return LfWidgetCode(*this, 0x70011, reinterpret_cast<void *>(function));
}

unsigned LcWidgetPreview::SetLButtonUpFunc(MouseFunc function)
{
    return LfWidgetCode(*this, 0x70012, reinterpret_cast<void *>(function));
}

unsigned LcWidgetPreview::SetRButtMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70013, action);
}

unsigned LcWidgetPreview::SetRightClickMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70014, action);
}

unsigned LcWidgetPreview::SetPercentageSize(unsigned short percent)
{
    return LfWidgetCodeWord(*this, 0x70015, percent);
}

unsigned LcWidgetPreview::SetNextMouseAction(unsigned action)
{
    return LfWidgetCodeWord(*this, 0x70016, action);
}

// Packs both arguments into one double, whose sign tells whether the ratio comes from the image.
// (1.5, 0) sends 1.5, (1.5, 1) sends -1.5, and a ratio of -1.5 counts as 1.5.
unsigned LcWidgetPreview::SetAspectRatio(double ratio, int fromImage)
{
    double value = std::fabs(ratio);
    // Zero cannot carry the sign, as -0.0 compares equal to 0, so a ratio of 0 from the image goes
    // out as -999999.
    if (fromImage)
        value = value == 0 ? kNoRatioFromImage : -value;
    return LfWidgetCode(*this, 0x70017, &value);
}

_LtEntity *LcWidgetPreview::GetSessionView() const
{
    // The cast is unchecked: value 2 must go with _LtEntity and value 1 with _view_config, and
    // swapped ids would still compile.
    return static_cast<_LtEntity *>(LfWidgetValue(*this, kSessionViewValue));
}

_view_config *LcWidgetPreview::GetSessionViewVarView() const
{
    return static_cast<_view_config *>(LfWidgetValue(*this, kViewValue));
}

unsigned LcWidgetPreview::GetSessionViewStyle() const
{
    LtData data{};
    // A result of 0 stands both for a failed query and for a style of 0.
    if (GetValue(kStyleValue, &data) != 0)
        return 0;
    return data.value.n32;
}

unsigned LcWidgetPreview::GetMouseAction()
{
    void *out = nullptr;
    if (GetControl(0x70004, &out) != 0)
        return 0;
    // The action comes back as a number inside the pointer variable; going through uintptr_t
    // allows the narrowing to 32 bits on 64-bit platforms.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(out));
}

unsigned LcWidgetPreview::GetUpdateMethod()
{
    void *out = nullptr;
    if (GetControl(0x7000A, &out) != 0)
        return 0;
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(out));
}

unsigned LcWidgetPreview::Refresh(unsigned flags)
{
    QWidget *window = GetWindow();
    if (!window)
        return LcFw::kNotReady;
    // The flags travel in the pointer argument itself, so the receiver must read a number there
    // and never dereference it.
    return LfSendGenMsgToWindow(window, LcFwId::LFM_Refresh, reinterpret_cast<void *>(uintptr_t{flags}),
                                nullptr, nullptr, 0);
}

// Styles 1 to 4 give resources 551 to 554, 0 gives -1, and any other value, negative ones
// included, gives 558.
void LcWidgetPreview::SetPreviewToolBarStyle(int style)
{
    switch (style) {
    case 0:
        SetToolBarResource(-1);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
        SetToolBarResource(550 + style);
        break;
    default:
        SetToolBarResource(558);
        break;
    }
}

unsigned LcWidgetPreview::OnRClickMenu(_rclickmenu **records, void *control)
{
    (void)control;
    // Cleared so that a caller that reads the address despite the count of 0 does not find an old
    // one.
    if (records)
        *records = nullptr;
    return 0;
}

// Like the hooks below, ignores its arguments and answers 0.
unsigned LcWidgetPreview::OnMouseMove(int, int)
{
    return 0;
}

unsigned LcWidgetPreview::OnMouseWheel(unsigned, short, QPoint)
{
    return 0;
}

unsigned LcWidgetPreview::OnLButtonDown(int, int)
{
    return 0;
}

unsigned LcWidgetPreview::OnLButtonUp(int, int)
{
    return 0;
}

unsigned LcWidgetPreview::OnPostMouseAction(unsigned)
{
    return 0;
}

unsigned LcWidgetPreview::OnClickEventWillHandleAll(int, int)
{
    return 0;
}

unsigned LcWidgetPreview::OnClickEvent(int, int)
{
    return 0;
}

unsigned LcWidgetPreview::OnKeyDown(unsigned, unsigned, unsigned)
{
    return 0;
}

unsigned LcWidgetPreview::OnKeyUp(unsigned, unsigned, unsigned)
{
    return 0;
}
