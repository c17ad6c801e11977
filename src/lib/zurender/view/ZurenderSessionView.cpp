// The kit session view on the viewer's window: its creation with the first
// camera and mouse mode, its size, its renders through its own driver, and
// the drop zones over the model view, the selection tree and the selection
// sets.
#include "view/ZurenderSessionView.h"

#include "dr_drivr.h"
#include "liitface.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "liview.h"
#include "sn_api.h"

#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include <utility>

namespace
{

// Session-view variables and actions.
constexpr LtNat32 kViewFlags = 0xB0800B, kViewConfiguration = 0xB0800D, kViewWidth = 0xB08015,
                  kViewHeight = 0xB08016, kViewDriver = 0xB08017, kViewMouseMode = 0xB08019;
constexpr LtNat32 kActionRender = 0xB08001, kActionMouseEvent = 0xB08002;
// The session's current view.
constexpr LtNat32 kSessionCurrentView = 0xC0880B;
// The driver's clear-before-drawing control: the viewer has drawn the
// background already.
constexpr LtNat32 kControlDriverClear = 0x1A000C;
// The view flags Create sets, one after the other, and those of the two
// render modes.
constexpr LtNat32 kCreateFlags = 0x80002000, kCreatedFlags = 0x44000000;
constexpr LtNat32 kResizeRenderFlags = 0x80002000, kCommandRenderFlags = 0x40002000;
// The first mouse mode (predefined operation 1) and the mouse event that
// starts it: at (0, 0), event kind 2.
constexpr LtNat32 kFirstMouseOperation = 1, kFirstMouseEvent = 2;
// The kit's status for a missing session view.
constexpr LtStatus kNoView = 0x40000012;

// The first camera of a new session view.
constexpr double kFirstEye[3] = {2, 1, 2}, kFirstTarget[3] = {0, 0, 0.800000011920929},
                 kFirstUp[3] = {0, 0, 1};
constexpr double kFirstAngle = 65;

ZurenderSessionView::DropZoneMaker &Maker()
{
    static ZurenderSessionView::DropZoneMaker maker;
    return maker;
}

LtStatus SetWord(_LtEntity *entity, LtNat32 code, LtNat32 value, LtNat32 type)
{
    const LtData data = RlDataNat32(value, type);
    return LiEntitySetVariable(entity, code, &data);
}

// The view's radiosity control and the interface class it is made of.
constexpr LtNat32 kViewRadiosityControl = 0xB08414, kRadiosityControlInterface = 0x8C0004;

// Gives the view a radiosity control switched off: the view draws as it
// would without one until the bar's radiosity button switches it on, and
// its update then solves the session's scene and shows the solution. The
// view's table owns the entity; a kit without the radiosity module leaves
// the view without one.
void AttachRadiosityControl(_LtEntity *view)
{
    _LtShader *shader = LiInterfaceCreate(kRadiosityControlInterface, "radiosity control");
    if (!shader)
        return;
    const LtData off = RlDataNat32(0, LtTypeBoolean);
    LiShaderSetArg(shader, "enabled", &off);
    // The entity takes the shader over.
    _LtEntity *control = LiEntityCreateRadiosityControl("view radiosity", shader);
    if (!control)
        return;
    LtData value = RlDataPointer(control);
    value.type = LtTypeGenericPtr;
    if (LiEntitySetVariable(view, kViewRadiosityControl, &value) & 2)
        LiEntityDestroy(control);
}

} // namespace

ZurenderSessionView::ZurenderSessionView(ZurenderStateFacade *facade) : m_facade(facade) {}

ZurenderSessionView::~ZurenderSessionView()
{
    DestroyDropZones();
    if (m_view) {
        LiEntityDestroy(m_view);
        m_view = nullptr;
    }
}

void ZurenderSessionView::SetDropZoneMaker(DropZoneMaker maker)
{
    Maker() = std::move(maker);
}

LtStatus ZurenderSessionView::Create(LtOGLDrvHostWindow *window)
{
    _LtView *config = LiViewCreate();
    if (config)
        LiViewSetPinhole(config, kFirstEye, kFirstTarget, kFirstUp, 2, kFirstAngle);

    _LtEntity *session = m_facade && m_facade->m_session ? m_facade->m_session->GetLtSession() : nullptr;
    // The kit reads a missing driver as its current one, an image driver,
    // which would take the window for an image: without the window driver
    // there is no session view.
    _LtDriver *driver = LiDriverFindFromName("lidrvwin");
    if (driver && !m_view)
        m_view = LiEntityCreateSessionView("view", session, driver, window, config);
    // The session view keeps a copy of the configuration.
    if (config)
        LiViewDestroy(config);
    if (m_view) {
        const LtData current = RlDataPointer(m_view);
        LiEntitySetVariable(session ? session : LiSessionGet(), kSessionCurrentView, &current);
        AttachRadiosityControl(m_view);
    }

    SetWord(m_view, kViewFlags, kCreateFlags, LtTypeBitfield);
    SetWord(m_view, kViewFlags, kCreatedFlags, LtTypeBitfield);
    CreateDropZones();
    DisableDropZones();

    // The first mouse mode is a predefined operation, given by number: as a
    // function the kit would call the address 1.
    LtStatus status = SetWord(m_view, kViewMouseMode, kFirstMouseOperation, LtTypeEnum);
    LtData event[3] = {RlDataNat32(0), RlDataNat32(0), RlDataNat32(kFirstMouseEvent, LtTypeEnum)};
    status |= m_view ? LiEntityAction(m_view, kActionMouseEvent, event) : kNoView;
    return status;
}

LtStatus ZurenderSessionView::Destroy()
{
    DestroyDropZones();
    if (!m_view)
        return 0;
    const LtStatus status = LiEntityDestroy(m_view);
    m_view = nullptr;
    return status;
}

int ZurenderSessionView::Activate()
{
    if (m_facade && m_facade->m_session)
        m_facade->m_session->Activate();
    return 0;
}

int ZurenderSessionView::SetSize(int width, int height, int render)
{
    SetWord(m_view, kViewWidth, LtNat32(width > 0 ? width : 0), LtTypeNat32);
    SetWord(m_view, kViewHeight, LtNat32(height > 0 ? height : 0), LtTypeNat32);
    if (render)
        Render(eRENDER_RESIZE);
    return 0;
}

LtStatus ZurenderSessionView::Render(int mode)
{
    if (!m_view)
        return 0;
    LtData driver{};
    LtStatus status = LiEntityGetVariable(m_view, kViewDriver, &driver);
    if (status == 0 && driver.value.ptr)
        LiDriverSet(static_cast<_LtDriver *>(driver.value.ptr));
    const LtData noClear = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(kControlDriverClear, &noClear);
    SetWord(m_view, kViewFlags, mode == eRENDER_COMMAND ? kCommandRenderFlags : kResizeRenderFlags,
            LtTypeBitfield);
    LtData request[1] = {RlDataNat32(1, LtTypeBitfield)};
    status |= LiEntityAction(m_view, kActionRender, request);
    return status;
}

_LtView *ZurenderSessionView::GetViewConfig() const
{
    if (!m_view)
        return nullptr;
    LtData config{};
    if (LiEntityGetVariable(m_view, kViewConfiguration, &config) != 0)
        return nullptr;
    return static_cast<_LtView *>(config.value.ptr);
}

void ZurenderSessionView::CreateDropZones()
{
    const DropZoneMaker &maker = Maker();
    if (!maker)
        return;
    for (int kind = 0; kind < kZoneCount; ++kind)
        if (!m_zones[kind])
            m_zones[kind] = maker(ZurenderTarnwickDropZone::Kind(kind), m_facade);
}

void ZurenderSessionView::PositionDropZones()
{
    for (int kind = 0; kind < kZoneCount; ++kind) {
        if (!m_zones[kind])
            continue;
        m_zones[kind]->Place();
        if (kind == ZurenderTarnwickDropZone::eVIEW)
            m_zones[kind]->BringToTop();
    }
}

void ZurenderSessionView::DestroyDropZones()
{
    for (ZurenderTarnwickDropZone *&zone : m_zones) {
        ZurenderTarnwickDropZone *released = zone;
        zone = nullptr;
        if (released)
            released->Release();
    }
}

void ZurenderSessionView::DisableDropZones()
{
    for (ZurenderTarnwickDropZone *zone : m_zones)
        if (zone && zone->IsEnabled())
            zone->SetEnabled(false);
}

void ZurenderSessionView::EnableDropZones()
{
    for (ZurenderTarnwickDropZone *zone : m_zones)
        if (zone && !zone->IsEnabled())
            zone->SetEnabled(true);
}

void ZurenderSessionView::ResetDropZones()
{
    DisableDropZones();
    DestroyDropZones();
    CreateDropZones();
    EnableDropZones();
    PositionDropZones();
}
