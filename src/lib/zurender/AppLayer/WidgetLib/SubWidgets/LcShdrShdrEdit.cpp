/*
 * Edits an argument that holds a sub-shader, shown as a label, a caption field and a button. A new
 * shader arrives either by a drop on the zone that covers the button or from the editor that a
 * click opens; both end in SetShader, which writes the argument, cancels the render, tells the
 * parent and reads the argument back. The button and the drop handler keep a pointer to the edit
 * control for this. Opening the editor and telling the parent can run code that destroys these
 * widgets, hence the QPointer guards.
 */
#include "SubWidgets/LcShdrShdrEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "CWidgets/LcDropZone.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QFont>
#include <QPointer>
#include <string>

namespace
{
// The drop zone's widget style.
constexpr unsigned long long kZoneStyle = 865;
constexpr unsigned kBackgroundClass = 0x50007, kLightClass = 0x50008;
// The entity variable whose reading tells a live sub-shader, and its name.
constexpr LtNat32 kShaderCheckVariable = 0x8040, kNameVariable = 0x8001;
// The empty entity mask that the kit's mask operations start from.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);
} // namespace

unsigned LcShdrShdrDZH::DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect)
{
    // An entity of another type is refused before the base class or the argument sees it.
    if (!entity || LiEntityGetType(entity, nullptr) != m_kind)
        return 2;
    // The base's answer is kept in a local, so nothing of this handler is used after SetShader has
    // run.
    const unsigned base = LcWidgetDropZone::DZHDropEntity(parent, entity, effect);
    if (m_owner)
        m_owner->SetShader(entity);
    return base;
}

LcShdrShdrButt::LcShdrShdrButt(LcShdrShdrEdit *owner, void *font, QWidget *parent)
    : QPushButton(parent), m_owner(owner)
{
    if (font)
        setFont(*static_cast<const QFont *>(font));
    // A click is sent as a message to the button's own window, so the editor opens from
    // LFM_GenUserMsg whether the message comes from a click or from other code.
    connect(this, &QPushButton::clicked, this,
            [this] { LfSendGenMsgToWindow(this, kEditMessage, nullptr, nullptr, nullptr, 0); });
}

LcShdrShdrButt::~LcShdrShdrButt()
{
    if (m_zone) {
        delete m_zone->GetWindow();
        delete m_zone;
    }
}

bool LcShdrShdrButt::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QPushButton::event(event);
}

unsigned LcShdrShdrButt::KindOf(unsigned shaderClass)
{
    // The entity type the drop zone takes: 19 for a background, 7 for a light and 4 for the other
    // shader classes.
    return shaderClass == kBackgroundClass ? 19u : shaderClass == kLightClass ? 7u : 4u;
}

const char *LcShdrShdrButt::DefaultShaderName(unsigned shaderClass)
{
    switch (shaderClass) {
    case 0x50001:
        return "plain";
    case 0x50002:
        return "plastic";
    case 0x50005:
        return "z plane";
    case 0x50008:
        return "ambient";
    default:
        return "none";
    }
}

void LcShdrShdrButt::SetupDropZone(unsigned shaderClass)
{
    if (m_zoneMade)
        return;
    // Set before the attempt, so a zone that could not be created is not tried again.
    m_zoneMade = true;
    m_class = shaderClass;
    auto *zone = new LcShdrShdrDZH(m_owner);
    // On failure m_zone stays null, which its users test for; the button goes on working by
    // clicks.
    if (zone->Create(this, "", kZoneStyle) & 2 || !zone->GetWindow()) {
        delete zone->GetWindow();
        delete zone;
        return;
    }
    m_zone = zone;
    zone->SetDZWindow(this);
    const unsigned kind = KindOf(shaderClass);
    zone->SetAcceptedKind(kind);
    const LtNat32 k = kind;
    zone->SetDZEntityFilter(LiEntityMaskOperation(kEmptyMask, 0, 1, &k));
    // The zone's window covers the whole button; resizeEvent keeps it that way.
    if (auto *w = static_cast<QWidget *>(zone->GetWindow()))
        w->setGeometry(rect());
}

void LcShdrShdrButt::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    if (m_zone)
        if (auto *w = static_cast<QWidget *>(m_zone->GetWindow()))
            w->setGeometry(rect());
}

unsigned LcShdrShdrButt::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != kEditMessage)
        return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
    LcResourceScope scope;
    _LtEntity *shader = m_owner ? m_owner->SubShader() : nullptr;
    _LtEntity *made = nullptr;
    // An argument without a shader gets a default one to edit, for example "plastic" for class
    // 0x50002. List mode makes none, and neither does a class outside 0x50001 to 0x50008.
    if (!m_listMode && !shader && m_class >= 0x50001 && m_class <= 0x50008) {
        if (LtShader fresh = LiShaderCreate(m_class, DefaultShaderName(m_class)))
            made = LiEntityCreateShader(DefaultShaderName(m_class), fresh);
        shader = made;
    }
    // Starting from the shader being edited means that an accepted run which leaves chosen alone
    // writes that shader. In list mode it starts as null, and SetShader is called only if a choice
    // was made.
    _LtEntity *chosen = m_listMode ? nullptr : shader;
    // The modal run handles events, so the button can be gone when it returns. From then on no
    // member may be read, m_owner included; only locals are used.
    QPointer<LcShdrShdrButt> guard(this);
    const bool accepted = LcPrompter::Get().EditSubShader(this, shader, m_class, m_listMode, &chosen);
    if (!guard) {
        if (made && !accepted)
            LiEntityDestroy(made);
        return 0;
    }
    if (accepted && chosen && m_owner)
        m_owner->SetShader(chosen);
    // A default shader the user did not take is not left behind.
    if (made && !(accepted && chosen == made))
        LiEntityDestroy(made);
    if (parentWidget())
        parentWidget()->setFocus();
    return 0;
}

LcShdrShdrEdit::LcShdrShdrEdit(QWidget *parent) : LcStatic(nullptr, parent) {}

LcShdrShdrEdit::~LcShdrShdrEdit()
{
    // Both were made under the parent widget, beside this control, so they have to be deleted
    // here.
    delete m_label;
    delete m_button;
}

bool LcShdrShdrEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return LcStatic::event(event);
}

unsigned LcShdrShdrEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                    int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // The argument is asked for its entity here, which comes as value type 52; anything else is
    // refused before a widget is made.
    if ((LfShaderArgGet(entity, argument, kArgQueryEntity, value) & 2) || value.type != 52)
        return kNotAShader;
    m_subShader = static_cast<_LtEntity *>(value.value.ptr);
    if (font)
        setFont(*static_cast<const QFont *>(font));
    QWidget *parent = parentWidget();
    m_label = LfArgMakeLabel(parent, argument, nullptr, font, nextChildId);
    m_button = new LcShdrShdrButt(this, font, parent);
    LfArgNameChild(m_button, nextChildId);
    LfArgAddToolTip(parent, m_button, argument);
    m_button->show();
    LtData kind{};
    LfShaderArgGet(entity, argument, kArgQueryClass, kind);
    m_button->SetupDropZone(kind.value.n32);
    // Must follow the creation of the button, which carries the caption.
    Caption();
    if (LcShdrShdrDZH *zone = m_button->DropZone())
        zone->SetToolTipText(LfGetShaderHelpString(argument));
    if (m_autoLayout)
        Layout(1);
    update();
    return 0;
}

void LcShdrShdrEdit::Caption()
{
    if (!m_button)
        return;
    LtData check{};
    // The sub-shader's own name wins if it is a readable string; otherwise the text says only
    // whether there is a live shader.
    const bool live = m_subShader && !(LiEntityGetVariable(m_subShader, kShaderCheckVariable, &check) & 2);
    std::string text;
    LfGetNotifyResourceString(live ? kShaderCaption : kNoShaderCaption, text);
    QString caption = QString::fromStdString(text);
    LtData name{};
    if (m_subShader && !(LiEntityGetVariable(m_subShader, kNameVariable, &name) & 2) && name.type == 10 &&
        name.value.str)
        caption = QString::fromUtf8(name.value.str);
    m_button->setText(caption);
}

void LcShdrShdrEdit::Refresh()
{
    LtData value{};
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryEntity, value) & 2) || value.type != 52)
        return;
    m_subShader = static_cast<_LtEntity *>(value.value.ptr);
    LtData kind{};
    if (m_button && !(LfShaderArgGet(m_entity, m_argument, kArgQueryClass, kind) & 2))
        m_button->SetShaderClass(kind.value.n32);
    Caption();
    if (parentWidget())
        parentWidget()->update();
}

void LcShdrShdrEdit::SetShader(_LtEntity *shader)
{
    LtData value{};
    value.type = 52;
    value.value.ptr = shader;
    // Both the write and the message to the parent can lead to this control being destroyed, so
    // the guard is tested after each.
    QPointer<LcShdrShdrEdit> guard(this);
    LfShaderArgSet(m_entity, m_argument, value);
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    if (!guard)
        return;
    if (parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    // The argument is read again instead of keeping the pointer passed in, so after a refused
    // write the caption still shows what the argument holds.
    if (guard)
        Refresh();
}

void LcShdrShdrEdit::SetListMode(int on)
{
    if (m_button)
        m_button->SetListMode(on);
}

void LcShdrShdrEdit::Layout(int enabled)
{
    (void)enabled;
    // Label, caption field and button each span 0.3, with gaps of 0.025 between them.
    LfArgPlace(m_label, 0.025, 0.325, m_rowTop, m_rowHeight);
    LfArgPlace(this, 0.35, 0.65, m_rowTop, m_rowHeight);
    LfArgPlace(m_button, 0.675, 0.975, m_rowTop, m_rowHeight);
}

unsigned LcShdrShdrEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
