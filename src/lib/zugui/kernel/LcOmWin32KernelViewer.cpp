/*
 * Passes window events to the attached kernel's handlers and applies the kernel's speed options to
 * the viewer. Both paths start at GetKernel, which looks up the kernel afresh on each call, so a
 * detached viewer answers 0 to events and skips the options. Options arrive through ResetViewer or
 * Notify, and both end in SetProperties.
 */
#include "kernel/LcOmWin32KernelViewer.h"

#include "kernel/LcOmSpeedProps.h"
#include "kernel/LcOmWin32Kernel.h"
#include "registry/LcUSysRegistry.h"
#include "tool/LcOmWin32HyperlinkViewerData.h"
#include "state/LcOpPluginEnum.h"

namespace
{
// User copy first, older versions searched, the default written back.
constexpr LcUSysRegistry::Mode kAccelerationMode = 11;
} // namespace

LcOmWin32KernelViewer::LcOmWin32KernelViewer(LcOmWindow *window, LcOmWin32Kernel *kernel)
    : m_window(window), m_kernel_to_attach(kernel)
{}

void LcOmWin32KernelViewer::AttachKernel()
{
    // Until this runs, the kernel given at construction is merely remembered, and GetKernel does
    // not report it.
    if (m_kernel_to_attach)
        Attach(m_kernel_to_attach);
}

LcOmWin32KernelViewer::~LcOmWin32KernelViewer()
{
    delete m_hyperlink_data;
}

void LcOmWin32KernelViewer::SetHyperlinkData(LcOmWin32HyperlinkViewerData *data)
{
    // Setting the holder already held must stop here: going on would delete it and then keep the
    // dead pointer.
    if (data == m_hyperlink_data)
        return;
    delete m_hyperlink_data;
    m_hyperlink_data = data;
}

LcOmWin32Kernel *LcOmWin32KernelViewer::GetKernel() const
{
    // The base returns its kernel as a general type; the cast gives null when it is not a desktop
    // kernel.
    return LcOmWin32Kernel::FromState(LcOpKernelViewerEx::GetKernel());
}

int LcOmWin32KernelViewer::OnRButtonDown(unsigned flags, int x, int y)
{
    LcOmWin32Kernel *kernel = GetKernel();
    return kernel ? kernel->EditWin32Handlers().OnRButtonDown(this, flags, x, y) : 0;
}

int LcOmWin32KernelViewer::OnContextMenu(LcOmWindow *window, int x, int y)
{
    LcOmWin32Kernel *kernel = GetKernel();
    return kernel ? kernel->EditWin32Handlers().OnContextMenu(this, window, x, y) : 0;
}

void LcOmWin32KernelViewer::OnSize(unsigned type, int cx, int cy)
{
    if (LcOmWin32Kernel *kernel = GetKernel())
        kernel->EditWin32Handlers().OnSize(this, type, cx, cy);
}

int LcOmWin32KernelViewer::PreTranslateMessage(QEvent *event)
{
    LcOmWin32Kernel *kernel = GetKernel();
    return kernel ? kernel->EditWin32Handlers().PreTranslateMessage(this, event) : 0;
}

void LcOmWin32KernelViewer::ResetViewer(unsigned bits)
{
    // The options go in before the base reset, so that the reset runs with the current values.
    ApplyKernelSpeedProps();
    LcOpKernelViewerEx::ResetViewer(bits);
}

void LcOmWin32KernelViewer::Notify(unsigned parts, Access access)
{
    // parts is a bit set, so other parts may have changed as well; the base is told in either
    // case.
    if (parts & LcOpPluginEnum::ePART_GLOBAL_PROPS)
        ApplyKernelSpeedProps();
    LcOpKernelViewerEx::Notify(parts, access);
}

void LcOmWin32KernelViewer::ApplyKernelSpeedProps()
{
    if (LcOmWin32Kernel *kernel = GetKernel())
        SetProperties(kernel->GetOmGlobalProps().m_speed);
}

void LcOmWin32KernelViewer::SetProperties(const LcOmSpeedProps &props)
{
    // The acceleration goes to the settings store and not to the viewer record, unlike the values
    // below.
    LcUSysRegistry::SetInt32(kAccelerationSection, kAccelerationValue, props.m_acceleration,
                             kAccelerationMode);
    SetMaxStress(props.m_stress_scaling);
    SetInteractiveTransparency(props.m_interactive_transparency);
    SetCompensateForOverhead(props.m_overhead_adjust);
    SetCopyDetail(props.m_copy_detail);
    SetPointSize((float)props.m_point_size);
    SetSnapPointSize((float)props.m_snap_point_size);
    SetLineWidth((float)props.m_line_size);
    SetOcclusionCullingRequested(props.m_occlusion_culling);
}
