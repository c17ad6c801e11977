/*
 * Edits the kind and one flag bit of a single scenery through a label, a combo and a check box.
 * ExchangeSceneryOptions moves values between the scenery and the members m_kindIndex and
 * m_flagCheck, and ShowSceneryOptions moves the members into the controls. A user action runs from
 * controls to members to scenery, then refreshes and asks the parent for a preview. The LFM_
 * handlers replace, reread or drop m_scenery as entity messages arrive. Init has to follow
 * construction, because it fills the combo and picks the first scenery.
 */
#include "Widgets/LcSceneryEditorOptions.h"

#include "Widgets/LfSceneryValues.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LfDialogFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <new>

using namespace LfScenery;

namespace
{
constexpr int kLabelText = 8673, kCheckText = 8679;
// In combo order, so it must stay in step with PositionOfKind: the last entry, position 4, stands
// for every kind outside 1 to 4.
constexpr int kEntryTexts[5] = {8675, 8676, 8677, 8678, 8674};

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}
} // namespace

LcSceneryEditorOptions::LcSceneryEditorOptions(QWidget *parent) : LcDialog(parent)
{
    auto *column = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_combo = new QComboBox(this);
    m_check = new QCheckBox(this);
    LfSetControlId(m_label, kLabel);
    LfSetControlId(m_combo, kKindCombo);
    LfSetControlId(m_check, kFlagCheck);
    for (QWidget *w :
         {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_check)})
        column->addWidget(w);
    // activated comes only from a user's choice, not from setCurrentIndex, so ShowSceneryOptions
    // cannot set off a write. The same holds for clicked and setChecked below.
    connect(m_combo, &QComboBox::activated, this, [this] {
        OnKindSelected();
        // Closing the list gives the keyboard back to no window.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    });
    connect(m_check, &QCheckBox::clicked, this, [this] { OnFlagClicked(); });
}

LcSceneryEditorOptions::~LcSceneryEditorOptions()
{
    m_scenery = nullptr;
}

// Not reversible for kinds above 4: kind 7 gives position 4, and KindOfPosition(4) gives 0.
int LcSceneryEditorOptions::PositionOfKind(LtNat32 kind)
{
    return kind >= 1 && kind <= 4 ? static_cast<int>(kind) - 1 : 4;
}

// A combo without a selection reports -1, which also ends as kind 0.
LtNat32 LcSceneryEditorOptions::KindOfPosition(int position)
{
    return position >= 0 && position <= 3 ? static_cast<LtNat32>(position) + 1 : 0;
}

void LcSceneryEditorOptions::Init()
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_label->setText(LfNotifyText(kLabelText));
    m_check->setText(LfNotifyText(kCheckText));
    // Emptied first, so a second Init does not double the entries. They must exist before
    // ShowSceneryOptions selects one by index.
    m_combo->clear();
    for (int text : kEntryTexts)
        m_combo->addItem(LfNotifyText(text));
    m_scenery = CurrentScenery();
    ExchangeSceneryOptions(0);
    ShowSceneryOptions();
}

// Both variables are read in either direction, since a write needs the present flags to keep their
// other bits. Status bit 2 is taken as a failed read, and the value concerned is then neither
// taken over nor written.
LtStatus LcSceneryEditorOptions::ExchangeSceneryOptions(int toScenery)
{
    if (!m_scenery)
        return 0;
    LtData kind{}, flags{};
    const LtStatus kindStatus = LiEntityGetVariable(m_scenery, kKind, &kind);
    const LtStatus flagStatus = LiEntityGetVariable(m_scenery, kFlags, &flags);
    if (!toScenery) {
        if (!(kindStatus & 2))
            m_kindIndex = PositionOfKind(kind.value.n32);
        // The box follows the flags only when the kind was readable too; otherwise m_flagCheck
        // keeps its last value.
        if (!(kindStatus & 2) && !(flagStatus & 2))
            m_flagCheck = (flags.value.n32 & kFlagBit) ? 1 : 0;
        return kindStatus | flagStatus;
    }
    // While this is 0, LFM_AddEntity and LFM_RemoveEntity skip their reread, so a message arriving
    // between the two writes cannot overwrite the members still to be written.
    m_ready = 0;
    CancelRender();
    LtStatus status = kindStatus | flagStatus;
    if (!(kindStatus & 2))
        status |= WriteWord(m_scenery, kKind, KindOfPosition(m_kindIndex), kEnumType);
    if (!(flagStatus & 2)) {
        // Flags 0x1003 with the box off become 0x0003; 0x0003 with the box on becomes 0x1003.
        const LtNat32 value = m_flagCheck ? (flags.value.n32 | kFlagBit) : (flags.value.n32 & ~kFlagBit);
        status |= WriteWord(m_scenery, kFlags, value, kBitfieldType);
    }
    m_ready = 1;
    return status;
}

void LcSceneryEditorOptions::ShowSceneryOptions()
{
    m_combo->setCurrentIndex(m_kindIndex);
    m_check->setChecked(m_flagCheck != 0);
    m_label->setEnabled(m_scenery != nullptr);
    m_combo->setEnabled(m_scenery != nullptr);
    LtNat32 kind = 0;
    // The kind is read afresh because m_kindIndex survives a failed read and could enable the box
    // wrongly.
    m_check->setEnabled(m_scenery && ReadWord(m_scenery, kKind, &kind) && kind != 1);
}

// Takes both controls at once, so a click on the box writes the kind as well. Without a scenery
// nothing is written, but the parent still gets the preview message.
void LcSceneryEditorOptions::OnKindSelected()
{
    m_kindIndex = m_combo->currentIndex();
    m_flagCheck = m_check->isChecked() ? 1 : 0;
    ExchangeSceneryOptions(1);
    ShowSceneryOptions();
    if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
}

void LcSceneryEditorOptions::OnFlagClicked()
{
    OnKindSelected();
}

// The members keep their last values, so the controls go on showing them, disabled.
void LcSceneryEditorOptions::Forget()
{
    m_scenery = nullptr;
    ShowSceneryOptions();
}

unsigned LcSceneryEditorOptions::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // Another type of entity leaves the present scenery in place; the base class is told in both
    // cases.
    if (IsOfType(entity, kSceneryType)) {
        m_scenery = entity;
        ExchangeSceneryOptions(0);
        ShowSceneryOptions();
    }
    return LcDialog::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryEditorOptions::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    // A non-zero how adopts the new scenery without comparing oldEntity with the one held.
    if (how && IsOfType(newEntity, kSceneryType)) {
        m_scenery = newEntity;
        ExchangeSceneryOptions(0);
        ShowSceneryOptions();
    } else if (!how && !newEntity) {
        Forget();
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, how);
}

unsigned LcSceneryEditorOptions::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (entity && entity == m_scenery) {
        ExchangeSceneryOptions(0);
        ShowSceneryOptions();
    }
    return LcDialog::LFM_EntityChanged(entity, flags);
}

unsigned LcSceneryEditorOptions::LFM_AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (m_ready && parent && parent == m_scenery) {
        ExchangeSceneryOptions(0);
        ShowSceneryOptions();
    }
    return LcDialog::LFM_AddEntity(parent, entity);
}

unsigned LcSceneryEditorOptions::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (m_ready && parent && parent == m_scenery) {
        ExchangeSceneryOptions(0);
        ShowSceneryOptions();
    }
    // Not tied to m_ready: a removed scenery is dropped even during a write.
    if (entity && entity == m_scenery)
        Forget();
    return LcDialog::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryEditorOptions::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_scenery)
        Forget();
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcSceneryEditorOptions::LFM_SetFont(void *font)
{
    const unsigned result = LcDialog::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>())
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

unsigned LcSceneryEditorOptions::LayoutSceneryOptions(int run)
{
    // The framework's fit to the parent within the margins; the column
    // layout spreads the label, the combo and the box across.
    return run ? LcDialog::LFM_ParentNotify(0) : 0;
}

unsigned LcSceneryEditorOptions::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? LayoutSceneryOptions(1) : 0;
}

// Gives 0x40000002 without a widget and 0x40000006 when allocation or Create fails. Until
// SetWindow the dialog is held only here, hence the delete after a failed Create.
long LcSceneryEditorOptions::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned,
                                             unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcSceneryEditorOptions *dialog = nullptr;
    try {
        dialog = new LcSceneryEditorOptions;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000006;
    }
    dialog->setWindowTitle(QString::fromUtf8(name ? name : ""));
    dialog->Init();
    widget->SetWindow(dialog);
    return 0;
}
