/*
 * Shows a light's position and target as six coordinates beside a live preview, and moves the
 * light when a coordinate, a thumb control, a pick or the view through the light changes.
 * ExchangeLight carries the values between m_fields and m_light in both directions. The view combo
 * leads through OnViewSelected and PresetCamera to ShowCamera, or to AnimatePinhole, whose glide
 * TickGlide carries on by timer. Looking through the light gives the preview a copied session
 * view, and m_savedView, m_lookView and m_lookThrough change together for it. Create has to
 * succeed first, since it makes the preview, the fields and the tool bar.
 */
#include "Widgets/LcEntityLocatorInteractive.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcWidgetPreviewInteractive.h"
#include "Widgets/LfInterPlaceMath.h"

#include "ligeom.h"
#include "liselect.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "liview.h"
#include "lixform.h"
#include "sn_api.h"
#define RL_XFORM_PRIMITIVE_BINDING
#include "xf_procl.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <cmath>
#include <cstring>

namespace
{
// Session variables: the current light, the camera view, the reference
// vector. Session-view variables: its kit view (read and set), its update
// flags, its render style.
constexpr LtNat32 kCurrentLight = 0xC08807, kSessionCamera = 0xC0800D, kReference = 0xC08012,
                  kSessionBox = 0xC0800C;
constexpr LtNat32 kKitView = 0xB00027, kShownView = 0xB0800D, kViewUpdate = 0xB0800B,
                  kViewRenderStyle = 0xB08411;
constexpr LtNat32 kRenderStyleFlags = 0x1108005;
// Session-view actions: attach the mouse to an entity, set the mouse's
// surface.
constexpr LtNat32 kMouseTarget = 0xB08006, kMouseSurface = 0xB08007;
// Light actions: set a view's camera from the light, move the light to a
// view's camera.
constexpr LtNat32 kLookThrough = 0x700001, kFollowView = 0x708002;
constexpr LtNat32 kRedraw = 0x80000004, kUpdate = 0x40000004;
constexpr int kLightEntityType = 7;
constexpr unsigned kPickResult = 508, kEntityNotice = 302;
constexpr double kViewDimension = 60.0;
// Milliseconds between two steps of a glide, so a glide lasts about this times its number of
// steps.
constexpr int kGlideInterval = 20;

// The combo index is the view number: 1 to 7 index kPresets directly, the two dashed headings
// cannot be chosen, and Plan and Side are computed in PresetCamera.
const char *const kViews[11] = {"---Elevations---", "Front",        "Back", "Top", "Bottom", "Left", "Right",
                                "Isometric",        "---Custom---", "Plan", "Side"};
// The preset cameras look from the origin towards these points.
const double kPresets[8][2][3] = {{{0, 0, 0}, {0, 0, 0}},  {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},
                                  {{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}},
                                  {{-1, 0, 0}, {0, 0, 1}}, {{-1, 1, -1}, {0, 0, 1}}};
// The tool bar's commands 1140 to 1149 as the user reads them.
const char *const kCommandTexts[10] = {
    "Look Through Light", "Turn",   "Move",         "Zoom",         "Slide", "Walk",
    "Zoom Box",           "Redraw", "Fit to Light", "Quick Preview"};
// The light-view mouse modes 1 to 5 and the preview's mouse actions they
// select.
constexpr unsigned kModeActions[6] = {0, 1, 4, 3, 7, 2};

LtData Pointer(const void *p)
{
    LtData d = RlDataPointer(p);
    d.type = LtTypeGenericPtr;
    return d;
}

// On false the outputs must not be used. The projection and dimension are fetched because the call
// delivers them, and are then dropped.
bool ReadSessionCamera(double *from, double *to, double *up)
{
    LtData d{};
    if ((LiEntityGetVariable(nullptr, kSessionCamera, &d) & 2) || !d.value.ptr)
        return false;
    LtNat32 projection = 0;
    double dimension = 0;
    return !(LiViewGetPinhole(static_cast<_LtView *>(d.value.ptr), from, to, up, &projection, &dimension) &
             2);
}

void Reference(double *r)
{
    // The Y axis is put in first, so it stands when the session has no reference vector to read.
    r[0] = 0, r[1] = 1, r[2] = 0;
    LtData d{};
    if (!(LiEntityGetVariable(nullptr, kReference, &d) & 2))
        std::memcpy(r, d.value.v, 3 * sizeof(double));
}

// The bounds of the kit's current geometry state, or when there is none
// (nothing is being rendered) the session's model box; false without
// either.
bool SceneBounds(double *bounds)
{
    if (!(LiBoundsGet(bounds) & 2))
        return true;
    LtData d{};
    if (LiEntityGetVariable(nullptr, kSessionBox, &d) & 2)
        return false;
    // Both sources use the order x low, x high, y low, y high, z low, z high, which Clearance and
    // the centre in PresetCamera rely on.
    std::memcpy(bounds, d.value.v, 6 * sizeof(double));
    return true;
}

// How far from a point an eye must stand to have the whole model in front
// of it: the distance to the farthest corner of the kit's bounds, at least
// 1 (1 without bounds).
double Clearance(const double *point)
{
    double bounds[6];
    if (!SceneBounds(bounds))
        return 1;
    double farthest = 1;
    // The three bits of k choose low or high on each axis: k = 5 takes x high, y low and z high.
    for (int k = 0; k < 8; ++k) {
        const double corner[3] = {bounds[(k & 1) ? 1 : 0] - point[0], bounds[(k & 2) ? 3 : 2] - point[1],
                                  bounds[(k & 4) ? 5 : 4] - point[2]};
        const double d = LfPlaceLength(corner);
        // A corner at infinity, or one that is not a number, is passed over, so an unbounded model
        // does not send the eye to infinity.
        if (std::isfinite(d))
            farthest = std::max(farthest, d);
    }
    return farthest;
}

// Some direction at right angles to u (a unit or any length).
void Perpendicular(const double *u, double *out)
{
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    // Crosses u with the x axis unless u lies within about 26 degrees of it, where the result
    // would be short or zero, and then uses y. A zero u still gives zero, which PresetCamera
    // catches later.
    LfPlaceCross(u, std::fabs(u[0]) < 0.9 * LfPlaceLength(u) ? x : y, out);
}
} // namespace

LcEntityLocatorInteractive::LcEntityLocatorInteractive(QWidget *parent)
    : LcCWndContainer(kContainerStyle, parent)
{
    m_glideTimer.setInterval(kGlideInterval);
    QObject::connect(&m_glideTimer, &QTimer::timeout, this, [this] { TickGlide(); });
}

// The order matters: the timer stops before anything it uses goes, the preview lets go of the
// look-through view before that view is destroyed, and the render style goes last because the
// preview's session view was given it.
LcEntityLocatorInteractive::~LcEntityLocatorInteractive()
{
    m_glideTimer.stop();
    if (m_lookView) {
        if (m_preview)
            m_preview->SetSessionView(nullptr, 1);
        LiEntityDestroy(m_lookView);
    }
    if (m_preview && LfApp())
        LfApp()->DestroyWidget(m_preview.get());
    if (m_renderStyle)
        LiEntityDestroy(m_renderStyle);
}

long LcEntityLocatorInteractive::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                                 unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcEntityLocatorInteractive *window = nullptr;
    try {
        window = new LcEntityLocatorInteractive(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    // A window whose Create fails is deleted here and the widget never hears of it; SetWindow is
    // reached only by a complete one.
    if (window->Create() & 2) {
        delete window;
        return 0x40000002;
    }
    window->setWindowTitle(QString::fromUtf8(title ? title : ""));
    window->show();
    widget->SetWindow(window);
    return 0;
}

// Null without a preview, and the callers test for that before they use the view.
_LtEntity *LcEntityLocatorInteractive::SessionView() const
{
    return m_preview ? m_preview->GetSessionView() : nullptr;
}

void LcEntityLocatorInteractive::CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

void LcEntityLocatorInteractive::RefreshPreview()
{
    if (m_preview && m_preview->HasWindow())
        m_preview->Refresh(0);
}

void LcEntityLocatorInteractive::SetViewFlags(LtNat32 flags)
{
    if (_LtEntity *view = SessionView()) {
        const LtData d = RlDataNat32(flags, LtTypeBitfield);
        LiEntitySetVariable(view, kViewUpdate, &d);
    }
}

// Only a preview that cannot be created makes this fail; without the render style the window still
// works. The order of the later steps counts, since the views need the combo filled and the tool
// bar needs its commands.
unsigned LcEntityLocatorInteractive::Create()
{
    InitWidget();
    m_preview = std::make_unique<LcWidgetPreviewInteractive>();
    if (m_preview->Create(this, "preview", 0x261) & 2) {
        m_preview.reset();
        return 0x40000002;
    }
    // The preview's render style: quick shading at 30 frames a second, no
    // shadows.
    if (LtShader shader = LiShaderCreate(0x8C0001, "real time shaded")) {
        const LtData guarantee = RlDataNat32(0, 6), rate = RlDataReal(30.0, 3), shadows = RlDataNat32(0, 5);
        LiShaderSetArg(shader, "guarantee frame rate", &guarantee);
        LiShaderSetArg(shader, "frame rate", &rate);
        LiShaderSetArg(shader, "shadows", &shadows);
        m_renderStyle = LiEntityCreateRenderStyle(nullptr, shader);
        LiShaderDestroy(shader);
        if (m_renderStyle) {
            const LtData flags = RlDataNat32(25, LtTypeBitfield);
            LiEntitySetVariable(m_renderStyle, kRenderStyleFlags, &flags);
            if (_LtEntity *view = SessionView()) {
                const LtData style = Pointer(m_renderStyle);
                LiEntitySetVariable(view, kViewRenderStyle, &style);
            }
        }
    }
    // Fields 0 to 2 are the position and 3 to 5 the target, the split that the loops over g use
    // throughout.
    m_fields.Create(this, kEditIds, kThumbIds, 4, 1);
    for (int i = 0; i < 6; ++i)
        QObject::connect(m_fields.Edit(i), &QLineEdit::editingFinished, this,
                         [this] { OnCoordinateKillFocus(); });
    for (int g = 0; g < 2; ++g) {
        m_select[g] = new QPushButton(QStringLiteral("Select..."), this);
        LfSetControlId(m_select[g], g ? kSelectTarget : kSelectPosition);
        m_select[g]->show();
    }
    QObject::connect(m_select[0], &QPushButton::clicked, this, [this] { OnSelectPosition(); });
    QObject::connect(m_select[1], &QPushButton::clicked, this, [this] { OnSelectTarget(); });
    m_toolBar = new QToolBar(this);
    for (unsigned id = 1140; id <= 1149; ++id) {
        auto *action = new QAction(QString::fromLatin1(kCommandTexts[id - 1140]), this);
        action->setData(id);
        // The commands from 1140 to 1146 stand for a state that UpdateToolBar marks; the last
        // three get no check mark.
        action->setCheckable(id >= 1140 && id <= 1146);
        // The triggered signal comes from the user's action and not from setChecked, so
        // UpdateToolBar can set marks without issuing commands.
        QObject::connect(action, &QAction::triggered, this, [this, id] { LFM_ButtonPress(nullptr, id); });
        m_commands[id] = action;
    }
    m_combo = new QComboBox(this);
    LfSetControlId(m_combo, kViewCombo);
    m_combo->setFixedWidth(100);
    // The activated signal is sent for a user's choice only, so refilling the combo and restoring
    // its index in UpdateToolBar does not select a view.
    QObject::connect(m_combo, &QComboBox::activated, this, [this] { OnViewSelected(); });
    LtData current{};
    if (!(LiEntityGetVariable(nullptr, kCurrentLight, &current) & 2) && current.value.ptr)
        LFM_SetEntity(static_cast<_LtEntity *>(current.value.ptr), 1);
    // Fills the combo, so it has to come before OnViewSelected, which would find index -1 in an
    // empty one and do nothing.
    UpdateToolBar(1);
    OnViewSelected();
    RefreshPreview();
    // Set after the first view has been shown, so that the view appears at once and later Plan and
    // Side views glide.
    m_animate = 1;
    return 0;
}

QAction *LcEntityLocatorInteractive::Command(unsigned id) const
{
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

// Brings the preview's mouse handling back after a pick, a look through the light, a style change
// or a change of light. The surface action takes its last two arguments as small integers carried
// in pointers.
void LcEntityLocatorInteractive::RestorePreviewInteraction()
{
    if (_LtEntity *view = SessionView()) {
        LtData arguments[3] = {RlDataNat32(1), Pointer(reinterpret_cast<void *>(uintptr_t{8})),
                               Pointer(reinterpret_cast<void *>(uintptr_t{4}))};
        LiEntityAction(view, kMouseSurface, arguments);
    }
    if (m_preview)
        m_preview->SetMouseAction(15);
}

// An entity that is not a light changes nothing here and merely goes on to the base class, so the
// light held before stays.
unsigned LcEntityLocatorInteractive::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (entity && LiEntityGetType(entity, nullptr) == kLightEntityType) {
        m_light = entity;
        if (_LtEntity *view = SessionView()) {
            LtData probe{};
            // Being able to read the position variable is the test for a light that has a
            // position. One without it is not attached to the mouse, and null is passed in its
            // place.
            const bool positioned =
                !(LiEntityGetVariable(entity, LcLocatorFields::kPositionVariable, &probe) & 2);
            LtData arguments[2] = {RlDataNat32(0), Pointer(positioned ? entity : nullptr)};
            LiEntityAction(view, kMouseTarget, arguments);
        }
        RestorePreviewInteraction();
        ExchangeLight(0);
        UpdateToolBar(0);
    }
    return LcBaseWnd::LFM_SetEntity(entity, flag);
}

// Nonzero toLight writes the fields to the light, 0 reads them from it. Reading also renews the
// two known flags, from which UpdateToolBar decides what is enabled, so it should follow whenever
// those may have changed.
LtStatus LcEntityLocatorInteractive::ExchangeLight(int toLight)
{
    if (!m_light)
        return 0;
    // While this is 0, LFM_Notify and OnCoordinateKillFocus ignore what arrives, so the editor
    // does not answer changes it makes itself.
    m_ready = 0;
    CancelRender();
    LtStatus status = 0;
    if (toLight) {
        status = m_fields.WriteLight(m_light);
    } else {
        status = m_fields.ReadLight(m_light);
        m_positionKnown = m_fields.PositionKnown() ? 1 : 0;
        m_targetKnown = m_fields.TargetKnown() ? 1 : 0;
        m_fields.Show();
    }
    m_ready = 1;
    return status;
}

void LcEntityLocatorInteractive::OnCoordinateKillFocus()
{
    if (!m_ready)
        return;
    // The signal also comes when a field loses the focus untouched, so the light is written only
    // if Pull returns true.
    if (m_fields.Pull())
        ExchangeLight(1);
    RefreshPreview();
}

// Fills the camera for a view number and returns false, with nothing written, for a number that is
// no view. Plan and Side depend on the session camera, the light and the model, and fall back to
// the isometric preset when these give no usable direction.
bool LcEntityLocatorInteractive::PresetCamera(int index, double *from, double *to, double *up)
{
    if (index >= 1 && index <= 7) {
        from[0] = from[1] = from[2] = 0;
        std::memcpy(to, kPresets[index][0], 3 * sizeof(double));
        std::memcpy(up, kPresets[index][1], 3 * sizeof(double));
        return true;
    }
    if (index != kPlan && index != kSide)
        return false;
    double F[3], T[3], U[3], R[3];
    if (!SessionView() || !ReadSessionCamera(F, T, U))
        return PresetCamera(kIsometric, from, to, up);
    Reference(R);
    if (index == kPlan) {
        // Straight down the camera's up vector onto its target; the
        // reference vector, made square to the up vector, points up the
        // screen.
        double across[3];
        LfPlaceCross(R, U, across);
        // Written as a negated comparison so that a length that is not a number is caught too. A
        // reference parallel to the up vector has no square part, and any perpendicular serves
        // instead.
        if (!(LfPlaceLength(across) > 1e-12))
            Perpendicular(U, across);
        // Leaves the part of the reference at right angles to the up vector: reference (0,1,0) and
        // up (0,0,1) give across (1,0,0) and a screen up of (0,1,0).
        LfPlaceCross(U, across, up);
        // The view is parallel: only the eye's direction from the target
        // counts, and it stands clear of the model so that nothing is cut.
        double down[3] = {U[0], U[1], U[2]};
        // Unit length makes clear a true distance. For a model from -1 to 1 on each axis with the
        // target at the origin, clear is about 1.73; an up vector of length 2 would otherwise
        // double that.
        if (!LfPlaceNormalise(down))
            return PresetCamera(kIsometric, from, to, up);
        const double clear = Clearance(T);
        for (int i = 0; i < 3; ++i) {
            from[i] = T[i] + down[i] * clear;
            to[i] = T[i];
        }
        return true;
    }
    // Side: across the light's direction D from its target (the middle of
    // the model for a light without one), from the side the reference
    // vector faces.
    double P[3], Q[3], D[3], E[3], G[3];
    for (int i = 0; i < 3; ++i)
        P[i] = m_fields.Value(i), Q[i] = m_fields.Value(3 + i);
    if (!m_targetKnown) {
        double bounds[6] = {0, 0, 0, 0, 0, 0};
        if (!SceneBounds(bounds))
            std::fill(std::begin(bounds), std::end(bounds), 0.0);
        for (int i = 0; i < 3; ++i)
            Q[i] = (bounds[2 * i] + bounds[2 * i + 1]) / 2;
    }
    for (int i = 0; i < 3; ++i)
        D[i] = P[i] - Q[i];
    LfPlaceCross(U, D, E);
    LfPlaceCross(R, U, G);
    // The dot product of G and D equals that of E and the reference, so the flip makes the eye
    // look along the reference. With up (0,0,1), reference (0,1,0) and D (1,0,0), E begins as
    // (0,1,0) and becomes (0,-1,0), an eye that looks towards +Y.
    if (LfPlaceDot(G, D) > 0)
        for (double &e : E)
            e = -e;
    if (!(LfPlaceLength(E) > 1e-12)) {
        // A light straight above or on its target: look from the
        // reference side.
        std::memcpy(E, G, sizeof E);
        if (!(LfPlaceLength(E) > 1e-12))
            Perpendicular(U, E);
    }
    // As for Plan, the eye stands clear of the model.
    const double length = LfPlaceLength(E), clear = Clearance(P);
    for (int i = 0; i < 3; ++i) {
        // Lengthens a short E to the clearance and keeps a longer one: E (0,-2,0) with a clearance
        // of 5 becomes (0,-5,0).
        from[i] = P[i] + (length < clear ? E[i] / length * clear : E[i]);
        to[i] = P[i];
        up[i] = U[i];
    }
    // A zero up vector leaves E at zero, and the division above then yields values that are not
    // numbers. These, like infinite coordinates, end in the isometric preset.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(from[i]) || !std::isfinite(to[i]))
            return PresetCamera(kIsometric, from, to, up);
    return true;
}

void LcEntityLocatorInteractive::OnViewSelected()
{
    CancelRender();
    const int selection = m_combo ? m_combo->currentIndex() : m_selectedView;
    // A heading, or no selection at all, puts the combo back to the last real view and leaves the
    // camera alone.
    if (selection == 0 || selection == 8 || selection < 0) {
        if (m_combo)
            m_combo->setCurrentIndex(m_selectedView);
        return;
    }
    m_selectedView = selection;
    double from[3], to[3], up[3];
    if (!PresetCamera(selection, from, to, up))
        return;
    if (selection == kPlan || selection == kSide) {
        m_mouseMode = 0;
        AnimatePinhole(from, to, up, m_animate, kGlideSteps);
        RestorePreviewInteraction();
        return;
    }
    // A glide still running would move the camera away from the preset at its next tick.
    m_glideTimer.stop();
    m_glideLeft = 0;
    ShowCamera(from, to, up);
}

// Shows a camera in the preview through a temporary view that lives only for this call. The
// dimension is the fixed kViewDimension, also for the camera that ends a glide.
void LcEntityLocatorInteractive::ShowCamera(const double *from, const double *to, const double *up)
{
    _LtView *view = LiViewCreate();
    if (!view)
        return;
    if (!(LiViewSetPinhole(view, from, to, up, 1, kViewDimension) & 2))
        if (_LtEntity *sessionView = SessionView()) {
            const LtData shown = Pointer(view);
            LiEntitySetVariable(sessionView, kShownView, &shown);
        }
    LiViewDestroy(view);
    SetViewFlags(kRedraw);
    SetViewFlags(kUpdate);
    UpdateToolBar(0);
}

// Glides from the camera now shown to the given one. A new call abandons a glide in progress and
// starts from wherever that one had got to.
void LcEntityLocatorInteractive::AnimatePinhole(const double *from, const double *to, const double *up,
                                                int animate, int steps)
{
    m_glideTimer.stop();
    m_glideLeft = 0;
    std::memcpy(m_glideEnd[0], from, sizeof m_glideEnd[0]);
    std::memcpy(m_glideEnd[1], to, sizeof m_glideEnd[1]);
    std::memcpy(m_glideEnd[2], up, sizeof m_glideEnd[2]);
    _LtEntity *sessionView = SessionView();
    LtData d{};
    double current[3][3];
    LtNat32 projection = 1;
    double dimension = kViewDimension;
    // Without a readable present camera there is nothing to glide from, so the end camera is shown
    // at once.
    if (!sessionView || (LiEntityGetVariable(sessionView, kKitView, &d) & 2) || !d.value.ptr ||
        (LiViewGetPinhole(static_cast<_LtView *>(d.value.ptr), current[0], current[1], current[2],
                          &projection, &dimension) &
         2)) {
        ShowCamera(from, to, up);
        return;
    }
    m_glideDimension = dimension;
    if (!animate || steps <= 1) {
        LiViewSetPinhole(static_cast<_LtView *>(d.value.ptr), from, to, up, 1, dimension);
        SetViewFlags(kUpdate);
        RefreshPreview();
        ShowCamera(from, to, up);
        return;
    }
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 3; ++i) {
            m_glide[v][i] = current[v][i];
            // An equal share of the way for each step: from 0 to 10 in 5 steps adds 2 a tick.
            m_glideStep[v][i] = (m_glideEnd[v][i] - current[v][i]) / steps;
        }
    m_glideLeft = steps;
    m_glideTimer.start();
}

void LcEntityLocatorInteractive::TickGlide()
{
    if (m_glideLeft <= 0) {
        m_glideTimer.stop();
        return;
    }
    --m_glideLeft;
    // The count is already lowered, so the last tick finds 0 and takes the end values themselves
    // instead of a sum with rounding errors: 0 to 1 in three steps goes 0.333, 0.667 and then
    // exactly 1.
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 3; ++i)
            m_glide[v][i] = m_glideLeft == 0 ? m_glideEnd[v][i] : m_glide[v][i] + m_glideStep[v][i];
    _LtEntity *sessionView = SessionView();
    LtData d{};
    if (sessionView && !(LiEntityGetVariable(sessionView, kKitView, &d) & 2) && d.value.ptr) {
        // An up vector that passes through zero on the way is kept from
        // the step before.
        LiViewSetPinhole(static_cast<_LtView *>(d.value.ptr), m_glide[0], m_glide[1], m_glide[2], 1,
                         m_glideDimension);
        SetViewFlags(kUpdate);
        RefreshPreview();
    }
    if (m_glideLeft == 0) {
        m_glideTimer.stop();
        ShowCamera(m_glideEnd[0], m_glideEnd[1], m_glideEnd[2]);
    }
}

// Only arms the pick: the coordinates change when LFM_Notify receives the result, and m_pickMode
// tells it there whether position or target is meant. Pressing the other button first simply
// changes that.
void LcEntityLocatorInteractive::OnSelectPosition()
{
    m_pickMode = 1;
    if (m_preview) {
        m_preview->SetMouseAction(9);
        m_preview->SetSelectMode(1);
    }
}

void LcEntityLocatorInteractive::OnSelectTarget()
{
    m_pickMode = 2;
    if (m_preview) {
        m_preview->SetMouseAction(9);
        m_preview->SetSelectMode(1);
    }
}

void LcEntityLocatorInteractive::UpdateToolBar(int rebuild)
{
    if (!m_toolBar)
        return;
    // Needed only when the set of buttons changes, which is at creation and when looking through
    // the light begins or ends.
    if (rebuild) {
        m_toolBar->clear();
        for (unsigned id = 1140; id <= 1149; ++id) {
            // Fit to Light is left out while looking through the light, and the five camera modes
            // are left out otherwise.
            if (m_lookThrough ? id == 1148 : (id >= 1141 && id <= 1145))
                continue;
            m_toolBar->addAction(m_commands[id]);
        }
        m_combo->clear();
        for (const char *text : kViews)
            m_combo->addItem(QString::fromLatin1(text));
        // Clearing the combo lost its index, so the remembered view is put back.
        m_combo->setCurrentIndex(m_selectedView);
        m_combo->setVisible(!m_lookThrough);
    }
    if (m_lookThrough) {
        for (unsigned id = 1141; id <= 1145; ++id)
            m_commands[id]->setChecked(false);
        m_commands[1146]->setChecked(m_preview && m_preview->GetMouseAction() == 8);
        if (m_mouseMode >= 1 && m_mouseMode <= 5)
            m_commands[1140 + static_cast<unsigned>(m_mouseMode)]->setChecked(true);
    } else {
        m_commands[1148]->setEnabled(m_targetKnown);
        m_commands[1140]->setEnabled(m_targetKnown);
    }
    // A click toggles a checkable action by itself. This sets the mark to the real state, also
    // when looking through the light could not begin.
    m_commands[1140]->setChecked(m_lookThrough != 0);
    m_commands[1149]->setEnabled(m_targetKnown);
    for (int g = 0; g < 2; ++g) {
        const bool on = g ? m_targetKnown : m_positionKnown;
        for (int i = 3 * g; i < 3 * g + 3; ++i) {
            m_fields.Edit(i)->setEnabled(on);
            m_fields.Thumb(i)->setEnabled(on);
        }
        m_select[g]->setEnabled(on);
    }
    m_fields.Show();
    RefreshPreview();
}

// Carries out a tool bar command, then updates the bar whether or not the command had an effect,
// and passes the press on to the base class.
unsigned LcEntityLocatorInteractive::LFM_ButtonPress(LcBar *bar, unsigned id)
{
    switch (id) {
    case 1140:
        if (!m_light)
            break;
        if (!m_lookThrough) {
            m_savedView = SessionView();
            // The light's camera goes into a copy, which leaves the ordinary view as it was. If no
            // copy can be made, nothing has been changed yet.
            _LtEntity *copy = m_savedView ? LiEntityCopy(m_savedView, nullptr) : nullptr;
            if (!copy)
                break;
            LtData arguments[3] = {Pointer(m_savedView), Pointer(copy), RlDataNat32(0, LtTypeBitfield)};
            LiEntityAction(m_light, kLookThrough, arguments);
            m_preview->SetSessionView(copy, 1);
            const LtData flags = RlDataNat32(0x80800040, LtTypeBitfield);
            LiEntitySetVariable(copy, kViewUpdate, &flags);
            m_lookView = copy;
            m_lookThrough = 1;
            m_mouseMode = 1;
            m_preview->SetMouseAction(1);
        } else {
            LtData arguments[2] = {Pointer(m_savedView), Pointer(m_lookView)};
            // The light takes over the camera the user left before the preview lets go of the
            // copy, and only then is the copy destroyed.
            LiEntityAction(m_light, kFollowView, arguments);
            m_preview->SetSessionView(nullptr, 1);
            LiEntityDestroy(m_lookView);
            m_lookView = nullptr;
            m_savedView = nullptr;
            m_lookThrough = 0;
            RestorePreviewInteraction();
            // The light may just have moved, so the fields are read from it again.
            ExchangeLight(0);
        }
        RefreshPreview();
        break;
    case 1141:
    case 1142:
    case 1143:
    case 1144:
    case 1145:
        // Modes 1 to 5 come from the id and are mapped to the preview's own action numbers: 1142
        // is mode 2 and selects action 4.
        m_mouseMode = static_cast<int>(id - 1140);
        if (m_preview)
            m_preview->SetMouseAction(kModeActions[m_mouseMode]);
        break;
    case 1146:
        if (m_preview)
            m_preview->SetMouseAction(8);
        break;
    case 1147:
        CancelRender();
        SetViewFlags(kRedraw);
        SetViewFlags(kUpdate);
        RefreshPreview();
        break;
    case 1148: {
        LtData d{};
        _LtEntity *view = SessionView();
        if (m_light && view && !(LiEntityGetVariable(view, kKitView, &d) & 2) && d.value.ptr) {
            double box[6];
            // The box spanned by position and target: (0,0,10) and (4,0,2) give x 0 to 4, y 0 to 0
            // and z 2 to 10. The smaller value has to come first on each axis.
            for (int i = 0; i < 3; ++i) {
                box[2 * i] = std::min(m_fields.Value(i), m_fields.Value(3 + i));
                box[2 * i + 1] = std::max(m_fields.Value(i), m_fields.Value(3 + i));
            }
            LiViewFit(static_cast<_LtView *>(d.value.ptr), box);
            RefreshPreview();
        }
        break;
    }
    case 1149:
        m_previewStyle = !m_previewStyle;
        if (m_preview)
            m_preview->SetSessionViewStyle(m_previewStyle ? 0x42000000 : 0x82000000);
        RestorePreviewInteraction();
        RefreshPreview();
        break;
    default:
        break;
    }
    // Looking through the light is the only command that changes which buttons are shown, so only
    // it rebuilds the bar.
    UpdateToolBar(id == 1140);
    return LcMsgMap::LFM_ButtonPress(bar, id);
}

// While looking through the light, a camera move in the preview moves the light with it; otherwise
// there is nothing to do.
unsigned LcEntityLocatorInteractive::LFM_UpdatePreview(unsigned)
{
    if (m_lookThrough && m_light) {
        LtData arguments[2] = {Pointer(m_savedView), Pointer(SessionView())};
        LiEntityAction(m_light, kFollowView, arguments);
    }
    return 0;
}

unsigned LcEntityLocatorInteractive::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != LcThumbEdit::kMouseReport)
        return 0x40000002;
    // The message number travels inside the pointer argument. The light is written only when
    // OnThumb returns true.
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    if (m_fields.OnThumb(message, param1, static_cast<const LtThumbReport *>(param2))) {
        ExchangeLight(1);
        UpdateToolBar(0);
    }
    return 0;
}

unsigned LcEntityLocatorInteractive::LFM_Notify(_LtEntity *entity, unsigned id, void *text, char *args)
{
    if (m_ready) {
        // Compares types and not identities, so a notice about another light also makes the fields
        // read again from the one held.
        if (id == kEntityNotice && entity && m_light &&
            LiEntityGetType(entity, nullptr) == LiEntityGetType(m_light, nullptr)) {
            CancelRender();
            ExchangeLight(0);
        } else if (id == kPickResult && m_pickMode) {
            CancelRender();
            const auto *arguments = reinterpret_cast<const LtData *>(args);
            // The intersection is the fifth argument of the pick result. Without one the light
            // stays as it is, but the pick below still ends.
            auto *intersection = arguments ? static_cast<LtIntersection>(arguments[4].value.ptr) : nullptr;
            LtData data{};
            if (intersection && !(LiIntersectionGetData(intersection, 0, &data) & 2) && data.value.ptr) {
                auto *primitive = static_cast<LtPrimitive>(data.value.ptr);
                double bounds[6], world[6];
                if (!(LiPrimitiveGetBounds(primitive, bounds) & 2)) {
                    // The bounds are used as they are when the primitive has no transform, and
                    // otherwise are replaced by the transformed ones.
                    std::memcpy(world, bounds, sizeof world);
                    if (LtTransform t = LiPrimitiveGetTransform(primitive))
                        LiTransformBounds(world, bounds, t);
                    // Something without finite bounds has no middle to place the light at, so it
                    // is not used.
                    bool finite = true;
                    for (double b : world)
                        finite = finite && std::isfinite(b);
                    if (finite) {
                        // Takes the middle of the bounds, not the point that was hit: 2 to 6 on an
                        // axis gives 4. A target pick writes fields 3 to 5.
                        for (int i = 0; i < 3; ++i)
                            m_fields.SetValue((m_pickMode == 2 ? 3 : 0) + i,
                                              (world[2 * i] + world[2 * i + 1]) / 2);
                        ExchangeLight(1);
                        m_fields.Show();
                        RefreshPreview();
                    }
                }
            }
            // Runs after a hit and a miss alike: the mouse goes back to the light and pick mode
            // ends, so a further pick needs the button again.
            if (_LtEntity *view = SessionView()) {
                LtData attach[2] = {RlDataNat32(0), Pointer(m_light)};
                LiEntityAction(view, kMouseTarget, attach);
            }
            m_pickMode = 0;
            if (m_preview)
                m_preview->SetSelectMode(0);
            RestorePreviewInteraction();
        }
    }
    return LcMsgMap::LFM_Notify(entity, id, text, args);
}

unsigned LcEntityLocatorInteractive::LFM_SetFont(void *font)
{
    if (font) {
        const QFont &f = *static_cast<const QFont *>(font);
        for (int i = 0; i < 6; ++i)
            if (m_fields.Edit(i))
                m_fields.Edit(i)->setFont(f);
        for (QPushButton *b : m_select)
            if (b)
                b->setFont(f);
        if (m_combo)
            m_combo->setFont(f);
    }
    return LcBaseWnd::LFM_SetFont(font);
}

unsigned LcEntityLocatorInteractive::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0) {
        LayoutControls();
        return 0;
    }
    return LcBaseWnd::LFM_ParentNotify(kind);
}

void LcEntityLocatorInteractive::resizeEvent(QResizeEvent *event)
{
    LcCWndContainer::resizeEvent(event);
    // Tells LayoutControls not to set this window's own geometry, which would resize it again from
    // within its resize event.
    m_sizing = 1;
    LayoutControls();
    m_sizing = 0;
}

void LcEntityLocatorInteractive::LayoutControls()
{
    // A resize can arrive before Create has made the fields, and there is nothing to place then.
    if (!m_fields.Thumb(0))
        return;
    QWidget *parent = parentWidget();
    if (!m_sizing && parent)
        setGeometry(parent->rect());
    const int w = width();
    const int bar = m_toolBar ? m_toolBar->sizeHint().height() : 0;
    if (m_toolBar)
        m_toolBar->setGeometry(0, 0, std::max(0, w - 100), bar);
    if (m_combo)
        m_combo->setGeometry(std::max(0, w - 100), 0, 100, bar);
    // Rows stand 19 pixels apart from 40 or 126, so each button follows in the place of a fourth
    // row: 40 + 3 * 19 = 97 and 126 + 3 * 19 = 183.
    for (int g = 0; g < 2; ++g) {
        const int top = g ? 126 : 40;
        for (int i = 0; i < 3; ++i) {
            m_fields.Thumb(3 * g + i)->setGeometry(w - 80, top + 19 * i, 35, 12);
            m_fields.Edit(3 * g + i)->setGeometry(w - 40, top + 19 * i, 35, 12);
        }
        m_select[g]->setGeometry(w - 80, g ? 183 : 97, 47, 18);
    }
    // The preview leaves 90 pixels on the right for the fields and is kept at least one pixel wide
    // and high in a very small window.
    if (m_preview && m_preview->GetWindow())
        m_preview->GetWindow()->setGeometry(0, bar, std::max(1, w - 90), std::max(1, height() - bar));
}
