/*
 * Shows a session view's render style in a shader editor that sits in a container window filling
 * the panel. Init builds the container and editor and calls AttachStyle, which runs again when
 * another view comes in. When the view has no style, a private one is edited instead, and
 * LFM_EntityChanged moves it into the view or back out as its shader index leaves or returns to
 * the plain one. The pair m_owned and m_attached records who must destroy the style, so the two
 * have to change together with m_style.
 */
#include "CWidgets/LcRenderOptionsStyle.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWndContainer.h"
#include "Managers/LcWndMgr.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetShaderEditor.h"

#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <new>

namespace
{
// A style is given to a view through its render-style class entry and
// read back from the view's standard render slot, where the kit keeps it.
constexpr LtNat32 kCurrentSessionView = 0xC0880B, kViewRenderStyle = 0xB08411, kViewStandardStyle = 0xB08035;
constexpr LtNat32 kStyleShaderIndex = 0x1108002;
// The kit's take-out-of-container flag: the view lets go of the style
// without destroying it.
constexpr LtNat32 kRemoveFromContainer = 0x10000;
constexpr LtNat32 kSessionViewType = 11;
// A fresh style holds the kit's photorealistic render style, the one a
// session starts with; a style holding it (its shader index) is plain.
constexpr unsigned kRenderStyleClass = 0x8C0001;
// The name makes the shader and the index recognises it later, so the two constants have to
// describe the same shader.
constexpr const char *kPlainShader = "photorealistic";
constexpr LtNat32 kPlainIndex = 1830;
constexpr unsigned kStyleChanged = 32;
constexpr unsigned long long kPartStyle = 0x361, kTakesEntities = 0x40, kAutoResize = 0x80;

// Turns a failed allocation into null, so that Init can test both parts in one condition and the
// destructor can meet a part that was never made.
template <class T>
T *Make()
{
    try {
        return new T;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The window pointer is fetched while the widget still exists, and the application hears of the
// loss before either object is deleted.
void Forget(LcWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->GetWindow();
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        app->WidgetWindowDestroyed(widget);
    delete widget;
    delete window;
}

// False means the view is null or its slot could not be read (status bit 2). A readable slot
// without a style gives true with a null pointer, and AttachStyle treats the two cases
// differently.
bool ReadStyle(_LtEntity *view, _LtEntity **style)
{
    LtData d{};
    if (!view || (LiEntityGetVariable(view, kViewStandardStyle, &d) & 2))
        return false;
    *style = static_cast<_LtEntity *>(d.value.ptr);
    return true;
}

// The status is not returned: the caller reads the slot back to learn whether the view took the
// style.
void GiveStyle(_LtEntity *view, _LtEntity *style)
{
    LtData d = RlDataPointer(style);
    d.type = LtTypeGenericPtr;
    LiEntitySetVariable(view, kViewRenderStyle, &d);
}

void TakeStyleBack(_LtEntity *style)
{
    LiEntitySetEntity(nullptr, style, nullptr, kRemoveFromContainer);
}
// The panel's own size: wide enough for an argument's label, slider and
// value, high enough for a render style's rows.
constexpr int kTemplateWidth = 640, kTemplateHeight = 540;
} // namespace

LcRenderOptionsStyle::LcRenderOptionsStyle(QWidget *parent) : LcDialog(parent)
{
    // The placeholder has the full size from the start because Init copies its geometry to the
    // container's window before any layout has run.
    m_placeholder = new QWidget(this);
    LfSetControlId(m_placeholder, kPlaceholder);
    m_placeholder->setGeometry(QRect(QPoint(0, 0), sizeHint()));
}

QSize LcRenderOptionsStyle::sizeHint() const
{
    return QSize(kTemplateWidth, kTemplateHeight);
}

LcRenderOptionsStyle::~LcRenderOptionsStyle()
{
    // The editor lets go of the style before a private one goes.
    if (m_editor) {
        // The editor is pointed at null while the style is still alive, since the last step here
        // may destroy that style.
        m_editor->ModifyStyle(0, kTakesEntities);
        m_editor->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    }
    if (m_container && m_editor)
        if (auto *window = dynamic_cast<LcCWndContainer *>(m_container->GetWindow()))
            if (LcWndMgr *manager = window->GetWndMgr(); manager && manager->Contains(m_editor))
                manager->RemoveWidget(m_editor, 0);
    // The editor was created inside the container's window, so it goes before the container does.
    Forget(m_editor);
    Forget(m_container);
    // An attached style belongs to its view and stays; so does a style the view had by itself, for
    // which m_owned is 0.
    if (m_owned && !m_attached && m_style)
        LiEntityDestroy(m_style);
}

// Answers 0x40000002 for a null widget or a panel that could not be built and 0x40000006 when
// memory runs out. The widget receives the window only after Init has succeeded, so a failed panel
// is deleted here without the widget ever pointing to it.
long LcRenderOptionsStyle::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                           unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRenderOptionsStyle *panel = nullptr;
    try {
        panel = new LcRenderOptionsStyle;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!panel->Create(kTemplate, static_cast<QWidget *>(parent)) || !panel->Init()) {
        delete panel;
        return 0x40000002;
    }
    panel->setWindowTitle(QString::fromUtf8(title ? title : ""));
    widget->SetWindow(panel);
    return 0;
}

int LcRenderOptionsStyle::Init()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, kAutoResize);
    LtData current{};
    if (LiEntityGetVariable(nullptr, kCurrentSessionView, &current) == 0)
        m_sessionView = static_cast<_LtEntity *>(current.value.ptr);
    m_container = Make<LcWidgetCWndContainer>();
    m_editor = Make<LcWidgetShaderEditor>();
    // The order of these tests matters: the container must exist and have its window before the
    // editor can be created in that window and added to its manager.
    if (!m_container || !m_editor || (m_container->Create(this, "", kPartStyle) & 2))
        return 0;
    auto *window = dynamic_cast<LcCWndContainer *>(m_container->GetWindow());
    if (!window || (m_editor->Create(window, "", kPartStyle) & 2) || !window->GetWndMgr() ||
        (window->GetWndMgr()->AddWidget(m_editor, nullptr, 0, 0.0) & 2))
        return 0;
    window->setGeometry(m_placeholder->geometry());
    m_editor->SetShaderArgMode(2);
    m_editor->SetLevel(static_cast<LtShaderEditorLevel>(2));
    m_editor->SetShaderEditorType(kRenderStyleClass);
    m_editor->EnableApplyCancel(1);
    m_editor->EnableAddEntityOnDrop(1);
    m_editor->SetActive(1, 0);
    // The style goes in after the editor's mode, level and type are set, and before the container
    // is made active.
    AttachStyle();
    m_container->SetActive(1, 1);
    return 1;
}

bool LcRenderOptionsStyle::IsPlain(_LtEntity *style)
{
    LtData d{};
    if (!style || (LiEntityGetVariable(style, kStyleShaderIndex, &d) & 2))
        return true;
    // The shader index alone decides, so a style with index 1830 is plain whatever its other
    // arguments hold.
    return d.value.n32 == kPlainIndex;
}

// Works out which style to show for m_sessionView. Moving between two views without styles reuses
// the same private style, edits included; moving to a view with its own style, or to none,
// destroys the private one. A style already attached is not kept here, as its view holds it.
void LcRenderOptionsStyle::AttachStyle()
{
    // A private style the view never received may be shown again, or goes.
    _LtEntity *kept = (m_owned && !m_attached) ? m_style : nullptr;
    m_style = nullptr;
    m_owned = m_attached = 0;
    // This flag is added for the time of the SetEntity calls and removed again below, once the
    // editor has its new style.
    if (m_editor)
        m_editor->ModifyStyle(0, kTakesEntities);
    _LtEntity *style = nullptr;
    if (!ReadStyle(m_sessionView, &style)) {
        if (m_editor)
            m_editor->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    } else {
        if (style) {
            // The view's own style leaves m_owned at 0, which makes LFM_EntityChanged ignore its
            // edits.
            m_style = style;
        } else {
            if (kept) {
                m_style = kept;
                kept = nullptr;
            } else if (LtShader shader = LiShaderCreate(kRenderStyleClass, kPlainShader)) {
                // The style keeps a copy of the shader.
                m_style = LiEntityCreateRenderStyle("Style", shader);
                LiShaderDestroy(shader);
            }
            m_owned = m_style ? 1 : 0;
        }
        if (m_editor)
            m_editor->SetEntity(m_style, 1);
    }
    if (m_editor)
        m_editor->ModifyStyle(kTakesEntities, 0);
    // Destroyed last, when the editor has already been moved off it.
    if (kept)
        LiEntityDestroy(kept);
}

unsigned LcRenderOptionsStyle::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    return LcDialog::LFM_ModifyStyle(remove, add);
}

unsigned LcRenderOptionsStyle::LFM_SetSessionView(_LtEntity *view, int)
{
    // The same view again changes nothing, so the editor is not reloaded for it.
    if (view != m_sessionView) {
        m_sessionView = view;
        AttachStyle();
    }
    return 0;
}

unsigned LcRenderOptionsStyle::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcRenderOptionsStyle::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // A null entity is accepted as "no current view" and empties the editor; an entity of another
    // type goes to the base class.
    if (flags == kCurrentSessionView &&
        (!newEntity || LiEntityGetType(newEntity, nullptr) == kSessionViewType))
        return LFM_SetSessionView(newEntity, 1);
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

// Reacts to edits of the private style alone. For example, a shader index changed from 1830 to
// another value gives the style to the view and sets m_attached to 1; setting 1830 again takes it
// back and m_attached returns to 0.
unsigned LcRenderOptionsStyle::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (flags != kStyleChanged || !entity || entity != m_style || !m_owned || !m_sessionView)
        return 0;
    const bool plain = IsPlain(m_style);
    if (m_attached && plain) {
        TakeStyleBack(m_style);
        _LtEntity *now = nullptr;
        // The slot is read back instead of assuming success, because m_attached decides whether
        // the panel may destroy the style.
        m_attached = (ReadStyle(m_sessionView, &now) && now == m_style) ? 1 : 0;
    } else if (!m_attached && !plain) {
        GiveStyle(m_sessionView, m_style);
        _LtEntity *now = nullptr;
        m_attached = (ReadStyle(m_sessionView, &now) && now == m_style) ? 1 : 0;
    }
    return 0;
}

unsigned LcRenderOptionsStyle::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? Layout() : 0;
}

void LcRenderOptionsStyle::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    // Tells Layout that the size is already given, so it does not set the panel's geometry from
    // inside a resize.
    m_sizing = 1;
    Layout();
    m_sizing = 0;
}

unsigned LcRenderOptionsStyle::Layout()
{
    QWidget *parent = parentWidget();
    if (!parent || !m_placeholder)
        return 0x40000000;
    if (!m_sizing && IsAutoResizable()) {
        LcApplication *app = LfApp();
        const int m0 = app ? app->GetMetrics(0) : 0, m1 = app ? app->GetMetrics(1) : 0;
        // With a parent of 800 by 600 and metrics of 5 and 5 the panel goes to (5, 5) with 790 by
        // 590; the max keeps a tiny parent from giving a negative size.
        setGeometry(m0, m1, std::max(0, parent->width() - 2 * m0), std::max(0, parent->height() - 2 * m1));
    }
    const QRect room(0, 0, width(), height());
    m_placeholder->setGeometry(room);
    if (m_container)
        if (QWidget *window = m_container->GetWindow())
            window->setGeometry(room);
    return 0;
}
