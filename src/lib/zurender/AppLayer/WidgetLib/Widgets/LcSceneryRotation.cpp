/*
 * Carries one angle between a rotate row and the third rotation value of a scenery. Values come in
 * through TakeScenery, which the base class also calls after an exchange or a change notice, and
 * go out through LFM_GenUserMsg when the row reports a new angle. Both paths share m_values, so
 * the first two values are written back as they were read whenever the third changes.
 */
#include "Widgets/LcSceneryRotation.h"

#include "Widgets/LcWidgetSceneryRotation.h"
#include "Widgets/LfSceneryValues.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcSceneryRotate.h"

#include <QFont>
#include <new>

using namespace LfScenery;

LcSceneryRotation::LcSceneryRotation(QWidget *parent) : LcSceneryWindow(parent, 0) {}

LcSceneryRotation::~LcSceneryRotation() = default;

unsigned LcSceneryRotation::CreateRow()
{
    try {
        m_row = new LcSceneryRotate(this);
    } catch (const std::bad_alloc &) {
        return 0x40000002;
    }
    LfSetControlId(m_row, kRowId);
    m_row->setWindowTitle(LfNotifyText(kCaption));
    // The row itself has kRowId; the controls inside it are numbered from the id after it.
    unsigned next = kRowId + 1;
    m_row->Initialise(&next, kRowMessage, 0, 0, Font(), 1000);
    m_values[0] = m_values[1] = m_values[2] = 0;
    return 0;
}

void LcSceneryRotation::TakeScenery(_LtEntity *scenery, bool redraw)
{
    m_scenery = scenery;
    // A kind that cannot be read counts as 0, which leaves the row enabled, since only kind 1
    // disables it.
    if (!ReadWord(scenery, kKind, &m_kind))
        m_kind = 0;
    if (m_row)
        m_row->setEnabled(m_kind != 1);
    if (!Read3(scenery, kRotation, m_values))
        m_values[0] = m_values[1] = m_values[2] = 1.0;
    if (redraw)
        update();
    if (m_row)
        m_row->SetValue(m_values[2]);
    Write3(scenery, kRotation, m_values);
}

unsigned LcSceneryRotation::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // An entity that is no scenery leaves the row as it is but still reaches the base class.
    if (IsOfType(entity, kSceneryType))
        TakeScenery(entity, true);
    return LcCWnd::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryRotation::LFM_SetFont(void *font)
{
    // The window takes the font and hands it to the row, which passes it
    // to its caption and box.
    return LcCWnd::LFM_SetFont(font);
}

unsigned LcSceneryRotation::LFM_ParentNotify(unsigned kind)
{
    QWidget *parent = parentWidget();
    if (kind != 0 || !parent)
        return 0x40000000;
    if (IsAutoResizable()) {
        const int margin = LfApp() ? LfApp()->GetMetrics(0) : 0;
        // Two thirds of the parent's inner width, less a margin: a parent 320 wide with margin 10
        // gives 300 / 3 * 2 - 10 = 190. The division is in whole numbers, so a remainder is
        // dropped.
        const int width = ((parent->width() - 2 * margin) / 3) * 2 - margin;
        setGeometry(margin, y(), width, height());
    }
    LfSendGenMsgToChildren(this, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0);
    return 0;
}

unsigned LcSceneryRotation::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != kRowMessage)
        return 0x40000002;
    // param0 points to the new angle as a double and param1 is the row that sent it; a message
    // from another sender is ignored.
    if (param1 != m_row || !param0)
        return 0;
    // Without a scenery the row's change goes nowhere.
    if (!m_scenery)
        return 0;
    m_values[2] = *static_cast<const double *>(param0);
    Write3(m_scenery, kRotation, m_values);
    if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
    (void)param2;
    return 0;
}

long LcSceneryRotation::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                        unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    LcSceneryRotation *window = nullptr;
    try {
        window = new LcSceneryRotation(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000002;
    }
    window->setWindowTitle(QString::fromUtf8(name ? name : ""));
    LfSetControlId(window, id);
    const unsigned made = window->CreateRow();
    window->show();
    widget->SetWindow(window);
    widget->ModifyStyle(0, LcCWnd::kAutoPaint);
    return made;
}
