/*
 * Shows a colour argument as a painted swatch and lets the user change it in the host's chooser.
 * Initialise and Refresh read the argument into m_colour, a packed copy that serves for painting,
 * for the chooser's starting colour and for detecting a change. A click and ChooseColour both go
 * through Choose and then Write, but differ in when they write. The argument itself gets the
 * chooser's unpacked components.
 */
#include "SubWidgets/LcShdrColEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "limemman.h"

#include <QMouseEvent>
#include <QPainter>
#include <new>

LcShdrColEdit::LcShdrColEdit(QWidget *parent) : QWidget(parent) {}

LcShdrColEdit::~LcShdrColEdit()
{
    delete m_label;
}

bool LcShdrColEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return QWidget::event(event);
}

unsigned LcShdrColEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                   int rowHeight, unsigned editorWord, int rowTop, void *font,
                                   const char *label)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    m_font = font;
    LtData value{};
    // Nothing is made on refusal: the label and the type are set only after this check.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || value.type != 7)
        return LcShdrEditBase::kWrongType;
    m_valueType = value.type;
    m_label = LfArgMakeLabel(parentWidget(), argument, label, font, nextChildId);
    if (m_autoLayout)
        Layout(1);
    m_colour = LfColourToRGB(value.value.v);
    update();
    return 0;
}

void LcShdrColEdit::Refresh()
{
    LtData value{};
    if ((LfShaderArgGet(m_entity, m_argument, kArgQueryValue, value) & 2) || value.type != 7)
        return;
    m_colour = LfColourToRGB(value.value.v);
    // Paints at once, where update would wait for the event loop.
    repaint();
}

void LcShdrColEdit::Layout(int enabled)
{
    (void)enabled;
    // The label over the first two of the three cells, the swatch in the
    // third.
    LfArgPlace(m_label, 0.025, 0.65, m_rowTop, m_rowHeight);
    LfArgPlace(this, 0.675, 0.975, m_rowTop, m_rowHeight);
}

unsigned LcShdrColEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}

void LcShdrColEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    LfFillRect(painter, rect(), m_colour);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline covers one pixel more than the rectangle's size, so a 60 by 20 swatch
    // needs a 59 by 19 rectangle to keep its right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Starts the chooser from the packed swatch colour, not from the argument's own doubles. Without
// an application or a handler it answers false, just as for a cancel.
bool LcShdrColEdit::Choose(double chosen[3])
{
    double current[3];
    LfRGBToColour(m_colour, current);
    LcApplication *app = LfApp();
    LcCallBackHandler *handler = app ? app->GetCallBackHandler() : nullptr;
    if (!handler)
        return false;
    const unsigned answer = handler->SelectColour(this, current, chosen);
    return !(answer & 2);
}

void LcShdrColEdit::Write(const double colour[3])
{
    // The cancel comes first, so the argument does not change under a running render.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LtData value{};
    value.type = 7;
    for (int i = 0; i < 3; ++i)
        value.value.v[i] = colour[i];
    LfShaderArgSet(m_entity, m_argument, value);
}

void LcShdrColEdit::mousePressEvent(QMouseEvent *event)
{
    // Only the left button opens the chooser; other presses get QWidget's default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    double chosen[3] = {0, 0, 0};
    if (!Choose(chosen))
        return;
    const LtColourRef packed = LfColourToRGB(chosen);
    // Written even when the packed colour is unchanged, because the chosen doubles can differ by
    // less than an 8-bit step. The parent hears only of a packed change.
    Write(chosen);
    // Compared before m_colour is overwritten; afterwards the two would always match.
    const bool changed = packed != m_colour;
    m_colour = packed;
    if (changed && parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    QWidget::mousePressEvent(event);
    repaint();
}

void LcShdrColEdit::ChooseColour()
{
    // Focus moves before the chooser opens, so it is with the parent even after a cancel.
    if (parentWidget())
        parentWidget()->setFocus();
    double chosen[3] = {0, 0, 0};
    if (!Choose(chosen))
        return;
    const LtColourRef packed = LfColourToRGB(chosen);
    // A choice that packs to the same colour ends here, with no write, no message and no repaint.
    if (packed == m_colour)
        return;
    m_colour = packed;
    Write(chosen);
    if (parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    repaint();
}
