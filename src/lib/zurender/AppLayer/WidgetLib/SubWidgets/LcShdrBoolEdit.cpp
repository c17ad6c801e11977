/*
 * Shows a boolean argument as a check box and writes it back on each toggle. Initialise binds the
 * box and makes its label; from then on m_checked is the state that clicks flip and Refresh
 * reloads. A click goes through Qt's button handling to nextCheckState, which writes the argument
 * and then notifies the parent.
 */
#include "SubWidgets/LcShdrBoolEdit.h"

#include "Api/LcApplication.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "limemman.h"

#include <QMouseEvent>
#include <new>

LcShdrBoolEdit::LcShdrBoolEdit(QWidget *parent) : QCheckBox(parent) {}

LcShdrBoolEdit::~LcShdrBoolEdit()
{
    // The label is made for the parent widget, not as a child of this box, so it is deleted here.
    // It is null if Initialise refused the argument.
    delete m_label;
}

bool LcShdrBoolEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QCheckBox::event(event);
}

unsigned LcShdrBoolEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                    int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // Refusing before m_valueType is set leaves it 0, which keeps nextCheckState from writing.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || value.type != 6)
        return LcShdrEditBase::kWrongType;
    m_valueType = value.type;
    m_label = LfArgMakeLabel(parentWidget(), argument, nullptr, font, nextChildId);
    m_checked = value.value.n32 != 0;
    if (m_autoLayout)
        Layout(1);
    setChecked(m_checked);
    return 0;
}

void LcShdrBoolEdit::Refresh()
{
    LtData value{};
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryValue, value) & 2) || value.type != 6)
        return;
    m_checked = value.value.n32 != 0;
    // Setting the check mark from code does not pass through nextCheckState, so a refresh writes
    // nothing back.
    setChecked(m_checked);
}

void LcShdrBoolEdit::nextCheckState()
{
    m_checked = !m_checked;
    setChecked(m_checked);
    if (m_valueType != 6)
        return;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    // The stored state is 0 or 1, whatever non-zero number was read, so the write is normalised
    // too.
    LfShaderArgSet(m_entity, m_argument, RlDataNat32(static_cast<LtNat32>(m_checked), 6));
    if (parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
}

void LcShdrBoolEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The base call performs the click, so the value is written before the focus moves to the
    // parent.
    QCheckBox::mouseReleaseEvent(event);
    if (parentWidget())
        parentWidget()->setFocus();
}

void LcShdrBoolEdit::Layout(int enabled)
{
    (void)enabled;
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const double w = parent->rect().width();
    LfArgPlace(m_label, 0.025, 0.325, m_rowTop, m_rowHeight);
    const int s = (2 * m_rowHeight) / 3;
    const int c = static_cast<int>(0.35 * w), p = static_cast<int>(0.65 * w);
    // Centres a square of two thirds of the row height in the middle cell. For a parent 400 wide
    // and a row 24 high at 48, the side is 16, the cell runs from 140 to 260, and the box lands at
    // 192, 52.
    setGeometry(c + (p - c - s) / 2, m_rowTop + (m_rowHeight - s) / 2, s, s);
}

unsigned LcShdrBoolEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
