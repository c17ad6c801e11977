/*
 * Edits an enumerated shader argument through a combo box. Initialise reads the value and fills
 * the list, and from then on a pick by the user runs through OnSelectionChange, which writes the
 * choice to the shader entity and tells the parent. Refresh goes the other way and shows what the
 * argument now holds. m_filling is raised while the code itself changes the list or the index, so
 * that neither loading nor refreshing writes anything back.
 */
#include "SubWidgets/LcShdrEnumEdit.h"

#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "limemman.h"
#include "sn_shidx.h"

#include <new>

LcShdrEnumEdit::LcShdrEnumEdit(QWidget *parent) : QComboBox(parent)
{
    // currentIndexChanged fires for changes made by code as well as by the user; OnSelectionChange
    // has to tell them apart.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { OnSelectionChange(index); });
}

LcShdrEnumEdit::~LcShdrEnumEdit()
{
    // The label is made for the parent widget, not as a child of this box, so Qt would not delete
    // it along with the box.
    delete m_label;
}

bool LcShdrEnumEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QComboBox::event(event);
}

int LcShdrEnumEdit::IndexOf(unsigned value) const
{
    // With duplicate choices the first one wins. The -1 for no match can go straight to
    // setCurrentIndex, which then selects nothing.
    for (size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i] == value)
            return static_cast<int>(i);
    return -1;
}

unsigned LcShdrEnumEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                    int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // Bit 2 of a kit status marks a failure. A refusal here comes before the label and the list
    // are made.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || value.type != 5)
        return LcShdrEditBase::kWrongType;
    m_valueType = value.type;
    m_label = LfArgMakeLabel(parentWidget(), argument, nullptr, font, nextChildId);
    // The choices are 16-bit numbers, so only the low half is kept: 0x10003 is compared as 3.
    m_currentValue = value.value.n32 & 0xFFFFu;
    LtNat32 count = 0;
    const uint16_t *values = nullptr;
    if (!(LiShaderEnumGetIndices(argument, &count, &values) & 2) && values) {
        try {
            m_choices.assign(values, values + count);
        } catch (const std::bad_alloc &) {
            m_choices.clear();
            return 0x40000006;
        }
    }
    // Adding the first item to an empty combo box makes index 0 current and fires the signal. As
    // m_selected is still -1 then, without the flag the first choice would be written over the
    // argument's value.
    m_filling = true;
    for (uint16_t choice : m_choices) {
        const char *text = LiShaderIndexGetString(choice);
        addItem(QString::fromUtf8(text ? text : ""));
    }
    m_selected = IndexOf(m_currentValue);
    if (m_autoLayout)
        Layout(1);
    setCurrentIndex(m_selected);
    m_filling = false;
    return 0;
}

void LcShdrEnumEdit::OnSelectionChange(int index)
{
    // Index -1 (nothing selected) and the index already held write nothing.
    if (m_filling || index < 0 || index == m_selected || index >= static_cast<int>(m_choices.size()))
        return;
    m_selected = index;
    m_currentValue = m_choices[static_cast<size_t>(index)];
    LtData value = RlDataNat32(m_currentValue, 5);
    LfShaderArgSet(m_entity, m_argument, value);
    if (parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
}

void LcShdrEnumEdit::Refresh()
{
    LtData value{};
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryValue, value) & 2) || value.type != 5)
        return;
    m_currentValue = value.value.n32 & 0xFFFFu;
    m_selected = IndexOf(m_currentValue);
    // A failed read has returned above with the old selection intact. A value outside the choices
    // leaves the box blank, while m_currentValue still holds it.
    m_filling = true;
    setCurrentIndex(m_selected);
    m_filling = false;
}

void LcShdrEnumEdit::hidePopup()
{
    QComboBox::hidePopup();
    if (parentWidget())
        parentWidget()->setFocus();
}

void LcShdrEnumEdit::Layout(int enabled)
{
    (void)enabled;
    LfArgPlace(m_label, 0.025, 0.325, m_rowTop, m_rowHeight);
    // The list's own height is the row's; Qt drops the list below it.
    LfArgPlace(this, 0.35, 0.975, m_rowTop, m_rowHeight);
}

unsigned LcShdrEnumEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
