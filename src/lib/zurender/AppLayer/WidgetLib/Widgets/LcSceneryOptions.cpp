/*
 * Switches three flag bits of an entity and one flag bit of a scenery with four check boxes.
 * Refresh reads the flags into m_states, m_sceneryState and the boxes, and OnClick flips one
 * state, writes its bit and tells the parent. The LFM_ handlers keep the two entity pointers up to
 * date even while the dialog is inactive, but refresh the boxes only when it is active. Init must
 * come before the first LFM_SetEntity, which is ignored until then.
 */
#include "Widgets/LcSceneryOptions.h"

#include "Widgets/LfSceneryValues.h"

#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LfTexts.h"

#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <new>

using namespace LfScenery;

namespace
{
constexpr unsigned kWidgetType = 55;
// These bits work inverted: a set bit shows as an unchecked box.
constexpr LtNat32 kSceneBits[3] = {0x1, 0x2, 0x4};
// The entity-changed flags of each scene box's click.
constexpr unsigned kChangeFlags[3] = {0xA0, 0xA0, 0x80};
constexpr unsigned kChangeFlag = 0x80;
} // namespace

LcSceneryOptions::LcSceneryOptions(QWidget *parent) : LcDialog(parent)
{
    // The dialog fills its parent.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    auto *column = new QVBoxLayout(this);
    m_frames[0] = new QLabel(this);
    LfSetControlId(m_frames[0], kEntityFrame);
    column->addWidget(m_frames[0]);
    // The ids have to run without a gap from kBackground to kSceneryFlag, because Box, State and
    // OnClick turn an id into an index by subtraction. The fourth box gets its own frame label
    // above it.
    for (unsigned i = 0; i < 4; ++i) {
        if (i == 3) {
            m_frames[1] = new QLabel(this);
            LfSetControlId(m_frames[1], kSceneryFrame);
            column->addWidget(m_frames[1]);
        }
        m_boxes[i] = new QCheckBox(this);
        LfSetControlId(m_boxes[i], kBackground + i);
        column->addWidget(m_boxes[i]);
        // clicked is not raised by setChecked, so Refresh and OnClick can set boxes without coming
        // back here.
        connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { OnClick(kBackground + i); });
    }
}

LcSceneryOptions::~LcSceneryOptions() = default;

QCheckBox *LcSceneryOptions::Box(unsigned id) const
{
    return id >= kBackground && id <= kSceneryFlag ? m_boxes[id - kBackground] : nullptr;
}

// Answers from the stored states, not from the boxes.
bool LcSceneryOptions::State(unsigned id) const
{
    if (id == kSceneryFlag)
        return m_sceneryState != 0;
    return id >= kBackground && id < kSceneryFlag && m_states[id - kBackground] != 0;
}

void LcSceneryOptions::Init()
{
    for (unsigned i = 0; i < 4; ++i) {
        // Text ids 9351 to 9354 follow the order of the boxes. A box without a help string gets no
        // tool tip.
        m_boxes[i]->setText(LfNotifyText(static_cast<int>(9351 + i)));
        if (const char *help = LfGetWidgetHelpString(kWidgetType, static_cast<int>(kBackground + i)))
            m_boxes[i]->setToolTip(QString::fromUtf8(help));
    }
    m_frames[0]->setText(LfNotifyText(9355));
    m_frames[1]->setText(LfNotifyText(9356));
    m_initialised = 1;
}

// Flags that cannot be read disable their boxes but leave the last state and check mark standing.
void LcSceneryOptions::Refresh()
{
    LtNat32 flags = 0;
    const bool sceneKnown = m_entity && ReadWord(m_entity, kSceneFlags, &flags);
    for (int i = 0; i < 3; ++i) {
        m_boxes[i]->setEnabled(sceneKnown);
        if (sceneKnown) {
            // Flags 0x5 give the states 0, 1, 0: only the second box is checked.
            m_states[i] = (flags & kSceneBits[i]) ? 0 : 1;
            m_boxes[i]->setChecked(m_states[i] != 0);
        }
    }
    m_frames[0]->setEnabled(sceneKnown);
    LtNat32 sceneryFlags = 0;
    const bool sceneryKnown = m_scenery && ReadWord(m_scenery, kFlags, &sceneryFlags);
    m_boxes[3]->setEnabled(sceneryKnown);
    m_frames[1]->setEnabled(sceneryKnown);
    if (sceneryKnown) {
        // Unlike the three above, a set bit here means a checked box.
        m_sceneryState = (sceneryFlags & kSceneryBit) ? 1 : 0;
        m_boxes[3]->setChecked(m_sceneryState != 0);
    }
}

void LcSceneryOptions::OnClick(unsigned id)
{
    if (id < kSceneryFlag) {
        const int i = static_cast<int>(id - kBackground);
        if (!m_entity)
            return;
        // The stored state is what gets flipped, and the box is then set to it, so the two agree
        // even if Qt's own toggle had differed.
        m_states[i] = !m_states[i];
        m_boxes[i]->setChecked(m_states[i] != 0);
        LtNat32 flags = 0;
        // Read again just before the write, so bits changed elsewhere in the meantime survive.
        if (!ReadWord(m_entity, kSceneFlags, &flags))
            return;
        // With flags 0x5, checking the first box clears 0x1 and writes 0x4; unchecking it sets the
        // bit again.
        flags = m_states[i] ? (flags & ~kSceneBits[i]) : (flags | kSceneBits[i]);
        WriteWord(m_entity, kSceneFlags, flags, kBitfieldType);
        // Set before the messages go out, because the change message may come back to
        // LFM_EntityChanged while it is being sent.
        m_selfNotify = 1;
        if (parentWidget()) {
            LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
            LfSendGenMsgToParent(this, kEntityChangedMsg, m_entity,
                                 reinterpret_cast<void *>(uintptr_t{kChangeFlags[i]}), nullptr, 0);
        }
        return;
    }
    if (id != kSceneryFlag || !m_scenery)
        return;
    m_sceneryState = !m_sceneryState;
    m_boxes[3]->setChecked(m_sceneryState != 0);
    LtNat32 flags = 0;
    if (!ReadWord(m_scenery, kFlags, &flags))
        return;
    // The same steps as for the scene boxes, with the bit set when the box is checked.
    flags = m_sceneryState ? (flags | kSceneryBit) : (flags & ~kSceneryBit);
    WriteWord(m_scenery, kFlags, flags, kBitfieldType);
    m_selfNotify = 1;
    if (parentWidget()) {
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
        LfSendGenMsgToParent(this, kEntityChangedMsg, m_scenery,
                             reinterpret_cast<void *>(uintptr_t{kChangeFlag}), nullptr, 0);
    }
}

unsigned LcSceneryOptions::LFM_SetActive(int active, int flag)
{
    const unsigned result = LcDialog::LFM_SetActive(active, flag);
    // Catches up on changes that were passed over while the dialog was inactive.
    if (active && flag == 1)
        Refresh();
    return result;
}

unsigned LcSceneryOptions::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (!m_initialised)
        return 0;
    m_entity = entity;
    // The scenery is the session's current one, not one looked up from the entity. A null entity
    // leaves the former scenery in place.
    if (entity)
        m_scenery = CurrentScenery();
    if (IsActive() && flag == 1)
        Refresh();
    return 0;
}

unsigned LcSceneryOptions::LFM_SetFont(void *font)
{
    const unsigned result = LcDialog::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>())
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

unsigned LcSceneryOptions::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    if (!FollowsExchange(how) || !oldEntity)
        return 0;
    // An old entity that is neither of the two held ends the call without a refresh.
    if (oldEntity == m_entity)
        m_entity = newEntity;
    else if (oldEntity == m_scenery)
        m_scenery = newEntity;
    else
        return 0;
    if (IsActive())
        Refresh();
    return 0;
}

unsigned LcSceneryOptions::LFM_RemoveEntity(_LtEntity *, _LtEntity *entity)
{
    if (!entity || (entity != m_entity && entity != m_scenery))
        return 0;
    // Two separate tests, since one entity may be held by both pointers and must then leave both.
    if (entity == m_entity)
        m_entity = nullptr;
    if (entity == m_scenery)
        m_scenery = nullptr;
    if (IsActive())
        Refresh();
    return 0;
}

unsigned LcSceneryOptions::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The dialog's own announcement coming back is not taken again.
    if (IsActive() && (flags & kChangeFlag) && entity && (entity == m_entity || entity == m_scenery) &&
        !m_selfNotify)
        Refresh();
    // Cleared by whichever change message comes next, so one announcement suppresses one refresh
    // at most.
    m_selfNotify = 0;
    return 0;
}

unsigned LcSceneryOptions::Relayout()
{
    // Without a parent there is nothing to fit to, and 0x40000000 is returned.
    if (!parentWidget() || !m_frames[1])
        return 0x40000000;
    // The framework's fit to the parent within the margins; the column
    // layout spreads the frames and boxes across the width.
    return LcDialog::LFM_ParentNotify(0);
}

unsigned LcSceneryOptions::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? Relayout() : 0;
}

// Gives 0x40000006 when allocation fails and 0x40000002 without a widget or when Create fails; a
// dialog that could not be created is deleted here, as the widget does not have it yet.
long LcSceneryOptions::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                       unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcSceneryOptions *dialog = nullptr;
    try {
        dialog = new LcSceneryOptions;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(name ? name : ""));
    dialog->Init();
    widget->SetWindow(dialog);
    return 0;
}
