/*
 * Provides the shared behaviour of rows whose button opens a dialog. The derived class calls
 * Prepare to bind the argument and make the label, with Accepts choosing the value types it takes.
 * A click is sent as a message to the button itself, and the handler runs RunDialog and turns its
 * result into a message status and, on OK, a notice to the parent.
 */
#include "SubWidgets/LcShdrButtonRow.h"

#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LcResourceScope.h"

#include <QDialog>
#include <QFont>

LcShdrButtonRow::LcShdrButtonRow(unsigned openMessage, QWidget *parent)
    : QPushButton(parent), m_openMessage(openMessage)
{
    setText(QStringLiteral("..."));
    connect(this, &QPushButton::clicked, this,
            [this] { LfSendGenMsgToWindow(this, m_openMessage, nullptr, nullptr, nullptr, 0); });
}

LcShdrButtonRow::~LcShdrButtonRow()
{
    delete m_label;
}

bool LcShdrButtonRow::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QPushButton::event(event);
}

bool LcShdrButtonRow::Prepare(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                              int rowHeight, int rowTop, void *font)
{
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // The row's fields are already stored at this point, but a refusal leaves the label null and
    // makes no widget.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || !Accepts(value))
        return false;
    if (font)
        setFont(*static_cast<const QFont *>(font));
    m_label = LfArgMakeLabel(parentWidget(), argument, nullptr, font, nextChildId);
    if (m_autoLayout)
        Layout(1);
    return true;
}

unsigned LcShdrButtonRow::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    // Other messages keep their default handling.
    if (id != m_openMessage)
        return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
    LcResourceScope scope;
    const int result = RunDialog();
    // Focus goes back to the parent however the dialog ended, including failure and cancel.
    if (parentWidget())
        parentWidget()->setFocus();
    // A negative result answers 2, the failure bit. Cancel answers 0 like OK, but sends no change
    // message.
    if (result < 0)
        return 2;
    if (result == QDialog::Accepted && parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    return 0;
}

void LcShdrButtonRow::Layout(int enabled)
{
    (void)enabled;
    LfArgPlace(m_label, 0.025, 0.325, m_rowTop, m_rowHeight);
    // The label takes the first of three cells and the button the third; the middle one stays
    // free.
    LfArgPlace(this, 0.675, 0.975, m_rowTop, m_rowHeight);
}

unsigned LcShdrButtonRow::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
