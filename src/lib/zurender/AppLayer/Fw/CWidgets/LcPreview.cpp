// The kit's driver header comes before Qt's, whose "slots" it would
// read as a macro.
#include "dr_drivr.h"

#include "CWidgets/LcPreview.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcRenderer.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcEntityMenuRecords.h"
#include "CWidgets/LcPreviewWindow.h"
#include "Widgets/LcWidgetPreview.h"

#include "lisesman.h"
#include "sn_api.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

namespace
{
// The session view's variables the control reads.
constexpr unsigned kInteractiveOptions = 0xB00038, kQuickOptions = 0xB00039, kMoveOptions = 0xB0003A;
// Written rather than read by the control: LFM_SetSessionView stores the driver pointer in this
// variable of the shown view.
constexpr unsigned kDriverVariable = 0xB08017;
// Bit 0 of kInteractiveOptions: the preview renders through OpenGL.
constexpr unsigned kOpenGLPreview = 0x1;
// A ratio magnitude standing for none.
constexpr double kNoRatio = 999999.0;
// The application's metric of renders on the calling thread.
constexpr unsigned kSyncMetric = 6;
// The general message a shown preview object goes out with.
constexpr unsigned kObjectChanged = 0xC0062;
// The framework's menu of preview objects and render options.
constexpr int kPreviewMenu = 1;
// A right press and release closer than this (squared pixels) is a click.
constexpr int kClickDistance2 = 9;
// The application's right-click records: their menu ids start here, and a
// record that cannot go in is reported with this notice.
constexpr unsigned kRecordFirstId = 10000, kRecordNotice = 8016;
// The session view changed.
constexpr unsigned kViewChanged = 0x100000;

// Controls and framework messages carry numbers inside pointer arguments. W and P convert between
// the two; LFM_ModifyControl then keeps only the low 32 bits.
uintptr_t W(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

void *P(uintptr_t w)
{
    return reinterpret_cast<void *>(w);
}

// Menu commands: the preview object each one shows.
struct ObjectItem
{
    // The bit is tested against m_menuItems to let the item into the menu, the command is the
    // number held in the action's data, and the object goes to ShowObject.
    unsigned bit, command, object;
};
// The bits here and in kFlagItems share one mask, so a new entry in either table needs a bit that
// neither uses. The commands must match those in the framework's menu, or RightClickMenu finds
// nothing to copy.
const ObjectItem kObjectItems[] = {
    {0x8, 1037, 253},  {0x10, 1070, 254}, {0x20, 1039, 11},  {0x40, 1038, 13},   {0x80, 1041, 10},
    {0x100, 1040, 12}, {0x4, 1044, 1},    {0x400, 1096, 20}, {0x1000, 1103, 22},
};
// Menu commands: the render flag each one toggles, and whether the check
// mark shows the flag set (else clear).
struct FlagItem
{
    unsigned bit, command, flag;
    bool checkedWhenSet;
};
// With checkedWhenSet false the mark shows the flag's absence: while 0x80 is clear, command 1042
// is checked, and choosing it sets 0x80 and takes the mark away.
const FlagItem kFlagItems[] = {
    {0x1, 1042, 0x80, false},
    {0x2, 1043, 0x20, false},
    {0x800, 1099, 0x40, true},
    {0x200, 1080, 0x8000, true},
};
} // namespace

LcPreview::LcPreview(QWidget *parent) : LcCWnd(parent)
{
    // Key events reach the control only with focus, which a click or Tab now gives it.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and mouseMoveEvent would miss
    // plain hovering.
    setMouseTracking(true);
    // Blocks until the menu closes and returns the chosen action's number, or 0 when it is
    // dismissed. RightClickMenu calls it through the member, so another runner can stand in for
    // the modal one.
    m_menuRunner = [](QMenu *menu, const QPoint &global) -> unsigned {
        QAction *chosen = menu->exec(global);
        return chosen ? chosen->data().toUInt() : 0;
    };
}

LcRendererInterface *LcPreview::Renderer() const
{
    // Asked each time: the control may outlive the application object.
    LcApplication *app = LfApp();
    return app ? app->GetRenderer() : nullptr;
}

LcPreview::~LcPreview()
{
    if (LcRendererInterface *renderer = Renderer(); renderer && renderer->IsBusy()) {
        renderer->Cancel();
        // A render on the worker may be drawing this control's session
        // view, which goes with the control: it ends first. One on this
        // thread is below us and ends by itself once cancelled.
        if (auto *own = dynamic_cast<LcRenderer *>(renderer); own && own->RenderingInSeparateThread())
            own->WaitForIdle();
    }
    // The preview goes while the control it was created with is still whole. The framework menu
    // has no parent widget given here, so the control deletes it itself.
    m_preview.reset();
    delete m_menu;
}

// Null without an application, or when the window's widget is not an LcWidgetPreview; the event
// handlers test for this each time.
LcWidgetPreview *LcPreview::Widget()
{
    LcApplication *app = LfApp();
    return app ? dynamic_cast<LcWidgetPreview *>(app->WidgetFromWinObject(this)) : nullptr;
}

_LtEntity *LcPreview::PreviewSessionView()
{
    return m_preview ? m_preview->SessionView() : nullptr;
}

// Builds the status row, then the preview window, then loads the menu. On failure the control may
// be partly built, and SetUpForWidget deletes it.
unsigned LcPreview::Initialise(int width, int height)
{
    m_status = new (std::nothrow) LcCWnd(this);
    m_button = new (std::nothrow) QPushButton(QStringLiteral("Render Now"), this);
    // Both children or neither: deleting a null pointer does nothing, so one branch serves
    // whichever allocation failed.
    if (!m_status || !m_button) {
        delete m_status;
        delete m_button;
        m_status = nullptr;
        m_button = nullptr;
        return LcFw::kNoMemory;
    }
    m_status->setObjectName(QString::number(kStatusId));
    m_button->setObjectName(QString::number(kRenderNowId));
    m_button->hide();
    // The button is the connection's context object, so the connection ends with it. Flags of 0
    // ask LFM_Refresh for a full refresh.
    QObject::connect(m_button, &QPushButton::clicked, m_button, [this] { LFM_Refresh(0, 0); });
    LcCWnd::LFM_ModifyStyle(0, kAutoPaint);
    // Set before the preview exists, so the handlers test m_preview as well as this flag.
    m_initialised = 1;
    LcApplication *app = LfApp();
    _LtDriver *driver = LiDriverFindFromName("lidrvwin");
    if (!driver)
        return LcFw::kFailed;
    m_preview.reset(LcPreviewWindow::Create(Renderer(), this, driver));
    if (!m_preview)
        return LcFw::kFailed;
    if (app)
        m_menu = static_cast<QMenu *>(app->CreateMenu(kPreviewMenu));
    // No redraw is asked for, since the control has not been shown yet when it comes through
    // SetUpForWidget.
    SetViewSize(width, height, 0);
    return 0;
}

void LcPreview::SetViewSize(int width, int height, int redraw)
{
    if (!m_preview)
        return;
    m_preview->SetOutputSize(width, height, !m_statusRow);
    if (redraw)
        LFM_Refresh(0, 0);
}

// Splits the control between the rendered output and, when progress is shown in the window, a
// bottom row with the status text and the button. It touches nothing and returns kNothingToDo
// without a parent or before Initialise.
unsigned LcPreview::CalcSize(int redraw)
{
    if (!parentWidget() || !m_button)
        return LcFw::kNothingToDo;
    const QFontMetrics metrics(m_button->font());
    // The row is two text lines high: a font height of 16 gives 32 pixels, taken from the bottom
    // of the output.
    const int h = 2 * metrics.height();
    LcApplication *app = LfApp();
    const int mx = app ? app->GetMetrics(0) : 0, my = app ? app->GetMetrics(1) : 0;
    const int w = width(), total = height();
    if (m_statusRow) {
        m_status->show();
        m_button->show();
        if (m_preview)
            m_preview->SetOutputSize(w, total - h, 0);
        // Three margins are set aside, then the status gets two thirds and the button one third.
        // With a width of 320 and a margin of 10, inner is 290: the status spans 193 pixels from x
        // 10, the button 96 from x 213.
        const int inner = w - 3 * mx;
        m_status->setGeometry(mx, total - h + my, 2 * inner / 3, h - 2 * my);
        m_button->setGeometry(2 * inner / 3 + 2 * mx, total - h + my, inner / 3, h - 2 * my);
    } else {
        // The children stay alive for a later switch of progress style; they are only emptied and
        // hidden.
        m_status->setGeometry(QRect());
        m_button->setGeometry(QRect());
        m_status->hide();
        m_button->hide();
    }
    if (redraw)
        LFM_Refresh(0, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Framework messages

unsigned LcPreview::LFM_SetActive(int active, int b)
{
    // IsActive is asked before the base class handles the message, so it tells the earlier state:
    // a control already active renders with 2, one just being activated with 0.
    if (active && b && m_preview)
        m_preview->Render(IsActive() ? 2 : 0);
    return LcCWnd::LFM_SetActive(active, b);
}

// The low five bits of flags name the kind of render, and bit 0 of b marks a request that scroll
// mode 1 may turn down. Nothing happens while the control is inactive or has no preview.
unsigned LcPreview::LFM_Refresh(unsigned flags, unsigned b)
{
    if (!IsActive() || !m_preview)
        return 0;
    bool render = false;
    switch (m_scrollMode) {
    case 0:
        render = true;
        break;
    case 1: {
        _LtEntity *view = m_preview->SessionView();
        // Without a view there are no options to ask, and without bit 0 of b the request is
        // unconditional.
        if (!view || !(b & 1)) {
            render = true;
            break;
        }
        unsigned chosen = flags;
        // A request that names no kind takes it from the update method: 0 gives 0x1, 1 gives 0x10
        // and others give 0x8. Only the choice of variable uses this; the render below still goes
        // by flags.
        if (!(chosen & 0x1F))
            chosen |= m_updateMethod == 0 ? 0x1 : m_updateMethod == 1 ? 0x10 : 0x8;
        // When several bits are set, 0x8 wins over 0x10, and whatever is left reads the
        // interactive options.
        const unsigned variable = (chosen & 0x8)    ? kQuickOptions
                                  : (chosen & 0x10) ? kMoveOptions
                                                    : kInteractiveOptions;
        LtData options{};
        // Bit 2 of the result is taken as a failed read, which means no render. Otherwise 0x40 or
        // 0x1 in the options is enough: a value of 0x42 renders, 0x02 does not.
        render = !(LiEntityGetVariable(view, variable, &options) & 2) && (options.value.n32 & 0x41);
        break;
    }
    default:
        // This mode leaves rendering to the owner.
        return 0;
    }
    if (!render)
        return 0;
    LcApplication *app = LfApp();
    // The metric belongs to the application, not to this control, so it is saved here and put back
    // after the render has been started.
    const int metric = app ? app->GetMetrics(kSyncMetric) : 0;
    if (app && m_mainThread)
        app->SetMetrics(kSyncMetric, 1);
    // Flags of 0, or with 0x1, 0x8 or 0x10, go to Refresh; those with just 0x2 or 0x4 go to
    // Render. So 0x2 renders directly, while 0x3 refreshes, as does 0x20, which has no low bit.
    if (flags & 0x19 || !(flags & 0x1F))
        m_preview->Refresh();
    else
        m_preview->Render(flags);
    if (app)
        app->SetMetrics(kSyncMetric, metric);
    return 0;
}

unsigned LcPreview::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // A bit in either argument counts as named and its new state comes from add alone, so a bit
    // given in both ends up on. Bits in neither are left as they are.
    const unsigned long long named = remove | add;
    const auto on = [add](unsigned long long bit) { return (add & bit) != 0; };
    if ((named & kFitToWindow) && m_preview) {
        // Acts only on a real change of state, so repeating the style costs no render. The fixed
        // size is cleared before fitting is turned on and the refresh comes last, so it sees both
        // settings.
        if (on(kFitToWindow) && !m_fit) {
            m_preview->ClearFixedSize();
            m_fit = 1;
            m_preview->SetFit(1);
            LFM_Refresh(0, 0);
            m_layoutPending = 0;
        } else if (!on(kFitToWindow) && m_fit) {
            // A fixed size already held is kept; one is marked only when there is none.
            if (!m_preview->HoldsFixedSize())
                m_preview->MarkFixedSize();
            m_fit = 0;
            m_preview->SetFit(0);
            LFM_Refresh(0, 0);
            m_layoutPending = 0;
        }
    }
    if (named & kMenuEnabled)
        m_menuEnabled = on(kMenuEnabled);
    if (named & kMainThread) {
        m_mainThread = on(kMainThread);
        // The flag is stored even without a preview, since LFM_Refresh reads it too.
        if (m_preview)
            m_preview->SetSynchronous(m_mainThread);
    }
    if (named & kActiveUpdate)
        m_activeUpdate = on(kActiveUpdate);
    if ((named & kUpdateRenderOff) && m_preview)
        m_preview->SetManualRender(on(kUpdateRenderOff));
    return LcCWnd::LFM_ModifyStyle(remove, add);
}

// The id decides whether value is a number, a pointer to data or a function. Settings that go
// straight to the preview are dropped with a result of 0 when there is none; ids not handled here
// go to the base class.
unsigned LcPreview::LFM_ModifyControl(unsigned id, void *value, int children)
{
    const auto word = static_cast<unsigned>(W(value));
    switch (id) {
    case kRClickFuncControl:
        m_rclickFunc = value;
        return 0;
    case kSizeControl:
        if (value) {
            // Points to two ints, width then height, which are read before the call returns.
            const int *size = static_cast<const int *>(value);
            SetViewSize(size[0], size[1], 1);
        }
        return 0;
    case kStyleControl:
        if (m_preview)
            m_preview->SetSessionViewFlags(word);
        return 0;
    case kObjectControl:
        ShowObject(word);
        return 0;
    case kMenuItemsControl:
        m_menuItems = word;
        return 0;
    case kActionControl:
        if (m_preview)
            m_preview->SetMouseMode(static_cast<int>(word));
        return 0;
    case kProgressControl:
        // Set before CalcSize, which reads it to decide whether the row is shown and how much
        // height the output keeps.
        m_statusRow = word == LtProgressInWindow;
        if (m_preview)
            m_preview->SetProgressStyle(static_cast<LtProgressStyle>(word), m_status);
        CalcSize(1);
        return 0;
    case 0x70006:
    case 0x70007:
    case 0x7000B:
    case 0x7000C:
    case 0x7000D:
    case 0x7000E:
    case 0x7000F:
    case 0x70013:
    case 0x70014:
    case 0x70016:
        if (m_preview) {
            const int mode = static_cast<int>(word);
            switch (id) {
            case 0x70006:
                m_preview->SetMode(1, mode);
                break;
            case 0x70007:
                m_preview->SetClickMode(mode);
                break;
            case 0x7000B:
                m_preview->SetMode(2, mode);
                break;
            case 0x7000C:
                m_preview->SetMode(4, mode);
                break;
            case 0x7000D:
                m_preview->SetMode(5, mode);
                break;
            case 0x7000E:
                m_preview->SetMode(6, mode);
                break;
            case 0x7000F:
                m_preview->SetMode(7, mode);
                break;
            // Slot 3 is the one the right button handlers compare with kMenu.
            case 0x70013:
                m_preview->SetMode(3, mode);
                break;
            case 0x70014:
                m_preview->SetRightClickMode(mode);
                break;
            default:
                m_preview->SetForcedMode(mode);
                break;
            }
        }
        return 0;
    // Accepted without effect, so it does not reach the base class.
    case 0x70008:
        return 0;
    case kScrollModeControl:
        m_scrollMode = static_cast<int>(word);
        return 0;
    case kUpdateMethodControl:
        // Setting the same method again sends no message to the parent.
        if (static_cast<int>(word) != m_updateMethod) {
            m_updateMethod = static_cast<int>(word);
            if (m_preview) {
                m_preview->SetRenderKind(m_updateMethod == 1 ? 1 : m_updateMethod == 2 ? 2 : 0);
                // Raised before the message goes out, because the parent may answer with
                // LFM_EntityChanged before the call returns. That handler then skips reading back
                // the render kind just set here.
                m_echo = 1;
                LfSendGenMsgToParent(this, LcFwId::LFM_UpdateEntityChanged, m_preview->SessionView(),
                                     P(kViewChanged), nullptr, 0);
            }
        }
        return 0;
    case kMoveFuncControl:
        // Once set, the function is called in place of the widget's own mouse handler; null brings
        // the widget's handler back.
        m_moveFunc = reinterpret_cast<MouseFunc>(value);
        return 0;
    case kDownFuncControl:
        m_downFunc = reinterpret_cast<MouseFunc>(value);
        return 0;
    case kUpFuncControl:
        m_upFunc = reinterpret_cast<MouseFunc>(value);
        return 0;
    case kPercentControl:
        // 0 is accepted and changes nothing, 1 to 100 resize the output, and 101 or more is
        // refused with kBadPercent.
        if (word == 0)
            return 0;
        if (word > 100)
            return kBadPercent;
        if (m_preview) {
            m_preview->SetOutputPercent(static_cast<int>(word), !m_statusRow);
            LFM_Refresh(0, 0);
        }
        return 0;
    case kAspectControl:
        if (value && m_preview) {
            // One double carries two values, the size of the ratio and a flag in its sign: -1.5
            // passes on 1.5 with true, and 1.5 passes on 1.5 with false. A magnitude of 999999 or
            // more becomes 0.
            const double packed = *static_cast<const double *>(value);
            // Not a number carries no ratio.
            double magnitude = std::isfinite(packed) ? std::fabs(packed) : 0;
            if (magnitude >= kNoRatio)
                magnitude = 0;
            m_preview->SetAspectRatio(magnitude, packed < 0);
        }
        return 0;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
}

// Without a preview the mouse mode and update method leave *out untouched yet still return 0, so a
// caller should set it beforehand.
unsigned LcPreview::LFM_GetControl(unsigned id, void **out)
{
    switch (id) {
    case kRClickFuncControl:
        if (out)
            *out = m_rclickFunc;
        return 0;
    case kActionControl:
        if (out && m_preview)
            *out = P(static_cast<uintptr_t>(m_preview->GetMouseMode()));
        return 0;
    case kUpdateMethodControl:
        if (out && m_preview)
            *out = P(static_cast<uintptr_t>(m_updateMethod));
        return 0;
    default:
        return LcCWnd::LFM_GetControl(id, out);
    }
}

// Returns 2 when there is nothing to give, and then *value is unchanged.
unsigned LcPreview::LFM_GetValue(unsigned id, LtData *value)
{
    if (!m_preview || !value)
        return 2;
    _LtEntity *view = m_preview->SessionView();
    switch (id) {
    case 1: {
        LtData shown{};
        if (!view || (LiEntityGetVariable(view, LcPreviewWindow::kViewVariable, &shown) & 2) ||
            !shown.value.ptr)
            return 2;
        *value = RlDataPointer(shown.value.ptr);
        // Set after the assignment, which replaces the whole record including its type.
        value->type = LtTypeGenericPtr;
        return 0;
    }
    case 2:
        *value = RlDataPointer(view);
        value->type = LtTypeGenericPtr;
        return 0;
    case 11:
        *value = RlDataNat32(m_preview->GetSessionViewFlags(), LtTypeBitfield);
        return 0;
    default:
        return 2;
    }
}

unsigned LcPreview::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (m_preview && entity) {
        // A view supplied from outside is let go at once, since it is being deleted, and the
        // control closes because what it showed is gone. For the preview's own view only the
        // reference is forgotten, and the control stays open.
        if (entity == m_preview->SessionView() && entity != m_preview->OwnSessionView()) {
            m_preview->SetSessionView(nullptr);
            // Closed once this message is done with.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        } else if (entity == m_preview->OwnSessionView()) {
            m_preview->ForgetOwnSessionView();
        }
    }
    return LcCWnd::LFM_DeleteEntity(entity, name);
}

unsigned LcPreview::LFM_SetSessionView(_LtEntity *view, int refresh)
{
    if (!m_preview)
        return 0;
    m_preview->SetSessionView(view);
    // The view is read back rather than taken from the argument, so the driver is written to
    // whatever the preview now shows, and nothing is written if it shows none.
    if (_LtEntity *shown = m_preview->SessionView()) {
        const LtData driver = RlDataPointer(LiDriverFindFromName("lidrvwin"));
        LiEntitySetVariable(shown, kDriverVariable, &driver);
    }
    if (refresh)
        LFM_Refresh(0, 0);
    return 0;
}

unsigned LcPreview::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        CalcSize(1);
    return 0;
}

unsigned LcPreview::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // A change made elsewhere to the shown view may alter its render kind, so it is read again. A
    // change announced by kUpdateMethodControl is skipped, and that mark lasts for one message.
    if (!m_echo && m_preview && entity && entity == m_preview->SessionView())
        m_preview->ReadRenderKind();
    m_echo = 0;
    return LcCWnd::LFM_EntityChanged(entity, flags);
}

// The object is remembered even without a preview, because SetMenuCheck marks the menu from it.
// The message carries kObjectControl and the object number, so a receiver can tell what changed.
void LcPreview::ShowObject(unsigned object)
{
    m_object = object;
    if (m_preview)
        m_preview->SetViewKind(static_cast<int>(object), 0);
    LfSendGenMsgToWindow(this, kObjectChanged, this, P(kObjectControl), P(object), 0);
}

// ---------------------------------------------------------------------------
// Window events

void LcPreview::resizeEvent(QResizeEvent *event)
{
    // Cancelled before any early return below, as a running render was started for the earlier
    // size.
    if (LcRendererInterface *renderer = Renderer(); renderer && renderer->IsBusy())
        renderer->Cancel();
    LcCWnd::resizeEvent(event);
    const QSize size = event->size();
    if (!m_initialised || size.isEmpty())
        return;
    // Skips an event that repeats the size already laid out, sparing another render.
    if (size == event->oldSize() && size == QSize(m_lastWidth, m_lastHeight))
        return;
    // An inactive control only records its size.
    if (IsActive()) {
        CalcSize(0);
        // CalcSize was told not to redraw, so this is the only render of the resize. A held fixed
        // size outside fit mode asks for 2, which LFM_Refresh sends to Render instead of Refresh.
        if (m_preview)
            LFM_Refresh(!m_fit && m_preview->HoldsFixedSize() ? 2 : 0, 0);
        m_layoutPending = 0;
    }
    m_lastWidth = size.width();
    m_lastHeight = size.height();
}

void LcPreview::paintEvent(QPaintEvent *event)
{
    if (!m_preview || !m_initialised) {
        LcCWnd::paintEvent(event);
        return;
    }
    LcRendererInterface *renderer = Renderer();
    // With no render running the preview paints itself. During one it does so only if the
    // interactive options have the OpenGL bit; otherwise the control is handed to the renderer as
    // a pending preview.
    if (!renderer || !renderer->IsBusy()) {
        m_preview->Paint(1);
        return;
    }
    LtData options{};
    _LtEntity *view = m_preview->SessionView();
    if (view && !(LiEntityGetVariable(view, kInteractiveOptions, &options) & 2) &&
        (options.value.n32 & kOpenGLPreview)) {
        m_preview->Paint(1);
        return;
    }
    if (auto *own = dynamic_cast<LcRenderer *>(renderer))
        own->EnterPendingPreview(this);
}

// A set m_downFunc replaces the widget's OnLButtonDown. Without one, bit 2 in the widget's answer
// means it has dealt with the press, and neither the preview nor OnPostMouseAction sees it.
void LcPreview::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    LcWidgetPreview *widget = Widget();
    if (event->button() == Qt::LeftButton) {
        if (m_downFunc)
            m_downFunc(at.x(), at.y());
        else if (widget && (widget->OnLButtonDown(at.x(), at.y()) & 2))
            return;
        if (m_preview)
            m_preview->ButtonDown(event->modifiers(), at.x(), at.y());
        if (widget)
            widget->OnPostMouseAction(1);
    } else if (event->button() == Qt::RightButton) {
        // Kept for the release, which measures how far the pointer moved to tell a click from a
        // drag.
        m_rightDown = at;
        // Shift or Control sends the press to the preview even when the right button is set to
        // open the menu.
        const bool keys = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        if (m_preview && (keys || m_preview->GetMode(3) != LcPreviewWindow::kMenu))
            m_preview->RightButtonDown(event->modifiers(), at.x(), at.y());
    }
    event->accept();
}

void LcPreview::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    LcWidgetPreview *widget = Widget();
    if (event->button() == Qt::LeftButton) {
        if (m_upFunc)
            m_upFunc(at.x(), at.y());
        else if (widget && (widget->OnLButtonUp(at.x(), at.y()) & 2))
            return;
        if (m_preview) {
            // A nonzero result means press and release made a click. The widget is asked about it
            // after the preview has finished the release, and its bit 2 skips OnPostMouseAction.
            const int click = m_preview->ButtonUp(event->modifiers(), at.x(), at.y(), 0);
            if (click && widget && (widget->OnClickEvent(at.x(), at.y()) & 2))
                return;
        }
        if (widget)
            widget->OnPostMouseAction(0);
    } else if (event->button() == Qt::RightButton) {
        const QPoint d = at - m_rightDown;
        const bool menuMode = m_preview && (m_preview->GetRightClickMode() == LcPreviewWindow::kMenu ||
                                            m_preview->GetMode(3) == LcPreviewWindow::kMenu);
        // Squared distances avoid a root: a move of 2 by 2 gives 8 and opens the menu, while 3 by
        // 0 gives 9 and counts as a drag.
        if (menuMode && d.x() * d.x() + d.y() * d.y() < kClickDistance2 && m_menuEnabled)
            RightClickMenu(at);
        // The preview gets the release even after a menu, and by then the menu has closed, since
        // the default runner blocks.
        if (m_preview)
            m_preview->RightButtonUp(event->modifiers(), at.x(), at.y());
    }
    event->accept();
}

void LcPreview::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    LcWidgetPreview *widget = Widget();
    if (m_moveFunc)
        m_moveFunc(at.x(), at.y());
    else if (widget && (widget->OnMouseMove(at.x(), at.y()) & 2))
        return;
    if (m_preview)
        m_preview->MouseMove(event->modifiers(), at.x(), at.y());
    if (widget)
        widget->OnPostMouseAction(8);
    event->accept();
}

void LcPreview::keyPressEvent(QKeyEvent *event)
{
    // The widget sees each key first, and bit 2 in its answer keeps the key from the preview.
    if (LcWidgetPreview *widget = Widget())
        if (widget->OnKeyDown(static_cast<unsigned>(event->key()), static_cast<unsigned>(event->count()), 0) &
            2)
            return;
    if (event->key() == Qt::Key_Escape && m_preview) {
        m_preview->KeyDown();
        update();
    }
    // Accepting stops Qt from passing the key on to the parent widget.
    event->accept();
}

void LcPreview::keyReleaseEvent(QKeyEvent *event)
{
    if (LcWidgetPreview *widget = Widget())
        if (widget->OnKeyUp(static_cast<unsigned>(event->key()), static_cast<unsigned>(event->count()), 0) &
            2)
            return;
    LcCWnd::keyReleaseEvent(event);
}

// The wheel delta is cut to 16 bits for the widget, which is ample for the usual 120 per notch.
// Whatever the widget does not claim goes to the base class.
void LcPreview::wheelEvent(QWheelEvent *event)
{
    if (LcWidgetPreview *widget = Widget())
        if (widget->OnMouseWheel(static_cast<unsigned>(event->buttons()),
                                 static_cast<short>(event->angleDelta().y()), event->position().toPoint()) &
            2)
            return;
    LcCWnd::wheelEvent(event);
}

// ---------------------------------------------------------------------------
// The right-click menu

void LcPreview::SetMenuCheck(QMenu *menu)
{
    const unsigned flags = m_preview ? m_preview->GetSessionViewFlags() : 0;
    unsigned object = m_object;
    bool known = false;
    for (const ObjectItem &item : kObjectItems)
        known |= item.object == object;
    // An object with no menu item is shown as 253, so exactly one object item counts as current.
    // m_object itself keeps its value.
    if (!known)
        object = 253;
    for (QAction *action : menu->actions()) {
        const unsigned command = action->data().toUInt();
        for (const ObjectItem &item : kObjectItems)
            if (item.command == command) {
                action->setCheckable(true);
                action->setChecked(item.object == object);
            }
        for (const FlagItem &item : kFlagItems)
            if (item.command == command) {
                action->setCheckable(true);
                // Compares two truth values, so the mark is on when the flag's state equals
                // checkedWhenSet: a set 0x40 checks command 1099, while a set 0x20 unchecks 1043.
                action->setChecked(((flags & item.flag) != 0) == item.checkedWhenSet);
            }
    }
}

// Copies the permitted items of the framework's menu into a temporary one, adds the application's
// records, runs it and acts on the number that comes back. Without a framework popup nothing
// opens, not even the application's records.
void LcPreview::RightClickMenu(const QPoint &point)
{
    if (LcRendererInterface *renderer = Renderer(); renderer && renderer->IsBusy())
        renderer->Cancel();
    QMenu *popup = m_menu ? m_menu->findChild<QMenu *>() : nullptr;
    if (!popup)
        return;
    QMenu menu;
    for (QAction *action : popup->actions()) {
        const unsigned command = action->data().toUInt();
        // A command found in neither table keeps 0, which fails the mask test below and so is left
        // out.
        unsigned bit = 0;
        for (const ObjectItem &item : kObjectItems)
            if (item.command == command)
                bit = item.bit;
        for (const FlagItem &item : kFlagItems)
            if (item.command == command)
                bit = item.bit;
        if (action->isSeparator()) {
            // No separator first, last or twice.
            if (!menu.actions().isEmpty() && !menu.actions().last()->isSeparator())
                menu.addSeparator();
        } else if (bit & m_menuItems) {
            // The copy is connected to nothing; its number is its only link to the action, and
            // comes back from the runner.
            menu.addAction(action->text())->setData(command);
        }
    }
    // A separator is added before it is known whether any item after it passes the mask, so one
    // left at the end is removed here.
    if (!menu.actions().isEmpty() && menu.actions().last()->isSeparator())
        menu.removeAction(menu.actions().last());
    SetMenuCheck(&menu);
    // The application's own items follow, enabled by their functions over
    // the shown session view.
    _rclickmenu *records = nullptr;
    unsigned count = 0;
    // The control's own function takes precedence over the widget. Either one fills in records and
    // returns how many there are.
    if (m_rclickFunc)
        count = reinterpret_cast<LcEntityMenuRecords::Func>(m_rclickFunc)(&records, this);
    else if (LcWidgetPreview *widget = Widget())
        count = widget->OnRClickMenu(&records, this);
    _LtEntity *shown = m_preview ? m_preview->SessionView() : nullptr;
    // A chain of one entity, built here and destroyed at the end, after the records that were
    // given it are gone.
    _LtEntityRef *targets = shown ? LiEntityRefPrepend(nullptr, shown) : nullptr;
    // Declared after the menu and the chain, so that even on an early way out the records would be
    // destroyed before the menu.
    std::optional<LcEntityMenuRecords> added;
    if (records && count)
        added.emplace(&menu, records, count, targets, this, kRecordNotice, kRecordFirstId);
    ++m_menusShown;
    const unsigned command = m_menuRunner ? m_menuRunner(&menu, mapToGlobal(point)) : 0;
    // The table commands lie between 1037 and 1103 and record ids start at 10000, so a choice
    // falls to one side or the other. Only what the tables leave over is dispatched.
    bool handled = false;
    for (const ObjectItem &item : kObjectItems)
        if (item.command == command) {
            ShowObject(item.object);
            handled = true;
        }
    for (const FlagItem &item : kFlagItems)
        if (item.command == command && m_preview) {
            // The exclusive or flips just this flag: 0xA0 with 0x80 becomes 0x20, and choosing the
            // item again restores it.
            m_preview->SetSessionViewFlags(m_preview->GetSessionViewFlags() ^ item.flag);
            LFM_Refresh(0, 0);
            handled = true;
        }
    if (!handled && command && added)
        added->Dispatch(command, true);
    // Each record's clean-up runs and its item leaves the menu.
    added.reset();
    if (targets)
        LiEntityRefDestroy(targets);
}

// ---------------------------------------------------------------------------
// Creation through the widget register

long LcPreview::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                unsigned number)
{
    if (!widget)
        return LcFw::kFailed;
    // A failed allocation is passed on as null, so SetUpForWidget reports it.
    return SetUpForWidget(widget, new (std::nothrow) LcPreview(static_cast<QWidget *>(parent)), title,
                          number);
}

// Takes over the preview: on failure it is deleted here, on success it is handed to the widget.
// The caller must not delete it in either case.
long LcPreview::SetUpForWidget(LcWidget *widget, LcPreview *preview, const char *title, unsigned number)
{
    if (!widget) {
        delete preview;
        return LcFw::kFailed;
    }
    constexpr unsigned short kCWndType = 11;
    constexpr int kToolBar = 558, kMenu = 8;
    // The type and resources are set even if the allocation failed, as the check for a null
    // preview comes after them.
    widget->SetBaseType(kCWndType);
    widget->SetToolBarResource(kToolBar);
    widget->SetMenuResource(kMenu);
    if (!preview)
        return LcFw::kNoMemory;
    preview->setObjectName(QStringLiteral("c%1").arg(number));
    // A starting size only; later resize events lay the control out again once it is active.
    constexpr int kStartSize = 70;
    const unsigned result = preview->Initialise(kStartSize, kStartSize);
    if (LcFw::Failed(result)) {
        delete preview;
        return result;
    }
    preview->setWindowTitle(QString::fromUtf8(title ? title : ""));
    preview->show();
    // Comes last, so the widget is given only a window whose Initialise has succeeded.
    widget->SetWindow(preview);
    return result;
}
