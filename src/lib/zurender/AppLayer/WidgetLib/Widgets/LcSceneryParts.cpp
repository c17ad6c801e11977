/*
 * Keeps a combo box, a check box and an entity list in step with the children of one scenery.
 * Refresh is the centre: setting, exchanging or removing the scenery, a resize and the change
 * notices all lead there, and it lays out the controls, reads the parts again and hands the chosen
 * one to the list. The user's clicks take shorter paths that leave the part list alone. m_parts
 * and the combo's items share one index, so they are filled and emptied together. Until
 * CreateControls has made the combo, Refresh does nothing.
 */
#include "Widgets/LcSceneryParts.h"

#include "Widgets/LfSceneryValues.h"

#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcComboBox.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"

#include <QCheckBox>
#include <QFont>
#include <new>

using namespace LfScenery;

namespace
{
constexpr LtNat32 kName = 0x8001, kSwitchedOff = 0x1;
} // namespace

LcSceneryParts::LcSceneryParts(QWidget *parent) : LcCWnd(parent) {}

LcSceneryParts::~LcSceneryParts()
{
    // The list's window goes before the handle.
    if (m_list && m_list->GetWindow())
        delete m_list->GetWindow();
}

unsigned LcSceneryParts::CreateControls()
{
    try {
        // The combo and the check box belong to this window as Qt children, while the list object
        // is held by m_list.
        m_combo = new LcComboBox(1, this);
        m_switch = new QCheckBox(this);
        m_list = std::make_unique<LcWidgetListCtrl>();
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    LfSetControlId(m_combo, kComboId);
    LfSetControlId(m_switch, kSwitchId);
    m_switch->setText(LfNotifyText(kSwitchCaption));
    // Qt emits activated and clicked only for the user's actions, so the setCurrentIndex and
    // setChecked calls below do not come back through these handlers.
    connect(m_combo, &QComboBox::activated, this, [this](int index) { OnPartChosen(index); });
    connect(m_switch, &QCheckBox::clicked, this, [this] { OnSwitchClicked(); });
    if (m_list->Create(this, "", kListStyle) & 2)
        return 0x40000002;
    m_list->SetRClickMenuConf(kListMenu);
    m_list->EnableDragLeave(0);
    m_list->SetActive(1, 0);
    m_list->ShowWindow(1);
    Refresh();
    return 0;
}

bool LcSceneryParts::IsOff(_LtEntity *part)
{
    LtNat32 flags = 0;
    return ReadWord(part, kPartFlags, &flags) && (flags & kSwitchedOff);
}

_LtEntity *LcSceneryParts::SelectedPart() const
{
    // An index of -1 or past the last part gives null, which callers must expect.
    return m_selected >= 0 && m_selected < static_cast<int>(m_parts.size()) ? m_parts[m_selected] : nullptr;
}

void LcSceneryParts::Refresh()
{
    if (!m_combo)
        return;
    // While this is set, OnPartChosen ignores choices, as the combo and m_parts may not match yet.
    m_refreshing = 1;
    if (void *font = Font()) {
        const QFont &f = *static_cast<const QFont *>(font);
        m_combo->setFont(f);
        m_switch->setFont(f);
        if (m_list)
            m_list->SetFont(font);
    }
    LcSize text;
    LfGetTextExtent(this, static_cast<const QFont *>(Font()), "Some Text", &text);
    // With text 16 high, h is 24: the combo takes 0 to 24, the check box 24 to 48 and the list the
    // rest, never less than 0.
    const int h = static_cast<int>(1.5 * text.cy), w = width() - 2;
    m_combo->setGeometry(0, 0, w, h);
    m_switch->setGeometry(0, h, w, h);
    if (m_list && m_list->GetWindow())
        m_list->GetWindow()->setGeometry(0, 2 * h, w, std::max(0, height() - 2 * h));

    // Without a scenery nothing is cleared here; LFM_RemoveEntity empties the combo and the parts
    // itself before it calls Refresh.
    if (m_scenery) {
        m_combo->clear();
        m_parts.clear();
        for (_LtEntity *child : LfEntityChildren(m_scenery)) {
            LtData name{};
            if ((LiEntityGetVariable(child, kName, &name) & 2) || name.type != LtTypeString ||
                !name.value.str)
                break;
            m_parts.push_back(child);
            m_combo->addItem(QString::fromUtf8(name.value.str));
        }
        // Each refresh with a scenery selects its first part again, whichever was chosen before.
        m_selected = m_parts.empty() ? -1 : 0;
        m_combo->setCurrentIndex(m_selected);
        m_off = SelectedPart() && IsOff(SelectedPart()) ? 1 : 0;
        m_switch->setChecked(!m_off);
    }
    m_combo->show();
    m_switch->show();
    update();
    if (m_list)
        m_list->SetEntity(SelectedPart(), 1);
    m_refreshing = 0;
}

void LcSceneryParts::OnPartChosen(int index)
{
    if (m_refreshing)
        return;
    m_selected = index;
    m_off = SelectedPart() && IsOff(SelectedPart()) ? 1 : 0;
    m_switch->setChecked(!m_off);
    if (m_list)
        m_list->SetEntity(SelectedPart(), 1);
}

void LcSceneryParts::OnSwitchClicked()
{
    // The dialog's own state flips first and decides the bit. For a part that is off with flags
    // 0x5, m_off becomes 0, 0x4 is written and the box ends up checked.
    m_off = !m_off;
    if (_LtEntity *part = SelectedPart()) {
        LtNat32 flags = 0;
        if (ReadWord(part, kPartFlags, &flags)) {
            flags = m_off ? (flags | kSwitchedOff) : (flags & ~kSwitchedOff);
            WriteWord(part, kPartFlags, flags, kBitfieldType);
        }
        if (parentWidget())
            LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
    }
    m_switch->setChecked(!m_off);
}

unsigned LcSceneryParts::LFM_SetEntity(_LtEntity *entity, int)
{
    // Any other entity is ignored and the present scenery stays.
    if (!IsOfType(entity, kSceneryType))
        return 0;
    m_scenery = entity;
    Refresh();
    return 0;
}

unsigned LcSceneryParts::LFM_SetFont(void *font)
{
    return LcCWnd::LFM_SetFont(font);
}

unsigned LcSceneryParts::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    // m_parts still points to children of the old scenery, so the exchange needs a full Refresh
    // and not just the new pointer.
    if (FollowsExchange(how) && oldEntity && oldEntity == m_scenery && IsOfType(newEntity, kSceneryType)) {
        m_scenery = newEntity;
        Refresh();
    }
    return LcCWnd::LFM_ExchangeEntity(oldEntity, newEntity, how);
}

unsigned LcSceneryParts::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (entity && entity == m_scenery) {
        // The pointer goes first, so that Refresh skips filling and passes null to the list.
        m_scenery = nullptr;
        m_parts.clear();
        m_selected = -1;
        if (m_combo) {
            m_combo->clear();
            m_combo->setCurrentIndex(-1);
        }
        Refresh();
    }
    return LcCWnd::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryParts::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (flags & 0x4000)
        Refresh();
    return LcCWnd::LFM_EntityChanged(entity, flags);
}

unsigned LcSceneryParts::LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    const unsigned result = LcCWnd::LFM_UpdateAddEntity(parent, entity);
    if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
    return result;
}

unsigned LcSceneryParts::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        Refresh();
    return 0;
}

void LcSceneryParts::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    if (m_combo)
        Refresh();
}

long LcSceneryParts::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                     unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    LcSceneryParts *window = nullptr;
    try {
        window = new LcSceneryParts(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    window->setWindowTitle(QString::fromUtf8(name ? name : ""));
    LfSetControlId(window, id);
    const unsigned made = window->CreateControls();
    // The window is shown and given to the widget even if CreateControls failed; only the result
    // tells the caller.
    window->show();
    widget->SetWindow(window);
    return made;
}
