/*
 * Maps three edit rows onto the three scale values of a scenery through a table indexed by the
 * scenery's kind. TakeScenery goes from the values to the rows, and LFM_GenUserMsg goes from the
 * row that changed back to the values it sets. Both rely on the m_kind last read, so a row is
 * always interpreted by the kind it was captioned for. CreateRows makes the rows disabled, and
 * they wait for a scenery.
 */
#include "Widgets/LcSceneryScaling.h"

#include "Widgets/LfSceneryValues.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcSceneryScale.h"
#include "Utils/LfDialogFont.h"

#include <new>

using namespace LfScenery;

namespace
{
// A cell holds the mask of values a row writes and its caption. Both are zero together:
// TakeScenery disables a row by its caption, while LFM_GenUserMsg ignores it by its mask.
struct RowOfKind
{
    unsigned values;
    int caption;
};
// Kinds 1 to 4, rows 1 to 3.
constexpr RowOfKind kRows[4][3] = {
    {{0, 0}, {0, 0}, {0, 0}},
    {{0x1, 8510}, {0x2, 8511}, {0x4, 8509}},
    {{0x3, 8513}, {0x4, 8509}, {0, 0}},
    {{0x7, 8514}, {0, 0}, {0, 0}},
};
// Captions shown until a scenery is taken; they are those of kind 2.
constexpr int kStartCaptions[3] = {8510, 8511, 8509};
} // namespace

LcSceneryScaling::LcSceneryScaling(QWidget *parent) : LcSceneryWindow(parent, 1)
{
    // The window fills its parent.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
}

LcSceneryScaling::~LcSceneryScaling() = default;

unsigned LcSceneryScaling::ValuesOfRow(LtNat32 kind, int row)
{
    // Kind 0, used when the kind cannot be read, must be caught before the index kind - 1 is
    // formed.
    return kind >= 1 && kind <= 4 && row >= 0 && row < 3 ? kRows[kind - 1][row].values : 0;
}

int LcSceneryScaling::CaptionOfRow(LtNat32 kind, int row)
{
    return kind >= 1 && kind <= 4 && row >= 0 && row < 3 ? kRows[kind - 1][row].caption : 0;
}

unsigned LcSceneryScaling::CreateRows()
{
    LcSize text;
    LfGetTextExtent(this, nullptr, "SOME TEXT", &text);
    const int h = static_cast<int>(1.5 * text.cy);
    // The rows take kFirstRowId to kFirstRowId + 2, so the ids for their inner controls start
    // after those and run on from row to row.
    unsigned next = kFirstRowId + 3;
    for (int i = 0; i < 3; ++i) {
        try {
            m_rows[i] = new LcSceneryScale(this);
        } catch (const std::bad_alloc &) {
            return 0x40000002;
        }
        LfSetControlId(m_rows[i], kFirstRowId + i);
        m_rows[i]->setWindowTitle(LfNotifyText(kStartCaptions[i]));
        m_rows[i]->Initialise(&next, kRowMessage, 0, i * h, 1.0, nullptr);
        m_rows[i]->setEnabled(false);
    }
    return 0;
}

void LcSceneryScaling::TakeScenery(_LtEntity *scenery, bool redraw)
{
    m_scenery = scenery;
    // Kind 0 has no captions, so an unreadable kind disables all three rows.
    if (!ReadWord(scenery, kKind, &m_kind))
        m_kind = 0;
    if (!Read3(scenery, kScale, m_values))
        m_values[0] = m_values[1] = m_values[2] = 1.0;
    for (int i = 0; i < 3; ++i) {
        LcSceneryScale *row = m_rows[i];
        if (!row)
            continue;
        const int caption = CaptionOfRow(m_kind, i);
        row->setEnabled(caption != 0);
        if (caption)
            row->SetCaption(LfNotifyText(caption));
        // A cyclorama's second row sets the third value, so shows it.
        row->SetValue(m_kind == 3 && i == 1 ? m_values[2] : m_values[i]);
    }
    if (redraw)
        update();
    Write3(scenery, kScale, m_values);
}

unsigned LcSceneryScaling::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // Unlike a scenery, other entities do not reach the base class either.
    if (!IsOfType(entity, kSceneryType))
        return 0;
    TakeScenery(entity, true);
    return LcCWnd::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryScaling::LFM_SetFont(void *font)
{
    return LcCWnd::LFM_SetFont(font);
}

unsigned LcSceneryScaling::LFM_ParentNotify(unsigned kind)
{
    if (kind != 0 || !parentWidget())
        return 0x40000000;
    if (IsAutoResizable())
        LfSendGenMsgToChildren(this, LcFwId::LFM_ParentNotify, nullptr, nullptr, nullptr, 0);
    return 0;
}

unsigned LcSceneryScaling::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *)
{
    if (id != kRowMessage)
        return 0x40000002;
    if (!param1 || !param0)
        return 0;
    // A sender that is none of the rows leaves row at -1, for which ValuesOfRow returns 0.
    int row = -1;
    for (int i = 0; i < 3; ++i)
        if (param1 == m_rows[i])
            row = i;
    // Without a scenery the row's change goes nowhere.
    const unsigned values = ValuesOfRow(m_kind, row);
    if (row < 0 || !m_scenery || !values)
        return 0;
    const double v = *static_cast<const double *>(param0);
    // For kind 3 the first row has mask 0x3, so a new value 2.0 turns 1, 1, 4 into 2, 2, 4.
    for (int i = 0; i < 3; ++i)
        if (values & (1u << i))
            m_values[i] = v;
    Write3(m_scenery, kScale, m_values);
    if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, reinterpret_cast<void *>(uintptr_t{1}), nullptr, nullptr, 0);
    return 0;
}

long LcSceneryScaling::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                       unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    LcSceneryScaling *window = nullptr;
    try {
        window = new LcSceneryScaling(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000002;
    }
    window->setWindowTitle(QString::fromUtf8(name ? name : ""));
    LfSetControlId(window, id);
    const unsigned made = window->CreateRows();
    window->show();
    widget->SetWindow(window);
    widget->ModifyStyle(0, LcCWnd::kAutoPaint);
    return made;
}
