/*
 * Connects the document, the toolbar and the embedded control. A path or address goes to the
 * control through SetSRC and is kept in m_opening; the control answers through OnFileOpen, which
 * records what is now shown, or OnFileError, which puts the document back to that record. Toolbar
 * ids reach OnCommand to act and OnUpdateCommand to report state, and both fetch the automation
 * objects afresh for each call instead of caching them. SetCurrentViewpoint and
 * GetCurrentViewpoint work as a pair over two stored viewpoints, so that a host can read back the
 * values it set.
 */
#include "LcAmView.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>

#include "LcAmApp.h"
#include "LcAmDoc.h"
#include "LcAmMainFrame.h"
#include "LcAmSavedViewsMenu.h"
#include "LcAmText.h"
#include "LcAmWindowPlacement.h"
#include "fileurl/LcUFileURL.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The saved main-window placement is applied once per process.
bool g_placement_applied = false;

// Object types of the state's ObjectFactory.
constexpr int kObjectRotation = 12;
constexpr int kObjectUnitVector = 14;

// The navigation-mode commands and the mode each sets.
struct ModeCommand
{
    int id;
    int mode;
};
constexpr ModeCommand kModeCommands[] = {
    {32782, LcAmView::kParadigmWalk},      {32774, LcAmView::kParadigmSwivel},
    {32775, LcAmView::kParadigmZoom},      {32778, LcAmView::kParadigmZoomBox},
    {32779, LcAmView::kParadigmPanWorld},  {32785, LcAmView::kParadigmOrbitWorld},
    {32780, LcAmView::kParadigmExamine},   {32783, LcAmView::kParadigmFly},
    {32784, LcAmView::kParadigmTurntable},
};

} // namespace

LcAmView::LcAmView(LcAmDoc *doc, QWidget *parent) : QWidget(parent), m_doc(doc)
{
    setObjectName("LcAmView");
    // Both handlers capture this, so the control must not raise events once the view is gone; the
    // destructor sees to that with Destroy.
    m_control.m_on_file_open = [this] { OnFileOpen(); };
    m_control.m_on_file_error = [this](int code) { OnFileError(code); };
}

LcAmView::~LcAmView()
{
    // Done in the destructor body, while all members still exist: the m_shown fields and m_opening
    // are declared after m_control, so they would be destroyed before it, yet the event handlers
    // use them.
    m_control.Destroy();
}

bool LcAmView::Create()
{
    // A view without a size yet asks for 640 by 480; the geometry set next brings the control to
    // the view's real rectangle.
    if (!m_control.Create(this, width() > 0 ? width() : 640, height() > 0 ? height() : 480))
        return false;
    m_control.GetWidget()->setGeometry(rect());
    // The control's context menu and messages in the user's language; with
    // no code the control shows its stored placeholder texts.
    LcUStringBuffer primary, secondary;
    LcUResource::GetCurrentLocaleCodes(&primary, &secondary);
    const std::string code = primary.GetString() && *primary.GetString() ? primary.GetString() : "enu";
    m_control.SetLocalisationCode(code);
    return true;
}

void LcAmView::OnInitialUpdate()
{
    if (!g_placement_applied && window()) {
        // Raised before the restore, so a view made later in the process leaves the window where
        // the user has put it.
        g_placement_applied = true;
        RestoreWindowPlacement(window());
    }
    OnUpdate();
}

void LcAmView::OnUpdate()
{
    if (m_doc && !m_doc->GetPathName().isEmpty() && m_control.GetWidget()) {
        // Stored before SetSRC, so an event raised during that call already finds the right name.
        m_opening = m_doc->GetPathName();
        m_control.SetSRC(m_opening.toStdString());
    }
}

void LcAmView::OpenURL(const QString &address)
{
    if (address.isEmpty())
        return;
    const std::u16string wide = address.toStdU16String();
    LcUWideStringBuffer display;
    LcUFileURL::CalculateURLDisplayName(reinterpret_cast<const unsigned short *>(wide.c_str()), &display);
    const QString title = display.GetString()
                              ? QString::fromUtf16(reinterpret_cast<const char16_t *>(display.GetString()))
                              : QString();
    // The document takes the new address before the open has succeeded. If it fails, OnFileError
    // puts back the path and title of the document still shown.
    if (m_doc)
        m_doc->SetPathName(address, title.isEmpty() ? address : title);
    if (LcAmApp::Instance() && LcAmApp::Instance()->GetMainFrame())
        LcAmApp::Instance()->GetMainFrame()->UpdateTitle();
    m_opening = address;
    m_control.SetSRC(address.toStdString());
}

LcAmDispatch LcAmView::CurrentViewpoint() const
{
    LcAmDispatch state = m_control.GetState();
    if (!state)
        return LcAmDispatch();
    return state.GetObject("CurrentView").GetObject("ViewPoint");
}

LcAmDispatch LcAmView::CurrentWalkSettings() const
{
    LcAmDispatch viewpoint = CurrentViewpoint();
    return viewpoint ? viewpoint.GetObject("Viewer") : LcAmDispatch();
}

int LcAmView::GetParadigm() const
{
    LcAmDispatch viewpoint = CurrentViewpoint();
    std::int32_t mode = kParadigmNone;
    if (!viewpoint || !viewpoint.GetInt("Paradigm", &mode))
        return kParadigmNone;
    return mode;
}

void LcAmView::SetParadigm(int mode) const
{
    m_control.AnimationCommand(kCmdStop);
    m_control.AnimationCommand(kCmdRewind);
    // Fetched after the stop and rewind, so the mode is written to the viewpoint that is current
    // once the animation has been halted.
    LcAmDispatch viewpoint = CurrentViewpoint();
    if (viewpoint)
        viewpoint.PutInt("Paradigm", mode);
}

int LcAmView::GetProjection() const
{
    LcAmDispatch camera = CurrentViewpoint().GetObject("Camera");
    std::int32_t projection = kProjectionNone;
    if (!camera || !camera.GetInt("Projection", &projection))
        return kProjectionNone;
    return projection;
}

void LcAmView::SetProjection(int projection) const
{
    LcAmDispatch camera = CurrentViewpoint().GetObject("Camera");
    if (camera)
        camera.PutInt("Projection", projection);
}

// Writes in a fixed order: projection, rotation, position, then aspect ratio and height field. A
// step that fails returns at once; earlier writes stay in the control, and because
// m_host_viewpoint_set was cleared at the start, GetCurrentViewpoint then answers with the
// control's own values.
void LcAmView::SetCurrentViewpoint(double x, double y, double z, double aspect, double ax, double ay,
                                   double az, double angle, std::int32_t projection, double height)
{
    m_host_viewpoint_set = false;
    LcAmDispatch state = m_control.GetState();
    if (!state)
        return;
    // Each write goes to the camera of the current view as it is then: the
    // control's viewer writes its view back after every change.
    auto camera = [&] { return state.GetObject("CurrentView").GetObject("ViewPoint").GetObject("Camera"); };
    // The projection first: changing it converts the height field and may
    // move the camera, which must not undo the values that follow.
    LcAmDispatch first = camera();
    if (!first || !first.PutInt("Projection", projection))
        return;
    // The rotation is built apart from the camera and put there in one write, so the camera does
    // not pass through a state with a new axis and an old angle.
    LcAmDispatch rotation = state.CallObject("ObjectFactory", {LcAuVariant::I4(kObjectRotation)});
    LcAmDispatch axis = state.CallObject("ObjectFactory", {LcAuVariant::I4(kObjectUnitVector)});
    if (!rotation || !axis)
        return;
    // The order within this condition matters: the axis is filled before the rotation takes it,
    // and the rotation is complete before the camera gets it.
    if (!axis.Call("SetValue", {LcAuVariant::R8(ax), LcAuVariant::R8(ay), LcAuVariant::R8(az)}) ||
        !rotation.Call("SetValue", {LcAmObjectVariant(axis.Get()), LcAuVariant::R8(angle)}) ||
        !camera().PutObject("Rotation", rotation.Get()))
        return;
    // Unlike the rotation, the position is changed in place through the camera's own object.
    LcAmDispatch position = camera().GetObject("Position");
    if (!position || !position.Call("SetValue", {LcAuVariant::R8(x), LcAuVariant::R8(y), LcAuVariant::R8(z)}))
        return;
    if (!camera().PutDouble("AspectRatio", aspect) || !camera().PutDouble("HeightField", height))
        return;
    // The axis as the control keeps it: a unit vector.
    Viewpoint set{x, y, z, aspect, ax, ay, az, angle, projection, height};
    // Axis and angle are read back from the rotation, so an axis given as (0, 0, 2) is remembered
    // as (0, 0, 1). The other values are remembered as the host gave them.
    LcAmDispatch kept = rotation.CallObject("GetAxis");
    if (!kept || !kept.GetDouble("data1", &set.ax) || !kept.GetDouble("data2", &set.ay) ||
        !kept.GetDouble("data3", &set.az) || !rotation.GetDouble("angle", &set.angle))
        return;
    // Takes down what the control holds right after the writes, as the reference for later
    // comparison. The flag goes up only when both stored viewpoints are complete.
    if (!ReadViewpoint(&m_shown_viewpoint))
        return;
    m_host_viewpoint = set;
    m_host_viewpoint_set = true;
}

// Fills out field by field, so after false it may hold a mixture of old and new values; callers
// must use it only after true.
bool LcAmView::ReadViewpoint(Viewpoint *out) const
{
    LcAmDispatch state = m_control.GetState();
    if (!state)
        return false;
    LcAmDispatch camera = state.GetObject("CurrentView").GetObject("ViewPoint").GetObject("Camera");
    LcAmDispatch position = camera.GetObject("Position");
    if (!position || !position.GetDouble("data1", &out->x) || !position.GetDouble("data2", &out->y) ||
        !position.GetDouble("data3", &out->z) || !camera.GetDouble("AspectRatio", &out->aspect))
        return false;
    LcAmDispatch rotation = camera.GetObject("Rotation");
    LcAmDispatch axis = rotation.CallObject("GetAxis");
    return axis && axis.GetDouble("data1", &out->ax) && axis.GetDouble("data2", &out->ay) &&
           axis.GetDouble("data3", &out->az) && rotation.GetDouble("angle", &out->angle) &&
           camera.GetInt("Projection", &out->projection) && camera.GetDouble("HeightField", &out->height);
}

void LcAmView::GetCurrentViewpoint(double *x, double *y, double *z, double *aspect, double *ax, double *ay,
                                   double *az, double *angle, std::int32_t *projection, double *height) const
{
    Viewpoint now;
    if (!ReadViewpoint(&now))
        return;
    // The comparison is exact over all ten values. If the host set an aspect of 1.5 and the
    // control keeps 1.78, a read finds 1.78 both now and in m_shown_viewpoint and answers 1.5.
    // After the user moves the camera the two differ and the control's values come out; returning
    // to exactly the same view brings the host's values back.
    const Viewpoint &v = m_host_viewpoint_set && now == m_shown_viewpoint ? m_host_viewpoint : now;
    *x = v.x;
    *y = v.y;
    *z = v.z;
    *aspect = v.aspect;
    *ax = v.ax;
    *ay = v.ay;
    *az = v.az;
    *angle = v.angle;
    *projection = v.projection;
    *height = v.height;
}

// Writes was only when the property could be read, and returns true only when the inverted value
// was stored as well.
bool LcAmView::Toggle(const LcAmDispatch &object, const char *name, bool *was)
{
    bool value = false;
    if (!object || !object.GetBool(name, &value))
        return false;
    *was = value;
    return object.PutBool(name, !value);
}

// True means that the id belongs to the view, not that the call succeeded: a command without a
// state or viewpoint is still reported as handled.
bool LcAmView::OnCommand(int id)
{
    for (const ModeCommand &c : kModeCommands)
        if (c.id == id) {
            SetParadigm(c.mode);
            return true;
        }
    switch (id) {
    case 32790: {
        LcAmDispatch state = m_control.GetState();
        if (state)
            state.Call("ViewAll");
        return true;
    }
    case 32791:
        SetProjection(kProjectionPerspective);
        return true;
    case 32792:
        SetProjection(kProjectionOrthographic);
        return true;
    case 33002: {
        bool was = false;
        Toggle(CurrentWalkSettings(), "CollisionDetection", &was);
        return true;
    }
    case 33003:
    case 33004: {
        LcAmDispatch walk = CurrentWalkSettings();
        // After a successful toggle, a false here means the setting has just been turned on.
        // Turning it off leaves collision detection as it is.
        bool was = true;
        // Turning gravity or auto-crouch on needs collision detection.
        if (Toggle(walk, id == 33003 ? "Gravity" : "AutoCrouch", &was) && !was)
            walk.PutBool("CollisionDetection", true);
        return true;
    }
    case 33005: {
        LcAmDispatch walk = CurrentWalkSettings();
        std::int32_t mode = 0;
        // Mode 0 becomes 1, and any other mode goes back to 0.
        if (walk && walk.GetInt("CameraMode", &mode))
            walk.PutInt("CameraMode", mode == 0 ? 1 : 0);
        return true;
    }
    case 33000: {
        bool was = false;
        Toggle(m_control.GetState(), "URLsEnabled", &was);
        return true;
    }
    case 32998:
        m_control.AnimationCommand(kCmdPlay);
        return true;
    case 32999:
        m_control.AnimationCommand(kCmdStop);
        return true;
    case 33001:
        m_control.AnimationCommand(kCmdPause);
        return true;
    default:
        return false;
    }
}

// Both answers are preset to enabled and unchecked, so they are written even for an id the view
// does not handle.
bool LcAmView::OnUpdateCommand(int id, bool *enabled, bool *checked)
{
    *enabled = true;
    *checked = false;
    for (const ModeCommand &c : kModeCommands)
        if (c.id == id) {
            // The pan button sets kParadigmPanWorld but shows checked for mode 8 (local) as well
            // as 9 (world). When no mode can be read, GetParadigm gives 13, which matches no row,
            // so no navigation button is checked.
            const int mode = GetParadigm();
            *checked =
                id == 32779 ? (mode == kParadigmPanLocal || mode == kParadigmPanWorld) : mode == c.mode;
            return true;
        }
    switch (id) {
    case 32790:
        return true;
    // An unreadable projection comes back as -1 and leaves both buttons unchecked.
    case 32791:
    case 32792:
        *checked = GetProjection() == (id == 32791 ? kProjectionPerspective : kProjectionOrthographic);
        return true;
    case 33002:
    case 33003:
    case 33004: {
        LcAmDispatch viewpoint = CurrentViewpoint();
        LcAmDispatch walk = viewpoint ? viewpoint.GetObject("Viewer") : LcAmDispatch();
        // The button is enabled only if the call succeeds and yields a Boolean true; a failure or
        // another type disables it. Auto-crouch asks the same question as gravity.
        LcAuVariant allowed;
        const char *question =
            id == 33002 ? "IsParadigmCollisionDetectionAllowed" : "IsParadigmGravityAllowed";
        *enabled = viewpoint && viewpoint.Call(question, {}, &allowed) && allowed.vt == VT_BOOL &&
                   allowed.boolVal == VARIANT_TRUE;
        // Gravity and auto-crouch show checked only together with collision detection: a stored
        // Gravity of true with collision off appears unchecked.
        bool collision = false, other = false;
        if (walk && walk.GetBool("CollisionDetection", &collision)) {
            if (id == 33002)
                *checked = collision;
            else if (walk.GetBool(id == 33003 ? "Gravity" : "AutoCrouch", &other))
                *checked = collision && other;
        }
        return true;
    }
    case 33005: {
        std::int32_t mode = 0;
        LcAmDispatch walk = CurrentWalkSettings();
        *checked = walk && walk.GetInt("CameraMode", &mode) && mode == 1;
        return true;
    }
    case 33000: {
        bool on = false;
        LcAmDispatch state = m_control.GetState();
        *checked = state && state.GetBool("URLsEnabled", &on) && on;
        return true;
    }
    case 32998:
    case 32999:
    case 33001: {
        // Without a current animation all three buttons are disabled and the control is not asked.
        if (!m_doc || !m_doc->m_animation_current) {
            *enabled = false;
            return true;
        }
        // These commands fetch a button's state as flags: 5 (1 + 4) means enabled and checked, 1
        // enabled only. Refreshing the stop button can also act on the control, through the rewind
        // below.
        const int update = id == 32998 ? kCmdUpdatePlay : id == 32999 ? kCmdUpdateStop : kCmdUpdatePause;
        const std::int32_t flags = m_control.AnimationCommand(update);
        *enabled = (flags & kAnimEnabled) != 0;
        *checked = (flags & kAnimChecked) != 0;
        // An animation that has come to rest is rewound.
        if (id == 32999 && !*enabled)
            m_control.AnimationCommand(kCmdRewind);
        return true;
    }
    default:
        return false;
    }
}

void LcAmView::Print(QPainter *painter, const QRect &bounds) const
{
    if (!painter || bounds.isEmpty())
        return;
    // A printer's page at its resolution is far larger than an off-screen
    // frame can be: the view is drawn at most kMaxPrintSide pixels on its
    // longer side and stretched onto the page.
    QSize size = bounds.size();
    // A page of 4800 by 6400 pixels becomes 1536 by 2048, which keeps its proportions, so
    // stretching it back does not distort the view.
    if (size.width() > kMaxPrintSide || size.height() > kMaxPrintSide)
        size.scale(kMaxPrintSide, kMaxPrintSide, Qt::KeepAspectRatio);
    // Bounds within the limit were not scaled and are drawn directly, without a picture in
    // between.
    if (size == bounds.size()) {
        m_control.Draw(painter, bounds);
        return;
    }
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; white makes whatever the control leaves undrawn look like
    // paper.
    picture.fill(Qt::white);
    QPainter inner(&picture);
    m_control.Draw(&inner, picture.rect());
    // Painting on the picture has to end before it serves as the source of another draw.
    inner.end();
    painter->drawImage(bounds, picture);
}

const char *LcAmView::FileErrorKey(int code)
{
    switch (code) {
    case 9:
        return "Amberly_res_FAILED_CORRUPT";
    case 10:
        return "Amberly_res_FAILED_UNSUPPORTED";
    case 11:
        return "Amberly_res_FAILED_BAD_VERSION";
    case 12:
        return "Amberly_res_FAILED_UNIMPLEMENTED";
    case 13:
        return "Amberly_res_FAILED_CANCELED";
    default:
        return "Amberly_res_FAILED_FILE_OPEN";
    }
}

void LcAmView::OnFileOpen()
{
    if (m_doc) {
        m_shown = true;
        m_shown_path = m_doc->GetPathName();
        m_shown_title = m_doc->GetTitle();
    }
    // Cleared before UpdateTitle, so the new title does not carry over the mark of the previous
    // document.
    m_shown_incomplete = false;
    if (LcAmApp::Instance() && LcAmApp::Instance()->GetMainFrame())
        LcAmApp::Instance()->GetMainFrame()->UpdateTitle();
    m_control.SetSelectionBehaviour(kSelectionNoChange);
    // Only the application mode is replaced, by examine; any other mode the document opens with
    // stays. SetParadigm also stops and rewinds the animation.
    if (GetParadigm() == kParadigmApplication)
        SetParadigm(kParadigmExamine);
}

bool LcAmView::IsShownIncomplete() const
{
    // The path test keeps the mark off a document that is still opening: its path is already in
    // m_doc while m_shown_path names the previous one.
    return m_shown_incomplete && m_shown && m_doc && m_doc->GetPathName() == m_shown_path;
}

QString LcAmView::FileErrorMessage(int code, const QString &name)
{
    const QString text = LoadAppText(FileErrorKey(code), 0, false);
    // For the name "plan", the text "Cannot open %s." gives "Cannot open plan.", while "Canceled."
    // gives "plan" with "Canceled." on the next line.
    if (text.contains(QLatin1String("%s")))
        return LcAmFormatOneText(text, name);
    if (name.isEmpty() || text.isEmpty())
        return name.isEmpty() ? text : name;
    return name + QLatin1Char('\n') + text;
}

// Handles two kinds of report, told apart by GetFileErrorText: a text means the document is open
// but lacks geometry, and the method returns early, leaving path, title and recent files alone. An
// empty text means the open itself failed.
void LcAmView::OnFileError(int code)
{
    LcAmApp *app = LcAmApp::Instance();
    LcAmMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    // A report of geometry that could not be paged in after the open: the
    // document is shown with what could be drawn and stays a recent file.
    const QString reported = m_control.GetFileErrorText();
    if (!reported.isEmpty()) {
        m_shown_incomplete = true;
        if (frame) {
            frame->UpdateTitle();
            frame->statusBar()->showMessage(reported);
        }
        if (app)
            app->MessageBox(reported);
        return;
    }
    // What failed to open is no recent file.
    if (app)
        app->RemoveFromRecentFileList(m_opening);
    // The control kept the document it showed: so does the title.
    if (m_doc) {
        // If no document has opened in this view yet, there is nothing to go back to and the
        // document is reset to a new one.
        if (m_shown)
            m_doc->SetPathName(m_shown_path, m_shown_title);
        else
            m_doc->OnNewDocument();
        if (frame)
            frame->UpdateTitle();
    }
    // Names m_opening, since the document's own path has just been put back.
    if (app)
        app->MessageBox(FileErrorMessage(code, m_opening));
}

void LcAmView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitControl();
}

void LcAmView::FitControl()
{
    QWidget *w = m_control.GetWidget();
    // No widget exists before Create has succeeded, and a resize can arrive earlier.
    if (!w)
        return;
    w->setGeometry(rect());
    if (w->layout())
        w->layout()->activate();
    // Comes after the geometry and the layout, so the widget and its children already have their
    // new sizes when the control is told.
    m_control.ResizeWindow(size());
    w->update();
}
