/*
 * Shows one shader of a material, group, texture space or shader entity, or all of a material's
 * shaders at once: a drop-down picks the shader index, an inner argument editor shows its
 * arguments, and two buttons apply or cancel pending edits. LFM_SetEntity files the entity with
 * LcEntityManager, and Refresh then derives the display from what was filed. Pending edits are not
 * stored here: HasChanges reads them from edit-state variables on the entities, and LFM_Apply,
 * LFM_Cancel and EndEditing write those variables. m_busy holds off rebuilding while child windows
 * are exchanged, and m_selfNotify keeps the editor from answering its own change notices. Layout
 * and Refresh turn back until Create has set m_created.
 */
#include "Widgets/LcShaderEditor.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "DbgFw/LcWidgetInternal.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcGenButton.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcComboBox.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetAnyWindow.h"
#include "Widgets/LcWidgetShaderArgEditor.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

namespace
{
// Kit entity types.
constexpr unsigned kMaterialType = 3, kGroupType = 8, kTextureSpaceType = 13;
// Kit variables.
constexpr LtNat32 kStandsFor = 4, kClassVar = 71, kNameVar = 0x8001, kIndexVar = 0x8045, kEditVar = 0x8046,
                  kTexSpShader = 0xD00000, kTexSpIndex = 0xD08001, kTexSpEdit = 0xD08002,
                  kShaderMark = 0x18045, kMaterialFlags = 0x308003, kModesVar = 0x8009;
// Every read and write bit of an entity's modes.
constexpr unsigned kReadWriteModes = 0x49 | 0x92;
// Edit states written with type code 39; bit 0x4 of the state means
// modified.
constexpr unsigned kApplyState = 256, kCancelState = 512, kEndState = 1024, kModified = 0x4;
constexpr LtNat32 kBitfield = 39, kNat16 = 2;
// Framework messages.
constexpr unsigned kEntityChangedMsg = 0xC0009, kPreviewMsg = 0xC0004;
// These two go out as a pair with a null entity, around the window removal in DestroyPending and
// the last state writes in EndEditing. A return added between them would leave the bracket open.
constexpr unsigned kBracketStart = 0x20000000, kBracketEnd = 0x40000000;
// Widget styles of the holders and of the argument editor.
constexpr unsigned long long kHolderStyle = 0x261, kArgEditorStyle = 0x361;
// Placement flags of the layout.
constexpr unsigned kSunken = LcWndMgr::kSunken, kHidden = LcWndMgr::kHidden;
// Shader indices a new background and a new foreground start from.
constexpr unsigned kDefaultBackground = 87, kDefaultForeground = 80;

// An allocation failure comes back as null, so callers test the result instead of catching. Other
// exceptions thrown by a constructor still pass through.
template <class T, class... A>
T *Make(A &&...args)
{
    try {
        return new T(std::forward<A>(args)...);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Bit 0x2 of a kit status is taken as failure. On failure or a null entity, out is left untouched,
// so callers set it to a default first. Without out the call is a plain test that the variable can
// be read, as LFM_SetEntity does with kShaderMark.
bool Read(_LtEntity *entity, LtNat32 code, unsigned *out = nullptr)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, code, &value) & 2))
        return false;
    if (out)
        *out = value.value.n32;
    return true;
}

// A null entity gives 0x40000002, which has bit 0x2 set and so fails the same status test as a
// refused kit call. The type code must suit the variable: edit states go with kBitfield, shader
// indices with kNat16.
LtStatus Write(_LtEntity *entity, LtNat32 code, unsigned word, LtNat32 type)
{
    if (!entity)
        return 0x40000002;
    LtData value{};
    value.type = type;
    value.value.n32 = word;
    return LiEntitySetVariable(entity, code, &value);
}

// A null entity gives 0, which equals none of the entity types compared with here (3, 8 and 13),
// so callers can compare without a null test of their own.
unsigned TypeOf(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

// Messages and controls carry pointer-sized parameters. A number travels as the pointer value
// itself and is cast back by the receiver, as LFM_ModifyControl does, so it must not be
// dereferenced.
void *Word(uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

// Takes a widget handle off the application's books and deletes it; its
// window stays for the caller (or its parent) to destroy.
void Forget(LcWidget *&widget)
{
    if (!widget)
        return;
    LcApplication *app = LfApp();
    if (app && app->IsInitialised())
        app->WidgetWindowDestroyed(widget);
    // The handle is passed by reference so that the caller's own pointer becomes null with the
    // deletion. A caller that still needs the window must fetch it beforehand.
    delete widget;
    widget = nullptr;
}

// The button pictures, drawn in code: a tick for Apply and a cross for
// Cancel, in colour while there is something to apply and grey otherwise.
QPixmap DrawBitmap(int number)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, and the antialiased strokes blend with what lies under
    // them, so it is cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The number answers two separate questions, shape and colour. kCancelIdle, for example, is
    // neither an apply nor a pending number and gives a grey cross.
    const bool apply = number == LcShaderEditor::kApplyPending || number == LcShaderEditor::kApplyIdle;
    const bool pending = number == LcShaderEditor::kApplyPending || number == LcShaderEditor::kCancelPending;
    QColor colour = pending ? (apply ? QColor(0, 140, 0) : QColor(200, 0, 0)) : QColor(150, 150, 150);
    painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (apply) {
        painter.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
        painter.drawLine(QPointF(6.5, 12), QPointF(13, 4));
    } else {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return pixmap;
}

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}
} // namespace

// Only the single-class search mode and an empty entity are set here. The child widgets are made
// in Create, which can report a failure to its caller.
LcShaderEditor::LcShaderEditor(QWidget *parent) : LcCWndContainer(0x30261, parent)
{
    m_findMode = 1;
    LcEntityManager::SetEntity(nullptr);
}

LcShaderEditor::~LcShaderEditor()
{
    // A teardown without a close request: the question's default answer.
    // Once the framework has stopped there is no kit left to tell.
    LcApplication *app = LfApp();
    // closeEvent sets m_ended through EndEditing, so an editor closed in the normal way is not
    // ended a second time. Without a question, AskApplyChanges applies the edits of a class it has
    // a name for and cancels those of others.
    if (!m_ended && app && app->IsInitialised()) {
        AskApplyChanges(false);
        EndEditing();
    }
    // From here on Refresh and ReplaceArgEditor return at once, so a message arriving during the
    // teardown cannot rebuild children that are being deleted.
    m_busy = 1;
    // The entity in m_copy was made by LiEntityCopy in Refresh and belongs to the editor, so it is
    // destroyed together with its manager.
    if (m_copy) {
        if (_LtEntity *copied = m_copy->GetEntity())
            LiEntityDestroy(copied);
        delete m_copy;
        m_copy = nullptr;
    }
    // Widgets leave the window manager before their handles are deleted, so that it keeps no
    // pointer to a deleted one. Contains is asked first because the single layout places the
    // argument editor alone.
    if (LcWndMgr *manager = GetWndMgr())
        for (LcWidget *w : {static_cast<LcWidget *>(m_applyHolder), static_cast<LcWidget *>(m_labelHolder),
                            static_cast<LcWidget *>(m_comboHolder), static_cast<LcWidget *>(m_cancelHolder),
                            m_argEditor, m_pendingArgEditor})
            if (w && manager->Contains(w))
                manager->RemoveWidget(w, 0);
    for (LcWidget **w : {&m_argEditor, &m_pendingArgEditor}) {
        // The window has to be read before Forget, which deletes the handle that knows it.
        // Deleting a null window does nothing.
        QWidget *window = *w ? (*w)->GetWindow() : nullptr;
        Forget(*w);
        delete window;
    }
    delete m_applyHolder;
    delete m_cancelHolder;
    delete m_labelHolder;
    delete m_comboHolder;
    delete m_combo;
    delete m_label;
    delete m_apply;
    delete m_cancel;
    DropTextureSpace();
}

const QPixmap &LcShaderEditor::Bitmap(int number) const
{
    // The positions must match the order in which Create fills m_bitmaps. A number that is none of
    // the first three gives the grey cross.
    switch (number) {
    case kApplyPending:
        return m_bitmaps[0];
    case kCancelPending:
        return m_bitmaps[1];
    case kApplyIdle:
        return m_bitmaps[2];
    default:
        return m_bitmaps[3];
    }
}

_LtEntity *LcShaderEditor::CopiedEntity() const
{
    return m_copy ? m_copy->GetEntity() : nullptr;
}

// Returns 0 when InitWidget or an allocation fails. A failure in a later step still returns 1 but
// leaves m_created at 0, and then Layout and Refresh do no work.
int LcShaderEditor::Create()
{
    LcResourceScope scope;
    if (InitWidget() & 2)
        return 0;
    m_comboHolder = Make<LcWidgetAnyWindow>();
    m_labelHolder = Make<LcWidgetAnyWindow>();
    m_applyHolder = Make<LcWidgetAnyWindow>();
    m_cancelHolder = Make<LcWidgetAnyWindow>();
    m_argEditor = Make<LcWidgetShaderArgEditor>();
    m_label = Make<LcStatic>(nullptr, this);
    m_apply = Make<LcGenButton>(0u, this);
    m_cancel = Make<LcGenButton>(0u, this);
    m_combo = Make<LcComboBox>(1, this);
    if (!m_comboHolder || !m_labelHolder || !m_applyHolder || !m_cancelHolder || !m_argEditor || !m_label ||
        !m_apply || !m_cancel || !m_combo) {
        // Some of these may be null, and deleting null does nothing. The members are cleared
        // because the editor object itself lives on until the caller deletes it, and its
        // destructor would otherwise delete them again.
        delete m_comboHolder;
        delete m_labelHolder;
        delete m_applyHolder;
        delete m_cancelHolder;
        delete m_argEditor;
        delete m_label;
        delete m_apply;
        delete m_cancel;
        delete m_combo;
        m_comboHolder = m_labelHolder = m_applyHolder = m_cancelHolder = nullptr;
        m_argEditor = nullptr;
        m_label = nullptr;
        m_apply = m_cancel = nullptr;
        m_combo = nullptr;
        return 0;
    }
    m_label->setObjectName(QStringLiteral("c%1").arg(kLabelId));
    m_apply->setObjectName(QStringLiteral("c%1").arg(kApplyId));
    m_cancel->setObjectName(QStringLiteral("c%1").arg(kCancelId));
    m_combo->setObjectName(QStringLiteral("c%1").arg(kComboId));
    m_label->SetCaption(QString::fromStdString(Text(8507)));
    m_apply->hide();
    m_cancel->hide();
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_apply->setToolTip(QString::fromUtf8(LfGetWidgetHelpString(51, kApplyId)));
    m_cancel->setToolTip(QString::fromUtf8(LfGetWidgetHelpString(51, kCancelId)));
    m_combo->setToolTip(QString::fromUtf8(LfGetWidgetHelpString(51, kComboId)));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so rows
    // set by Refresh do not reach OnSelChange. It also fires when the same row is picked again,
    // which OnSelChange filters out.
    QObject::connect(m_combo, qOverload<int>(&QComboBox::activated), this,
                     [this](int) { OnCommand(kComboId, kSelChange); });
    QObject::connect(m_apply, &QPushButton::clicked, this, [this] { OnCommand(kApplyId, kClicked); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCommand(kCancelId, kClicked); });

    // The statuses are or-ed together, so bit 0x2 from any step survives to the test at the end
    // while the remaining steps still run.
    unsigned result = 0;
    for (LcWidgetAnyWindow *holder : {m_comboHolder, m_labelHolder, m_applyHolder, m_cancelHolder})
        result |= holder->Create(this, "", kHolderStyle);
    result |= m_argEditor->Create(this, "", kArgEditorStyle);
    // The pictures must exist before SetBitmaps and SizeButtons, which read the icons and the
    // button size from them.
    m_bitmaps[0] = DrawBitmap(kApplyPending);
    m_bitmaps[1] = DrawBitmap(kCancelPending);
    m_bitmaps[2] = DrawBitmap(kApplyIdle);
    m_bitmaps[3] = DrawBitmap(kCancelIdle);
    SetBitmaps(false);
    SizeButtons();
    result |= m_comboHolder->SetWidgetWindow(m_combo);
    result |= m_labelHolder->SetWidgetWindow(m_label);
    result |= m_applyHolder->SetWidgetWindow(m_apply);
    result |= m_cancelHolder->SetWidgetWindow(m_cancel);
    // Layout returns at once while m_created is 0, so the flag is raised for this one call and
    // lowered again. Its final value depends on the collected statuses.
    m_created = 1;
    Layout();
    m_created = 0;
    if (void *font = LcMsgMap::Font()) {
        const QFont &f = *static_cast<const QFont *>(font);
        setFont(f);
        m_combo->setFont(f);
        m_label->setFont(f);
    }
    m_hasChanges = 0;
    m_combo->setEnabled(false);
    m_label->setEnabled(false);
    // An argument editor without a window counts as a failed step: 0x40000002 has bit 0x2 set,
    // which leaves m_created at 0.
    if (m_argEditor->HasWindow())
        result |= m_argEditor->SetActive(1, 0);
    else
        result |= 0x40000002;
    m_created = (result & 2) ? 0 : 1;
    return 1;
}

// The widget handle gets its window only once the editor is complete. On failure the editor is
// deleted here and the returned status has bit 0x2 set.
long LcShaderEditor::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                     unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    auto *editor = Make<LcShaderEditor>(static_cast<QWidget *>(parent));
    if (!editor)
        return 0x40000006;
    if (!editor->Create()) {
        delete editor;
        return 0x40000002;
    }
    editor->setWindowTitle(QString::fromUtf8(name ? name : ""));
    // The qualified call goes straight to the container's version and passes over this class's
    // override, which deals with the editor's own options.
    editor->LcCWndContainer::LFM_ModifyStyle(0, kKeepUpwardMessages | LcCWndContainer::kBackground);
    editor->show();
    widget->SetWindow(editor);
    widget->SetStyle(widget->GetStyle() | kKeepUpwardMessages | LcCWndContainer::kBackground);
    return 0;
}

// ---------------------------------------------------------------------------
// Layout

void LcShaderEditor::SetBitmaps(bool pending)
{
    // This changes the look alone. Whether a click is acted on depends on m_hasChanges, so callers
    // set that flag along with the pictures.
    m_applyBitmap = pending ? kApplyPending : kApplyIdle;
    m_cancelBitmap = pending ? kCancelPending : kCancelIdle;
    if (m_apply) {
        m_apply->setIcon(QIcon(Bitmap(m_applyBitmap)));
        m_apply->setIconSize(Bitmap(m_applyBitmap).size());
    }
    if (m_cancel) {
        m_cancel->setIcon(QIcon(Bitmap(m_cancelBitmap)));
        m_cancel->setIconSize(Bitmap(m_cancelBitmap).size());
    }
}

void LcShaderEditor::SizeButtons()
{
    if (!m_apply || !m_cancel)
        return;
    // With the option on, a 16 by 16 picture gives a 20 by 20 button. With it off the size is 0 by
    // 0, and the buttons are hidden as well.
    const QSize size = m_applyCancel ? Bitmap(kApplyPending).size() + QSize(4, 4) : QSize(0, 0);
    for (LcGenButton *button : {m_apply, m_cancel}) {
        button->setFixedSize(size);
        button->setVisible(m_applyCancel != 0);
    }
    // In the row the buttons' places open and close with them.
    if (LcWndMgr *manager = GetWndMgr(); manager && !m_single)
        for (LcWidget *w : {static_cast<LcWidget *>(m_applyHolder), static_cast<LcWidget *>(m_cancelHolder)})
            if (w && manager->Contains(w))
                manager->ModifyWidgetPlacementStyle(w, m_applyCancel ? kHidden : 0,
                                                    m_applyCancel ? 0 : kHidden);
}

// Builds the placement anew from the current options rather than adjusting the old one, so it can
// be called after any option change. It ends in Refresh, which matters to callers that are already
// inside a refresh: they must raise m_busy first.
void LcShaderEditor::Layout()
{
    LcWndMgr *manager = GetWndMgr();
    if (!m_created || !manager || !m_argEditor)
        return;
    // All material shaders hide the choice, and so does the option.
    const bool comboHidden = m_allMaterial || m_comboHidden;
    // This comes down to no buttons and a hidden choice, leaving nothing to place but the argument
    // editor. With the buttons on the row is always built, even if the choice is hidden.
    const bool single =
        (m_allMaterial && !m_applyCancel) || (!m_allMaterial && !m_applyCancel && m_comboHidden);
    // All places are given up first, because the two layouts place different sets and a widget may
    // already stand from the last run.
    for (LcWidget *w :
         {static_cast<LcWidget *>(m_applyHolder), static_cast<LcWidget *>(m_labelHolder),
          static_cast<LcWidget *>(m_comboHolder), static_cast<LcWidget *>(m_cancelHolder), m_argEditor})
        if (manager->Contains(w))
            manager->RemoveWidget(w, 0);
    m_single = single ? 1 : 0;
    if (single) {
        manager->AddWidget(m_argEditor, nullptr, 0x80, 0.0);
        manager->ModifyWidgetPlacementStyle(m_argEditor, kSunken, 0);
        for (QWidget *w : {static_cast<QWidget *>(m_apply), static_cast<QWidget *>(m_cancel),
                           static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_label)})
            w->hide();
        if (!m_allMaterial && !m_applyCancel && m_comboHidden) {
            // The buttons keep the size they had.
            ReDraw(1);
            Refresh();
            return;
        }
    } else {
        // Each later widget is added with reference to one already placed, so the apply holder
        // must go in first and the label before the drop-down.
        manager->AddWidget(m_applyHolder, nullptr, 0x200, 0.0);
        manager->AddWidget(m_argEditor, m_applyHolder, 0x88, 0.15);
        manager->AddWidget(m_labelHolder, m_applyHolder, 0x2, 0.2);
        manager->AddWidget(m_comboHolder, m_labelHolder, 0x302, 0.3);
        manager->AddWidget(m_cancelHolder, m_applyHolder, 0x202, 0.5);
        for (LcWidget *w : {static_cast<LcWidget *>(m_applyHolder), static_cast<LcWidget *>(m_cancelHolder),
                            static_cast<LcWidget *>(m_labelHolder), static_cast<LcWidget *>(m_comboHolder)})
            manager->ModifyWidgetPlacementStyle(w, kSunken, 0);
        if (m_allMaterial)
            manager->ModifyWidgetPlacementStyle(m_argEditor, kSunken, 0);
        else
            manager->ModifyWidgetPlacementStyle(m_argEditor, 0, kSunken);
        // Hidden children keep no room in the row.
        for (LcWidget *w : {static_cast<LcWidget *>(m_labelHolder), static_cast<LcWidget *>(m_comboHolder)})
            manager->ModifyWidgetPlacementStyle(w, comboHidden ? 0 : kHidden, comboHidden ? kHidden : 0);
        for (LcWidget *w : {static_cast<LcWidget *>(m_applyHolder), static_cast<LcWidget *>(m_cancelHolder)})
            manager->ModifyWidgetPlacementStyle(w, m_applyCancel ? kHidden : 0, m_applyCancel ? 0 : kHidden);
        m_combo->setVisible(!comboHidden);
        m_label->setVisible(!comboHidden);
    }
    SizeButtons();
    ReDraw(1);
    Refresh();
}

void LcShaderEditor::ReDraw(int erase)
{
    LcCWndContainer::ReDraw(erase);
    // The layout shows every window it places; what the options hide
    // stays hidden.
    if (!m_created || !m_combo)
        return;
    // The same conditions as in Layout have to be tested again here. A new option that hides a
    // child must be entered in both places.
    const bool comboShown = !m_single && !m_allMaterial && !m_comboHidden;
    m_combo->setVisible(comboShown);
    m_label->setVisible(comboShown);
    m_apply->setVisible(!m_single && m_applyCancel);
    m_cancel->setVisible(!m_single && m_applyCancel);
}

// ---------------------------------------------------------------------------
// The argument editor

unsigned short LcShaderEditor::ArgEditorTypeFor(unsigned shaderClass) const
{
    // A class outside 0x50001 to 0x50008 gives 0, which Refresh takes as keeping the argument
    // editor it has. When all material shaders are shown, 0x50003 gives 68, the material editor,
    // while 0x50006 gives 67 as it does in single mode.
    if (shaderClass < 0x50001 || shaderClass > 0x50008)
        return 0;
    if (m_allMaterial && shaderClass <= 0x50004)
        return 68;
    return 67;
}

// Destroys the argument editor that ReplaceArgEditor put aside. This happens at the next refresh
// or exchange and not during the exchange itself, so a switch set off by a call out of the old
// editor does not delete it under that call.
void LcShaderEditor::DestroyPending()
{
    if (!m_pendingArgEditor)
        return;
    Notify(nullptr, kBracketStart);
    // The earlier value is put back rather than 0, so a caller that had already raised m_busy
    // keeps its protection.
    const int busy = m_busy;
    m_busy = 1;
    QWidget *window = m_pendingArgEditor->GetWindow();
    if (LcWndMgr *manager = GetWndMgr(); manager && manager->Contains(m_pendingArgEditor))
        manager->RemoveWidget(m_pendingArgEditor, 0);
    Forget(m_pendingArgEditor);
    delete window;
    m_busy = busy;
    Notify(nullptr, kBracketEnd);
}

// Puts an argument editor of another widget type in place of the present one. The new one is
// created and set up first. If that fails it is thrown away and the old one stays in use, so
// m_argEditor does not become null here.
void LcShaderEditor::ReplaceArgEditor(unsigned short type)
{
    if (m_busy)
        return;
    DestroyPending();
    if (!m_argEditor || m_argEditor->GetType() == type)
        return;
    auto *made = Make<LcWidgetInternal>(type);
    if (made && !(made->Create(this, "", kArgEditorStyle) & 2) && made->HasWindow()) {
        // A new window knows none of the settings made so far, so the values kept in members are
        // sent again. A further setting that is to outlast an exchange needs a member and a line
        // here.
        made->ModifyControl(m_levelIsEditorLevel ? kLevelControl : kArgLevelControl, Word(m_level), 0);
        made->ModifyControl(kSpacingControl, Word(m_spacing), 0);
        made->ModifyControl(kModeControl, Word(m_argMode), 0);
        made->ModifyControl(kPrivateControl, Word(static_cast<unsigned>(m_showPrivate)), 0);
        made->SetActive(1, 0);
        // The old window lives on until DestroyPending, so it is shrunk away and taken out of the
        // layout to keep it from showing beside the new one.
        m_argEditor->MoveWindow(0, 0, 0, 0, 0);
        if (LcWndMgr *manager = GetWndMgr(); manager && manager->Contains(m_argEditor))
            manager->RemoveWidget(m_argEditor, 0);
        m_pendingArgEditor = m_argEditor;
        m_argEditor = made;
        // Layout ends in Refresh, which would begin by destroying the editor just put aside and
        // then go through the whole update again. With m_busy raised it returns at once.
        const int busy = m_busy;
        m_busy = 1;
        Layout();
        m_busy = busy;
        ReDraw(1);
    } else if (made) {
        QWidget *window = made->GetWindow();
        // Forget takes a reference to an LcWidget pointer and made has a derived pointer type, so
        // a variable of the base type is needed to bind to it.
        LcWidget *failed = made;
        Forget(failed);
        delete window;
    }
    // The style bits are set after both outcomes, on the new editor or on the old one that stayed.
    // An option that is on goes in as (0, mask), one that is off as (mask, 0).
    auto bit = [this](unsigned long long mask, int on) {
        m_argEditor->ModifyStyle(on ? 0 : mask, on ? mask : 0);
    };
    bit(kBasicTexSpBit, m_basicTexSp);
    bit(kHideBoxesBit, m_boxesHidden);
    bit(kAutoTexSpBit, m_autoTexSp);
}

void LcShaderEditor::GiveArgEditor(_LtEntity *entity)
{
    // The argument editor may be gone after LFM_DestroyWidget, or have no window, and then the
    // call does nothing. Refresh passes null to empty it.
    if (m_argEditor && m_argEditor->HasWindow())
        m_argEditor->SetEntity(entity, 1);
}

// ---------------------------------------------------------------------------
// Options

unsigned LcShaderEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // A bit named in either mask counts as changed, and its new value is taken from add alone, so
    // a bit present in both ends up on. Each member is set before Layout or Refresh runs, since
    // those read it.
    const unsigned long long changed = remove | add;
    auto on = [add](unsigned long long bit) { return (add & bit) ? 1 : 0; };
    auto pass = [this, add](unsigned long long bit) {
        if (m_argEditor && m_argEditor->HasWindow())
            m_argEditor->ModifyStyle((add & bit) ? 0 : bit, add & bit);
    };
    if (changed & kApplyCancelBit) {
        m_applyCancel = on(kApplyCancelBit);
        SizeButtons();
        ReDraw(1);
        Refresh();
    }
    if (changed & kHideComboBit) {
        m_comboHidden = on(kHideComboBit);
        Layout();
        Refresh();
    }
    if (changed & kAllMaterialBit) {
        m_allMaterial = on(kAllMaterialBit);
        Layout();
        Refresh();
    }
    if (changed & kAddOnDropBit)
        pass(kAddOnDropBit);
    if (changed & kHideBoxesBit) {
        m_boxesHidden = on(kHideBoxesBit);
        pass(kHideBoxesBit);
        Refresh();
    }
    if (changed & kAutoTexSpBit) {
        m_autoTexSp = on(kAutoTexSpBit);
        pass(kAutoTexSpBit);
    }
    if (changed & kAlwaysApplyBit)
        m_alwaysApply = on(kAlwaysApplyBit);
    if (changed & kSubsetBit) {
        m_subset = on(kSubsetBit);
        Layout();
        Refresh();
    }
    if (changed & kTexSp2DBit) {
        m_texSp2D = on(kTexSp2DBit);
        if (!m_defaultTextureSpace) {
            m_defaultTextureSpace = CreateDefaultTextureSpace();
            m_texSpOwned = 1;
        }
        Layout();
        Refresh();
    }
    if (changed & kBasicTexSpBit) {
        m_basicTexSp = on(kBasicTexSpBit);
        pass(kBasicTexSpBit);
    }
    if (changed & kShaderArgsBit) {
        m_shaderArgs = on(kShaderArgsBit);
        Refresh();
    }
    return LcCWndContainer::LFM_ModifyStyle(remove, add);
}

// Files the current entity again after the wanted class or the all-material option has changed.
// The two modes must be set before SetEntity, which works by them: find 0 and file 1 for all
// material shaders, find 1 and file 0 for a single class.
void LcShaderEditor::Refile()
{
    m_findMode = m_allMaterial ? 0 : 1;
    m_fileMode = m_allMaterial ? 1 : 0;
    LcEntityManager::SetEntity(GetEntity());
}

unsigned LcShaderEditor::LFM_ModifyControl(unsigned id, void *value, int children)
{
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    auto forward = [this, id, value] {
        if (m_argEditor && m_argEditor->HasWindow())
            m_argEditor->ModifyControl(id, value, 0);
    };
    // Mode, level, spacing and the private option concern the argument editor. They are forwarded
    // at once and also remembered, because ReplaceArgEditor has to repeat them to a new window.
    switch (id) {
    case kMonitorControl:
        m_monitoredFlags = word;
        return 0;
    case kClassControl:
        // Setting the class it already has does nothing, which saves a new search and a rebuild of
        // the display.
        if (word != m_wantedClass) {
            m_wantedClass = word;
            Refile();
            Refresh();
        }
        return 0;
    case kModeControl:
        forward();
        m_argMode = word;
        return 0;
    case kLevelControl:
    case kArgLevelControl:
        m_level = word;
        forward();
        if (id == kLevelControl)
            m_levelIsEditorLevel = word == 0 ? 1 : 0;
        Refile();
        Layout();
        Refresh();
        return 0;
    case kSpacingControl:
        forward();
        m_spacing = word;
        return 0;
    case kPrivateControl:
        forward();
        m_showPrivate = word != 0;
        return 0;
    default:
        return LcBaseWnd::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcShaderEditor::LFM_SetFont(void *font)
{
    const unsigned result = LcCWndContainer::LFM_SetFont(font);
    if (!font)
        return result;
    const QFont &f = *static_cast<const QFont *>(font);
    setFont(f);
    // Qt keeps a font set on a child in preference to its parent's, and Create may have given the
    // drop-down and the label one of their own, so each direct child is set by hand.
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setFont(f);
    return result;
}

unsigned LcShaderEditor::LFM_DestroyWidget(void *window)
{
    // The window is being destroyed by the caller, so just the handle is dropped here. m_argEditor
    // is null afterwards, and later code has to test it.
    if (m_argEditor && m_argEditor->GetWindow() == window) {
        if (LcWndMgr *manager = GetWndMgr(); manager && manager->Contains(m_argEditor))
            manager->RemoveWidget(m_argEditor, 0);
        Forget(m_argEditor);
    }
    return LcCWndContainer::LFM_DestroyWidget(window);
}

// ---------------------------------------------------------------------------
// Entities

bool LcShaderEditor::AnySlot() const
{
    for (int s = 0; s < eSLOT_COUNT; ++s)
        if (GetFiled(static_cast<Slot>(s)))
            return true;
    return false;
}

int LcShaderEditor::ComboIndexOf(unsigned index) const
{
    // Positions in m_shaderList are the rows of the drop-down. With a list of 0, 5 and 9, index 9
    // gives row 2 and index 7 gives -1.
    for (size_t i = 0; i < m_shaderList.size(); ++i)
        if (m_shaderList[i] == index)
            return static_cast<int>(i);
    return -1;
}

void LcShaderEditor::Notify(_LtEntity *entity, unsigned flags, bool toSelf)
{
    // By default the notice goes to the parent and is dropped when there is none. With toSelf it
    // enters through the editor's own window instead.
    if (toSelf)
        LfSendGenMsgToWindow(this, kEntityChangedMsg, entity, Word(flags), nullptr, 0);
    else if (parentWidget())
        LfSendGenMsgToParent(this, kEntityChangedMsg, entity, Word(flags), nullptr, 0);
}

void LcShaderEditor::NotifyPreview(bool toSelf)
{
    if (toSelf)
        LfSendGenMsgToWindow(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
    else if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
}

bool LcShaderEditor::Matches(_LtEntity *a, _LtEntity *b) const
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    // Two different entities also match when both stand for the same one. Both reads must succeed
    // before the pointers are compared, otherwise two failed reads would match on their zeroed
    // values.
    LtData va{}, vb{};
    if ((LiEntityGetVariable(a, kStandsFor, &va) & 2) || (LiEntityGetVariable(b, kStandsFor, &vb) & 2))
        return false;
    return va.value.ptr == vb.value.ptr;
}

// Fills the drop-down and m_shaderList in step, one entry per row. It must run before ComboIndexOf
// or m_selection is used for the class, because both refer to this list.
void LcShaderEditor::FillShaderCombo(unsigned shaderClass)
{
    if (!m_created || !m_combo)
        return;
    m_combo->clear();
    m_shaderList.clear();
    LtNat32 flags = 0, count = 0;
    const uint16_t *indices = nullptr;
    // A failed query counts as an empty list, so no rows of the former class stay behind.
    if (LiShaderClassGetIndices(shaderClass, 0, &flags, &count, &indices) & 2)
        count = 0;
    // Texture spaces with the subset option get an extra first row with index 0, which stands for
    // having no texture space. Five kit indices then make six rows, and kit entry i sits at row i
    // + 1.
    const bool extra = shaderClass == kTextureSpace && m_subset;
    try {
        if (extra)
            m_shaderList.push_back(0);
        for (LtNat32 i = 0; i < count && indices; ++i)
            m_shaderList.push_back(indices[i]);
    } catch (const std::bad_alloc &) {
        m_shaderList.clear();
    }
    const QSignalBlocker block(m_combo);
    for (size_t i = 0; i < m_shaderList.size(); ++i) {
        if (extra && i == 0) {
            m_combo->addItem(QString::fromStdString(Text(8640)));
            continue;
        }
        // An index without a name still gets an empty row, since leaving it out would shift the
        // rows against m_shaderList.
        const char *name = LiShaderIndexGetString(m_shaderList[i]);
        m_combo->addItem(QString::fromUtf8(name ? name : ""));
    }
    // With the extra row the selection is kept, because Refresh tests it for 0 to tell whether no
    // texture space was chosen. Otherwise it starts at the first row, or at -1 when the list is
    // empty.
    if (extra)
        m_selection = m_noTexSp ? 0 : m_selection;
    else
        m_selection = m_shaderList.empty() ? -1 : 0;
}

void LcShaderEditor::EnableShaderCombo(bool select, bool enable)
{
    _LtEntity *shader = GetClassEntity();
    // A shader can veto the choice: the drop-down stays disabled if argument 0 does not answer
    // property 0x170023 or answers with bit 0x40 set. Without a shader the caller's wish stands.
    if (enable && shader) {
        LtData answer{};
        enable = !(LfShaderArgGet(shader, 0, 0x170023, answer) & 2) && !(answer.value.n32 & 0x40);
    }
    if (select && m_selection >= 0 && m_combo) {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(m_selection);
    }
    if (m_combo)
        m_combo->setEnabled(enable);
    if (m_label)
        m_label->setEnabled(enable);
}

// With an entity, it answers for that one alone. Without one, it looks through the filed slots
// when all material shaders are shown and then at the class entity. Only bit 0x4 counts: a state
// of 5 is modified, since 5 & 4 is 4, while 256 is not. A texture space slot keeps its state in a
// variable of its own.
bool LcShaderEditor::HasChanges(_LtEntity *entity) const
{
    unsigned state = 0;
    if (entity)
        return Read(entity, kEditVar, &state) && (state & kModified);
    if (m_allMaterial) {
        for (Slot s : {eSLOT_SURFACE, eSLOT_DISPLACEMENT, eSLOT_REFLECTANCE, eSLOT_TRANSPARENCY})
            if (_LtEntity *e = GetFiled(s); e && Read(e, kEditVar, &state) && (state & kModified))
                return true;
        if (_LtEntity *t = GetFiled(eSLOT_TEXTURE_SPACE);
            t && Read(t, kTexSpEdit, &state) && (state & kModified))
            return true;
    }
    _LtEntity *shader = GetClassEntity();
    return shader && Read(shader, kEditVar, &state) && (state & kModified);
}

void LcShaderEditor::SetEditStateAll(unsigned value)
{
    // While the guard is up, LFM_EntityChanged leaves out its refresh for changed entities, so up
    // to five writes do not redraw the editor one by one.
    const int guard = m_selfNotify;
    m_selfNotify = 1;
    for (Slot s : {eSLOT_SURFACE, eSLOT_TRANSPARENCY, eSLOT_REFLECTANCE, eSLOT_DISPLACEMENT})
        if (_LtEntity *e = GetFiled(s); e && HasChanges(e))
            Write(e, kEditVar, value, kBitfield);
    unsigned state = 0;
    if (_LtEntity *t = GetFiled(eSLOT_TEXTURE_SPACE); t && Read(t, kTexSpEdit, &state) && (state & kModified))
        Write(t, kTexSpEdit, value, kBitfield);
    m_selfNotify = guard;
}

// If the row shown still agrees with the shader's index, updating the buttons is enough. If row 2
// holds index 9 and the shader now reads 12, its shader was switched elsewhere, so Refresh
// rebuilds the list, the row and the arguments.
void LcShaderEditor::UpdateApplyButtons()
{
    _LtEntity *shader = GetClassEntity();
    unsigned index = 0;
    const bool hasIndex = shader && Read(shader, kIndexVar, &index);
    const int selected = m_selection;
    const bool differs = selected < 0 || selected >= static_cast<int>(m_shaderList.size()) ||
                         m_shaderList[static_cast<size_t>(selected)] != index;
    if (!shader || !hasIndex || index == 0 || differs) {
        Refresh();
        return;
    }
    m_hasChanges = HasChanges(shader) ? 1 : 0;
    SetBitmaps(m_hasChanges != 0);
}

// Brings the whole display in line with the filed entities; the first case that fits wins. Without
// a readable entity all is emptied. Then come the all-material view, a writable single shader, and
// a group still lacking its light or background. What remains is shown with the drop-down
// disabled: nothing, a read-only shader, or a shader found in a private copy.
unsigned LcShaderEditor::Refresh()
{
    if (m_busy)
        return 0;
    DestroyPending();
    if (!m_created)
        return 0x40000082;
    _LtEntity *entity = GetEntity();
    if (!entity || !LfEntityHaveReadAccess(entity)) {
        GiveArgEditor(nullptr);
        m_combo->setEnabled(false);
        m_label->setEnabled(false);
        m_hasChanges = 0;
        SetBitmaps(false);
        return 0;
    }
    const bool writable = LfEntityHaveWriteAccess(entity) != 0;
    _LtEntity *shader = GetClassEntity();
    // If no shader was found, the wanted class still decides the contents of the drop-down, so a
    // group without a light can offer one.
    const unsigned shaderClass = shader || m_wantedClass == kAnyShader ? GetFoundClass() : m_wantedClass;
    if (!m_allMaterial)
        FillShaderCombo(shaderClass);
    if (const unsigned short type = ArgEditorTypeFor(shaderClass))
        ReplaceArgEditor(type);
    // This follows ReplaceArgEditor so that a newly made window also receives the write permission
    // and the arguments option.
    if (m_argEditor && m_argEditor->HasWindow()) {
        m_argEditor->ModifyControl(kWritableControl, Word(writable ? 1 : 0), 0);
        m_argEditor->ModifyStyle(m_shaderArgs ? 0 : kShaderArgsBit, m_shaderArgs ? kShaderArgsBit : 0);
    }
    if (m_allMaterial) {
        EnableShaderCombo(false, false);
        if (AnySlot()) {
            if (writable) {
                for (Slot s : {eSLOT_SURFACE, eSLOT_REFLECTANCE, eSLOT_DISPLACEMENT, eSLOT_TRANSPARENCY,
                               eSLOT_TEXTURE_SPACE}) {
                    _LtEntity *e = GetFiled(s);
                    unsigned index = 0, state = 0;
                    if (e && Read(e, kIndexVar, &index) && Read(e, kEditVar, &state) && state == 0)
                        Write(e, kEditVar, kApplyState, kBitfield);
                }
                m_hasChanges = HasChanges() ? 1 : 0;
                SetBitmaps(m_hasChanges != 0);
            }
            GiveArgEditor(entity);
        } else {
            GiveArgEditor(writable ? nullptr : entity);
        }
        return 0;
    }
    const bool texSp = shaderClass == kTextureSpace;
    // A texture space keeps its shader index and edit state in variables other than those of the
    // shaders, so both codes are chosen together.
    const LtNat32 indexVar = texSp ? kTexSpIndex : kIndexVar, stateVar = texSp ? kTexSpEdit : kEditVar;
    unsigned index = 0, state = 0;
    if (shader && writable && Read(shader, indexVar, &index) && Read(shader, stateVar, &state)) {
        unsigned shown = index;
        _LtEntity *given = shader;
        // The extra row means no texture space, so the arguments are emptied although a texture
        // space entity is still filed.
        if (m_subset && texSp && m_selection == 0) {
            shown = 0;
            given = nullptr;
        }
        // Only a state of 0 is replaced. Writing over any other would lose a modified mark that is
        // still waiting for Apply or Cancel.
        if (state == 0)
            Write(shader, stateVar, kApplyState, kBitfield);
        m_hasChanges = HasChanges() ? 1 : 0;
        SetBitmaps(m_hasChanges != 0);
        // An index missing from the list leaves the selection as it was. If there was none, the
        // first row is shown and the arguments are emptied, because they would belong to another
        // shader than the row names.
        if (const int at = ComboIndexOf(shown); at >= 0) {
            m_selection = at;
        } else if (m_selection == -1) {
            m_selection = 0;
            given = nullptr;
        }
        EnableShaderCombo(true, true);
        GiveArgEditor(given);
        return 0;
    }
    if (GetEntityType() == kGroupType &&
        (m_wantedClass == LcEntityManager::kBackground || m_wantedClass == kLight) && !shader) {
        // The default index only preselects a row. No shader or holder is created until
        // OnSelChange handles a choice.
        m_selection = ComboIndexOf(m_wantedClass == LcEntityManager::kBackground ? kDefaultBackground
                                                                                 : kDefaultForeground);
        EnableShaderCombo(true, true);
        m_hasChanges = 0;
        SetBitmaps(false);
        GiveArgEditor(nullptr);
        return 0;
    }
    if (writable) {
        GiveArgEditor(nullptr);
    } else if (shader) {
        // A read-only shader shows its row and its arguments, but the drop-down stays disabled.
        if (Read(shader, indexVar, &index))
            if (const int at = ComboIndexOf(index); at >= 0)
                m_selection = at;
        EnableShaderCombo(true, false);
        GiveArgEditor(shader);
    } else {
        if (!m_copy)
            m_copy = Make<LcEntityManager>();
        if (m_copy) {
            // The manager lets go of the former copy before it is destroyed, so it does not hold a
            // deleted entity. One copy at a time is kept, and the destructor frees the last.
            if (_LtEntity *old = m_copy->GetEntity()) {
                m_copy->SetEntity(nullptr);
                LiEntityDestroy(old);
            }
            m_copy->m_wantedClass = m_wantedClass;
            m_copy->m_findMode = 1;
            m_copy->m_fileMode = 0;
            // The copy is the editor's own: it may read and write it,
            // whatever the modes it took over from the material.
            _LtEntity *copy = LiEntityCopy(entity, nullptr);
            if (copy)
                Write(copy, kModesVar, kReadWriteModes, kBitfield);
            m_copy->SetEntity(copy);
            _LtEntity *copied = m_copy->GetClassEntity();
            GiveArgEditor(copied);
            if (copied && Read(copied, kIndexVar, &index))
                if (const int at = ComboIndexOf(index); at >= 0) {
                    m_selection = at;
                    EnableShaderCombo(true, false);
                }
        }
    }
    m_combo->setEnabled(false);
    m_label->setEnabled(false);
    m_hasChanges = 0;
    SetBitmaps(false);
    return 0;
}

unsigned LcShaderEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // An unreadable entity is refused before anything changes. Overall 0 means taken, 0x40000002
    // refused, and 0x20000000 that there was nothing to do, as with the current entity given again
    // or one of an unsupported type.
    if (entity && !LfEntityHaveReadAccess(entity))
        return 0x40000002;
    const unsigned type = TypeOf(entity);
    _LtEntity *current = GetEntity();
    const bool carriesShader = entity && Read(entity, kShaderMark);
    const bool same = entity && (entity == current || Matches(entity, current));
    if (entity && !same &&
        (type == kMaterialType || type == kGroupType || type == kTextureSpaceType || carriesShader)) {
        const unsigned wanted = m_wantedClass;
        if (type == kMaterialType) {
            if (!((wanted >= kSurface && wanted <= kTextureSpace) || wanted == kAnyShader))
                return 0x40000002;
            if (wanted == kTextureSpace && !m_allMaterial)
                PrepareTextureSpace(entity);
        } else if (type == kTextureSpaceType) {
            if (wanted != kTextureSpace && wanted != kAnyShader)
                return 0x40000002;
            if (m_texSp2D) {
                m_noTexSp = 0;
                m_selection = 1;
            }
        } else if (type == kGroupType) {
            if (wanted != kLight && wanted != LcEntityManager::kBackground && wanted != kAnyShader)
                return 0x40000002;
        } else {
            unsigned shaderClass = 0;
            if (Read(entity, kClassVar, &shaderClass) && shaderClass != wanted && wanted != kAnyShader)
                return 0x40000002;
        }
        AskApplyChanges();
        LcEntityManager::SetEntity(entity);
        Refile();
        Refresh();
        return 0;
    }
    if (!current || entity)
        return 0x20000000;
    (void)flag;
    // The pending edits belong to the entity about to be let go, so they are settled while it is
    // still filed.
    AskApplyChanges();
    ClearEntity();
    Refresh();
    return 0;
}

void LcShaderEditor::ClearEntity()
{
    LcEntityManager::SetEntity(nullptr);
}

unsigned LcShaderEditor::LFM_SetActive(int active, int b)
{
    if (m_created && active && m_combo)
        m_combo->setFocus();
    const unsigned result = LcCWndContainer::LFM_SetActive(active, b);
    Refresh();
    if (active)
        ReDraw(1);
    return result;
}

unsigned LcShaderEditor::LFM_ParentNotify(unsigned code)
{
    if (code == 1 && TypeOf(GetEntity()) == kMaterialType) {
        PrepareTextureSpace(GetEntity());
        Refresh();
    }
    return LcCWndContainer::LFM_ParentNotify(code);
}

// A button click needs both the state last shown and a fresh look at the entities, as the edits
// may have been settled elsewhere since. The argument 1 asks for the buttons to be brought up to
// date afterwards.
unsigned LcShaderEditor::OnCommand(unsigned id, unsigned code)
{
    if (id == kComboId && code == kSelChange)
        OnSelChange();
    else if (id == kComboId && code == kCloseUp) {
        if (m_argEditor && m_argEditor->GetWindow())
            m_argEditor->GetWindow()->setFocus();
    } else if ((id == kApplyId || id == kCancelId) && code == kClicked && m_hasChanges && HasChanges()) {
        if (id == kApplyId)
            LFM_Apply(1);
        else
            LFM_Cancel(1);
    }
    return 0;
}

void LcShaderEditor::OnSelChange()
{
    const int chosen = m_combo ? m_combo->currentIndex() : -1;
    // Picking the row already chosen does nothing, and the bounds test protects the list access
    // below.
    if (chosen == m_selection || chosen < 0 || chosen >= static_cast<int>(m_shaderList.size()))
        return;
    // The selection is stored before Refresh runs, because Refresh reads row 0 of a subset list as
    // the wish for no texture space.
    m_selection = chosen;
    _LtEntity *entity = GetEntity();
    if (!entity)
        return;
    const unsigned index = m_shaderList[static_cast<size_t>(chosen)];
    _LtEntity *shader = GetClassEntity();
    LcApplication *app = LfApp();
    auto showArgs = [this](int on) {
        if (m_argEditor)
            m_argEditor->ModifyStyle(on ? 0 : kShaderArgsBit, on ? kShaderArgsBit : 0);
    };
    if (shader) {
        if (app)
            app->RenderCancel();
        if (TypeOf(shader) == kTextureSpaceType || GetFoundClass() == kTextureSpace) {
            if (TypeOf(entity) == kMaterialType) {
                _LtEntity *found = FindTextureSpace(entity);
                if (chosen == 0 && m_subset) {
                    if (found) {
                        // The texture space is unlinked from the material and not destroyed; the
                        // editor takes it over. DropTextureSpace has to come before that, since
                        // with the ownership flag already set it would destroy the very entity
                        // being kept.
                        LiEntitySetEntity(nullptr, found, nullptr, 0x10000);
                        DropTextureSpace();
                        m_defaultTextureSpace = found;
                        m_texSpOwned = 1;
                    }
                    showArgs(0);
                    m_selection = 0;
                    m_noTexSp = 1;
                } else {
                    // AttachTextureSpace overwrites the pointer, so a texture space the editor
                    // owns must be destroyed first or it would leak.
                    if (m_texSpOwned)
                        DropTextureSpace();
                    AttachTextureSpace(entity, index);
                    m_findMode = 1;
                    m_fileMode = 0;
                    LcEntityManager::SetEntity(entity);
                    showArgs(1);
                    m_noTexSp = 0;
                }
            } else {
                if (m_texSpOwned)
                    DropTextureSpace();
                m_defaultTextureSpace = CreateTextureSpaceByIndex(index);
                m_texSpOwned = 1;
                m_findMode = 1;
                m_fileMode = 0;
                LcEntityManager::SetEntity(entity);
                showArgs(1);
                Write(entity, kIndexVar, index, kNat16);
            }
        } else {
            // An ordinary shader is switched in place by writing its index. The new shader may
            // differ from the old in needing a texture space, so a material is prepared again.
            Write(shader, kIndexVar, index, kNat16);
            if (TypeOf(entity) == kMaterialType)
                PrepareTextureSpace(entity);
        }
        Refresh();
        Notify(GetClassEntity(), 0x20, true);
        NotifyPreview();
        return;
    }
    if (TypeOf(entity) == kGroupType &&
        (m_wantedClass == LcEntityManager::kBackground || m_wantedClass == kLight)) {
        LtShader made = LiShaderCreateByIndex(m_wantedClass, index);
        if (app)
            app->RenderCancel();
        if (made) {
            // The background or foreground entity takes the shader over. If it cannot be created
            // the shader is still ours and is destroyed here.
            _LtEntity *holder = m_wantedClass == LcEntityManager::kBackground
                                    ? LiEntityCreateBackground(nullptr, made)
                                    : LiEntityCreateForeground(nullptr, made);
            if (holder)
                LiEntitySetEntity(entity, holder, nullptr, 0x30000);
            else
                LiShaderDestroy(made);
        }
        Notify(entity, 0x28, true);
        NotifyPreview(true);
    }
}

// Commits the pending edits and tells the parent, or returns 0 without a notice if nothing is
// modified. Callers pass 1 to have the buttons updated. Those passing 0 refresh or reset the
// buttons by themselves, or are closing down.
unsigned LcShaderEditor::LFM_Apply(int flag)
{
    if (!GetEntity() || !HasChanges())
        return 0;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    if (m_allMaterial)
        SetEditStateAll(kApplyState);
    else
        Write(GetClassEntity(), kEditVar, kApplyState, kBitfield);
    if (flag == 1)
        UpdateApplyButtons();
    // The notice to the parent can come back through LFM_EntityChanged. The guard keeps that echo
    // from refreshing the editor again.
    const int guard = m_selfNotify;
    m_selfNotify = 1;
    Notify(GetEntity(), 0x20);
    m_selfNotify = guard;
    return 0;
}

unsigned LcShaderEditor::LFM_Cancel(int flag)
{
    if (!GetEntity() || !HasChanges())
        return 0;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    if (m_allMaterial)
        SetEditStateAll(kCancelState);
    else
        Write(GetClassEntity(), kEditVar, kCancelState, kBitfield);
    if (flag == 1)
        UpdateApplyButtons();
    const int guard = m_selfNotify;
    m_selfNotify = 1;
    Notify(GetEntity(), 0x20);
    m_selfNotify = guard;
    NotifyPreview();
    return 0;
}

// Settles pending edits before the entity is let go. Without ask the answer is yes and the edits
// are applied silently.
void LcShaderEditor::AskApplyChanges(bool ask)
{
    if (!GetEntity() || !HasChanges())
        return;
    int name = 0;
    if (m_allMaterial) {
        name = 8146;
    } else {
        switch (m_wantedClass) {
        case kSurface:
            name = 8502;
            break;
        case kReflectance:
            name = 8504;
            break;
        case kTransparency:
            name = 8505;
            break;
        case kDisplacement:
            name = 8506;
            break;
        case kTextureSpace:
            name = 8148;
            break;
        case kLight:
            name = 8520;
            break;
        case LcEntityManager::kBackground:
            name = 8521;
            break;
        case 0x50008:
            name = 8147;
            break;
        default:
            break;
        }
    }
    // A class without a name cannot be asked about, so its edits are cancelled without a question,
    // whatever ask says.
    if (!name) {
        LFM_Cancel(0);
        return;
    }
    bool yes = true;
    if (ask) {
        const std::string format = Text(8515), className = Text(name);
        // With the format "Save %s now" and the class name "surface", the mark is found at 5 and
        // the rest is taken from 7, giving "Save surface now".
        std::string question;
        // The format holds one %s, the class name; anything else in it is
        // shown as it is.
        if (const size_t at = format.find("%s"); at != std::string::npos)
            question = format.substr(0, at) + className + format.substr(at + 2);
        else
            question = format;
        // The question goes on its own line.
        question += '\n' + Text(8118);
        // The temporary string from Text lives until the end of this statement, so its character
        // pointer is valid during the call.
        yes = LcPrompter::Get().Question(this, question.c_str(), Text(8104).c_str());
    }
    if (yes)
        LFM_Apply(0);
    else
        LFM_Cancel(0);
}

void LcShaderEditor::EndEditing()
{
    // This is set even when there turns out to be nothing to end, so a close followed by the
    // destructor goes through the ending once.
    m_ended = true;
    _LtEntity *shader = GetClassEntity();
    if (!shader && !AnySlot())
        return;
    Notify(nullptr, kBracketStart);
    if (m_allMaterial)
        SetEditStateAll(kEndState);
    else if (shader && LfEntityHaveWriteAccess(shader))
        Write(shader, kEditVar, kEndState, kBitfield);
    const int guard = m_selfNotify;
    m_selfNotify = 1;
    Notify(GetEntity(), 0x20);
    m_selfNotify = guard;
    Notify(nullptr, kBracketEnd);
}

void LcShaderEditor::closeEvent(QCloseEvent *event)
{
    // The question is asked while the editor is whole.
    if (!m_ended) {
        AskApplyChanges(true);
        EndEditing();
    }
    LcCWndContainer::closeEvent(event);
}

unsigned LcShaderEditor::LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags)
{
    // Flag 0x20 marks the changes that can affect the edit state; others go to the container
    // unaltered.
    if (!(flags & 0x20))
        return LcCWndContainer::LFM_UpdateEntityChanged(entity, flags);
    const int guard = m_selfNotify;
    m_selfNotify = 1;
    // Without Apply and Cancel buttons bit 1 is added to the flags, so 0x20 goes on as 0x21.
    const unsigned result =
        LcCWndContainer::LFM_UpdateEntityChanged(entity, m_applyCancel ? flags : flags | 1);
    m_selfNotify = guard;
    m_hasChanges = HasChanges() ? 1 : 0;
    SetBitmaps(m_hasChanges != 0);
    if (m_alwaysApply) {
        LFM_Apply(0);
        // The change is committed: the buttons do not go on showing it.
        m_hasChanges = HasChanges() ? 1 : 0;
        SetBitmaps(m_hasChanges != 0);
    }
    return result;
}

unsigned LcShaderEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!m_created)
        return 0;
    const bool qualifies = (flags & 0x20) || (!entity && flags == 128);
    // The work depends on what changed. A change of the entity itself refreshes everything, one of
    // the class shader or of a filed slot calls UpdateApplyButtons, and others are ignored. A
    // notice caused by the editor's own writes skips this block.
    if (!m_selfNotify && qualifies) {
        if (GetEntity() && Matches(entity, GetEntity())) {
            Refresh();
            return 0;
        }
        if (_LtEntity *shader = GetClassEntity()) {
            if (Matches(entity, shader))
                UpdateApplyButtons();
            return 0;
        }
        if (AnySlot()) {
            for (Slot s : {eSLOT_TRANSPARENCY, eSLOT_REFLECTANCE, eSLOT_DISPLACEMENT, eSLOT_SURFACE,
                           eSLOT_TEXTURE_SPACE})
                if (Matches(entity, GetFiled(s))) {
                    UpdateApplyButtons();
                    break;
                }
            return 0;
        }
    }
    // This part runs even while m_selfNotify is raised and compares by identity. The entity is
    // known not to be null, so an empty slot cannot match it.
    if ((flags & 0x20000) && entity) {
        bool ours = entity == GetClassEntity();
        for (int s = 0; s < eSLOT_COUNT && !ours; ++s)
            ours = entity == GetFiled(static_cast<Slot>(s));
        if (ours)
            Refresh();
    }
    return 0;
}

unsigned LcShaderEditor::LFM_AddEntity(_LtEntity *parent, _LtEntity *child)
{
    const unsigned type = TypeOf(GetEntity());
    if (!parent || parent != GetEntity() || (type != kMaterialType && type != kGroupType) ||
        !Read(child, kShaderMark) || GetClassEntity())
        return 0;
    // This is read before Refile, which may fill the slots. If some were filed already, the
    // display is left as it is.
    const bool hadSlots = AnySlot();
    Refile();
    if (!hadSlots)
        Refresh();
    return 0;
}

unsigned LcShaderEditor::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *child)
{
    // Which of the editor's entities goes is read before the manager
    // notes the removal, which lets go of a removed current entity.
    const bool current = child && child == GetEntity();
    bool ours = current || (child && child == GetClassEntity());
    for (int s = 0; s < eSLOT_COUNT && !ours; ++s)
        ours = child && child == GetFiled(static_cast<Slot>(s));
    // Pending edits are applied without a question while the entity is still filed, because
    // LFM_Apply finds its target through the manager.
    if (ours)
        LFM_Apply(0);
    // The manager hears of each removal, including those that do not concern the editor's own
    // entities.
    NoteRemove(parent, child);
    if (!ours)
        return 0;
    if (current)
        ClearEntity();
    Refresh();
    return 0;
}

unsigned LcShaderEditor::LFM_DeleteEntity(_LtEntity *entity, const char *)
{
    // This is read before DropEntity, after which the manager no longer tells what was current. If
    // the deleted entity was not the current one, the argument editor is still emptied, so that it
    // does not go on showing a deleted shader.
    const bool wasCurrent = entity && entity == GetEntity();
    if (!DropEntity(entity))
        return 0;
    if (wasCurrent)
        Refresh();
    else
        GiveArgEditor(nullptr);
    return 0;
}

unsigned LcShaderEditor::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    // Handles the current entity lying somewhere below the exchanged one. It is let go then, since
    // its surroundings are being replaced.
    auto searchUnder = [this, oldEntity] {
        _LtEntity *current = GetEntity();
        LtData name{};
        if (!current || !oldEntity || (LiEntityGetVariable(current, kNameVar, &name) & 2) || !name.value.ptr)
            return;
        // The search goes by name and may return others of the same name, so each hit is compared
        // with the current entity itself. The name serves as the search key and is freed after the
        // search, and the list of hits is freed once it has been read.
        _LtEntityRef *hits = nullptr;
        LiEntityFind(oldEntity, static_cast<const char *>(name.value.ptr), nullptr, nullptr, 0, 0, 0, &hits);
        LiDeallocate(name.value.ptr);
        bool found = false;
        for (_LtEntityRef *h = hits; h; h = h->next)
            found |= h->entity == current;
        LiEntityRefDestroy(hits);
        if (found) {
            LFM_Apply(0);
            ClearEntity();
            Refresh();
        }
    };
    if (HasFlag800Below3072(how)) {
        if (IsExchangeForMe(oldEntity, newEntity, how)) {
            // The edits are applied before the exchange, while the old entity is still the one
            // filed.
            LFM_Apply(0);
            if (TypeOf(newEntity) == kMaterialType && !m_allMaterial && m_wantedClass == kTextureSpace)
                PrepareTextureSpace(newEntity);
            Exchange(oldEntity, newEntity, how);
            Refresh();
        } else if (how == 0xC08806 && oldEntity) {
            searchUnder();
        }
    } else if (HasFlagsFrom1024(how) && (how == 0xC08403 || how == 0xC0840D)) {
        searchUnder();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Texture spaces

_LtEntity *LcShaderEditor::CreateDefaultTextureSpace() const
{
    // The texture space is returned unlinked, and the caller has to set m_texSpOwned so that
    // DropTextureSpace frees it later. Null means that the shader or the entity could not be made.
    LtShader shader = LiShaderCreate(kTextureSpace, "st layout");
    if (!shader)
        return nullptr;
    // The texture space takes the shader over; a refused one is destroyed.
    _LtEntity *space = LiEntityCreateTextureSpace("texture space", shader);
    if (!space)
        LiShaderDestroy(shader);
    return space;
}

_LtEntity *LcShaderEditor::CreateTextureSpaceByIndex(unsigned index) const
{
    LtShader shader = LiShaderCreateByIndex(kTextureSpace, index);
    if (!shader)
        return nullptr;
    // The texture space takes the shader over; a refused one is destroyed.
    _LtEntity *space = LiEntityCreateTextureSpace("texture space", shader);
    if (!space)
        LiShaderDestroy(shader);
    return space;
}

_LtEntity *LcShaderEditor::FindTextureSpace(_LtEntity *material)
{
    // Looks at the direct children and returns the first texture space, so one nested deeper is
    // not found.
    for (_LtEntity *child : LfEntityChildren(material))
        if (TypeOf(child) == kTextureSpaceType)
            return child;
    return nullptr;
}

void LcShaderEditor::AttachTextureSpace(_LtEntity *material, unsigned index)
{
    // The earlier pointer is overwritten without being freed, so callers drop a texture space they
    // own beforehand. The new one is linked into the material and not owned by the editor.
    _LtEntity *space = CreateTextureSpaceByIndex(index);
    m_defaultTextureSpace = space;
    if (space)
        LiEntitySetEntity(material, space, nullptr, 0x30000);
    m_texSpOwned = 0;
}

unsigned LcShaderEditor::GetTextureSpaceIndex(_LtEntity *textureSpace)
{
    // An index of 0 stands for a missing or unreadable texture space, the same value the extra row
    // of the subset list carries.
    if (!textureSpace || !LfEntityHaveReadAccess(textureSpace))
        return 0;
    LtData shader{};
    if (LiEntityGetVariable(textureSpace, kTexSpShader, &shader) & 2 || !shader.value.ptr)
        return 0;
    return LiShaderGetIndex(static_cast<LtShader>(shader.value.ptr));
}

bool LcShaderEditor::MaterialNeedsTextureSpace(_LtEntity *material)
{
    unsigned flags = 0;
    // A texture space already present counts as a need even if the flag is not set. Flags of
    // 0x30000 contain 0x10000 and give true, while 0x20000 gives true only with such a child.
    m_needsTexSp =
        (Read(material, kMaterialFlags, &flags) && (flags & 0x10000)) || FindTextureSpace(material);
    return m_needsTexSp != 0;
}

void LcShaderEditor::DropTextureSpace()
{
    // A texture space that belongs to a material is merely forgotten. The pointer is cleared
    // either way, so a second call does nothing.
    if (m_defaultTextureSpace && m_texSpOwned)
        LiEntityDestroy(m_defaultTextureSpace);
    m_defaultTextureSpace = nullptr;
}

// Decides which texture space the editor holds for the material. One already linked is adopted
// without ownership. If none is linked but one is needed and the automatic option is on, a default
// is made and owned, and the material is not linked to it here. With the option off nothing is
// held.
void LcShaderEditor::PrepareTextureSpace(_LtEntity *material)
{
    _LtEntity *found = FindTextureSpace(material);
    unsigned selection = 0;
    if (found) {
        // If the texture space found is the one already held, it must not be dropped here, because
        // an owned one would be destroyed while the material uses it.
        if (found != m_defaultTextureSpace)
            DropTextureSpace();
        selection = GetTextureSpaceIndex(found);
        m_defaultTextureSpace = found;
        m_texSpOwned = 0;
    }
    const bool needs = MaterialNeedsTextureSpace(material);
    if (m_defaultTextureSpace && (!found || !needs || !m_autoTexSp))
        DropTextureSpace();
    // A default held from before was dropped above if the material has no texture space of its
    // own, so each such call makes a new one.
    if (!m_defaultTextureSpace && needs && m_autoTexSp) {
        m_defaultTextureSpace = CreateDefaultTextureSpace();
        m_texSpOwned = 1;
    }
    m_findMode = m_allMaterial ? 0 : 1;
    m_fileMode = m_allMaterial ? 1 : 0;
    // The modes are set as in Refile, but the material passed in is filed and not the current
    // entity, since LFM_SetEntity may call this before the new material has been taken.
    LcEntityManager::SetEntity(material);
    if (m_argEditor && m_argEditor->HasWindow())
        m_argEditor->ModifyStyle(0, kShaderArgsBit);
    Write(material, kTexSpIndex, selection, kNat16);
    m_noTexSp = 0;
}
