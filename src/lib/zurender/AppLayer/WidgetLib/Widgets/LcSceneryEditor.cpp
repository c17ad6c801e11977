/*
 * Builds the scenery editor's window and keeps its combo box and three child windows on one
 * scenery. CreateForWidget calls InitWidget and then Create, and m_created stays 0 until the
 * label, combo and children are all made. Entity messages bring m_scenery up to date first and
 * then go on to the container base class. SelectKind carries the kind from the kit to the combo;
 * OnKindChosen carries the user's choice back and sets the scenery again so that the child windows
 * re-read it.
 */
#include "Widgets/LcSceneryEditor.h"

#include "Widgets/LcWidgetSceneryParts.h"
#include "Widgets/LcWidgetSceneryRotation.h"
#include "Widgets/LcWidgetSceneryScaling.h"
#include "Widgets/LfSceneryValues.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcStatic.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcComboBox.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetAnyWindow.h"

#include <QApplication>
#include <QFont>
#include <new>

using namespace LfScenery;

namespace
{
constexpr int kScalingName = 8547, kRotationName = 8549, kPartsName = 8548;
constexpr unsigned kSeparationControl = 0x20000;

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}
} // namespace

LcSceneryEditor::LcSceneryEditor(QWidget *parent) : LcCWndContainer(kContainerStyle, parent) {}

// The unique_ptr members are destroyed after this body, so the handles can still be asked for
// their windows here. A handle is null when Create did not get as far as making it.
LcSceneryEditor::~LcSceneryEditor()
{
    // The child windows go before their handles.
    for (LcWidget *w : {static_cast<LcWidget *>(m_scaling.get()), static_cast<LcWidget *>(m_parts.get()),
                        static_cast<LcWidget *>(m_rotation.get())})
        if (w && w->GetWindow())
            delete w->GetWindow();
}

// Every early return leaves m_created at 0. What was made by then belongs to the editor and goes
// when the caller deletes it.
unsigned LcSceneryEditor::Create()
{
    m_created = 0;
    try {
        m_labelHolder = std::make_unique<LcWidgetAnyWindow>();
        m_comboHolder = std::make_unique<LcWidgetAnyWindow>();
        m_label = new LcStatic(nullptr, this);
        m_combo = new LcComboBox(1, this);
        m_scaling = std::make_unique<LcWidgetSceneryScaling>();
        m_parts = std::make_unique<LcWidgetSceneryParts>();
        m_rotation = std::make_unique<LcWidgetSceneryRotation>();
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    LfSetControlId(m_label, kLabelId);
    LfSetControlId(m_combo, kComboId);
    m_label->SetCaption(LfNotifyText(kLabelText));
    m_labelHolder->Create(this, "", kHolderStyle);
    m_comboHolder->Create(this, "", kHolderStyle);
    m_labelHolder->SetWidgetWindow(m_label);
    m_comboHolder->SetWidgetWindow(m_combo);
    // The entries stand in the order of the kinds, so entry i is kind i + 1.
    for (int i = 0; i < 4; ++i)
        m_combo->addItem(LfNotifyText(kFirstKindText + i));
    // Qt sends activated only for a choice by the user, but also when the present entry is chosen
    // again; OnKindChosen filters that case out.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { OnKindChosen(index); });
    // Closing the list gives the keyboard back to no window.
    connect(m_combo, &QComboBox::activated, this, [] {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    });
    struct Child
    {
        LcWidget *widget;
        int name;
    } children[] = {
        {m_scaling.get(), kScalingName}, {m_rotation.get(), kRotationName}, {m_parts.get(), kPartsName}};
    for (const Child &c : children) {
        const unsigned made = c.widget->Create(this, LfNotifyText(c.name).toUtf8().constData(), kChildStyle);
        if (made & 2)
            return made;
    }
    // Each widget is placed against a neighbour added before it, so the order of the calls
    // matters: the label first, then the parts and the combo by the label, the scaling below the
    // parts and the rotation beside the scaling.
    if (LcWndMgr *layout = GetWndMgr()) {
        layout->AddWidget(m_labelHolder.get(), nullptr, 0, 0);
        layout->ModifyWidgetPlacementStyle(m_labelHolder.get(), LcWndMgr::kSunken, 0);
        layout->AddWidget(m_parts.get(), m_labelHolder.get(), LcWndMgr::kBelow, 0.12);
        layout->AddWidget(m_comboHolder.get(), m_labelHolder.get(), 0x302, 0.4);
        layout->ModifyWidgetPlacementStyle(m_comboHolder.get(), LcWndMgr::kSunken, 0);
        layout->AddWidget(m_scaling.get(), m_parts.get(), LcWndMgr::kBelow, 0.6);
        layout->AddWidget(m_rotation.get(), m_scaling.get(), LcWndMgr::kRightOf, 0.5);
    }
    m_created = 1;
    return 0;
}

// Kind 3 selects entry 2, and a kind outside 1 to 4 clears the selection. When the kind cannot be
// read the combo keeps its entry. m_selecting makes OnKindChosen ignore anything that comes from
// this change.
void LcSceneryEditor::SelectKind()
{
    LtNat32 kind = 0;
    if (!m_created || !m_scenery || !ReadWord(m_scenery, kKind, &kind))
        return;
    m_selecting = 1;
    m_combo->setCurrentIndex(kind >= 1 && kind <= 4 ? static_cast<int>(kind) - 1 : -1);
    m_selecting = 0;
}

void LcSceneryEditor::OnKindChosen(int index)
{
    if (m_selecting || !m_scenery || index < 0)
        return;
    LtNat32 kind = 0;
    // A kind that cannot be read does not stop the choice: it is written as if it were new.
    const bool known = ReadWord(m_scenery, kKind, &kind);
    if (known && kind == static_cast<LtNat32>(index) + 1)
        return;
    CancelRender();
    WriteWord(m_scenery, kKind, static_cast<LtNat32>(index) + 1, kEnumType);
    // A new kind replaces the scenery's parts: the windows read the
    // scenery again at once, so none keeps a part that is gone.
    LcCWndContainer::LFM_SetEntity(m_scenery, 1);
    // A window without a parent is already up to date through the call above and has nobody to
    // tell.
    if (parentWidget()) {
        // The parent sets the scenery again, so every window reads it anew.
        LfSendEntityMsgToParent(this, kSetAgainMsg, nullptr, m_scenery,
                                reinterpret_cast<void *>(uintptr_t{1}), nullptr, 0);
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
    }
}

// The base class is given the scenery even when a scene came in, so the child windows are not
// handed the scene. Any other entity returns early and leaves the editor on its present scenery.
unsigned LcSceneryEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    _LtEntity *scenery = nullptr;
    if (IsOfType(entity, kSceneryType))
        scenery = entity;
    else if (IsOfType(entity, kSceneType))
        scenery = LfEntityGetChildOfType(entity, kSceneryType);
    if (!scenery)
        return 0;
    m_scenery = scenery;
    SelectKind();
    return LcCWndContainer::LFM_SetEntity(scenery, flag);
}

unsigned LcSceneryEditor::LFM_SetFont(void *font)
{
    if (font && m_created) {
        m_label->setFont(*static_cast<const QFont *>(font));
        m_combo->setFont(*static_cast<const QFont *>(font));
    }
    return LcCWndContainer::LFM_SetFont(font);
}

unsigned LcSceneryEditor::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    // m_scenery moves to the new entity only if it was the one replaced and the new one is a
    // scenery too; the base class hears of the exchange either way.
    if (FollowsExchange(how) && oldEntity && oldEntity == m_scenery && IsOfType(newEntity, kSceneryType)) {
        m_scenery = newEntity;
        SelectKind();
    }
    return LcCWndContainer::LFM_ExchangeEntity(oldEntity, newEntity, how);
}

unsigned LcSceneryEditor::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    // The combo keeps its last entry, but a choice in it does nothing while m_scenery is null.
    if (entity && entity == m_scenery)
        m_scenery = nullptr;
    return LcCWndContainer::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The entity is not compared: SelectKind reads m_scenery, so a change elsewhere just shows the
    // same kind again.
    if (flags & 0x2000)
        SelectKind();
    return LcCWndContainer::LFM_EntityChanged(entity, flags);
}

long LcSceneryEditor::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                      unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcSceneryEditor *editor = nullptr;
    try {
        editor = new LcSceneryEditor(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    // Up to SetWindow the widget does not know the editor, so a failure here or in Create can
    // delete it without leaving the widget a dangling window.
    if (editor->InitWidget() & 2) {
        delete editor;
        return 0x40000002;
    }
    editor->setWindowTitle(QString::fromUtf8(name ? name : ""));
    LfSetControlId(editor, id);
    const unsigned made = editor->Create();
    if (made & 2) {
        delete editor;
        return made;
    }
    editor->LFM_ModifyStyle(0, kAddedStyle);
    editor->show();
    widget->SetWindow(editor);
    widget->ModifyControl(kSeparationControl, nullptr, 0);
    return 0;
}
