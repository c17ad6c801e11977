/*
 * Shows the arguments of a texture space's shader as a column of thumb edits. Rebuild is the
 * centre: it clears the column, reads the shader number and argument list, lets LfTexSpRows choose
 * the rows, and stacks one thumb per row at the running height m_height. A new entity, style bit,
 * mode or gap leads back to Rebuild, while a change of values in the same entity only refreshes
 * the thumbs. Edits travel the other way, from a thumb through LFM_GenUserMsg to the parent
 * window.
 */
#include "Widgets/LcTexSpShdrArgEditor.h"

#include "Widgets/LfArgEditorWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "SubWidgets/LfArgRange.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <QFontMetrics>
#include <new>
#include <string>

namespace
{
constexpr LtNat32 kShaderNumber = 0xD08001, kArgList = 0x170027;
constexpr unsigned kTextureSpaceType = 13;
constexpr unsigned kEntityChangedMsg = 0xC0009, kPreviewMsg = 0xC0004, kArgumentChanged = 0xC00CB;
constexpr unsigned kModeControl = 0x330001, kEditableControl = 0x330003, kGapControl = 0x330004;
constexpr unsigned kX = 0x100000, kY = 0x200000, kZ = 0x400000;

// The three component rows of the argument at position with labels from
// first.
void Components(std::vector<LtTexSpRow> &rows, int position, int first)
{
    // The labels are consecutive keys: first 8577 gives 8577, 8578 and 8579 for x, y and z.
    rows.push_back({position, first, -1, kX});
    rows.push_back({position, first + 1, -1, kY});
    rows.push_back({position, first + 2, -1, kZ});
}
} // namespace

// Positions and links index the shader's argument list, so a row survives only if both lie below
// count. Shader 51 with count 2 keeps its first two rows and loses the three component rows at
// position 2; with count 1 nothing is left, because row 0 links to position 1.
std::vector<LtTexSpRow> LfTexSpRows(unsigned shader, unsigned count)
{
    std::vector<LtTexSpRow> rows;
    switch (shader) {
    case 51:
        // The first two rows link to each other: position 0 names 1 and position 1 names 0.
        rows.push_back({0, 8575, 1, 0x2001});
        rows.push_back({1, 8576, 0, 0x22});
        Components(rows, 2, 8577);
        break;
    case 57:
    case 74:
    case 76:
    case 78:
        rows.push_back({0, 0, -1, 0});
        break;
    case 59:
    case 65:
        rows.push_back({0, 0, -1, 0});
        rows.push_back({1, 0, -1, 0});
        Components(rows, 2, 8580);
        // Shader 65 holds its last two vectors the other way round.
        Components(rows, 3, shader == 59 ? 8583 : 8586);
        // For shader 65 position 3 thus gets labels 8586 to 8588 and position 4 gets 8583 to 8585.
        Components(rows, 4, shader == 59 ? 8586 : 8583);
        break;
    case 71:
        rows.push_back({0, 0, -1, 0});
        rows.push_back({1, 0, -1, 0});
        break;
    default:
        // These rows are below count by construction and have no link, so they skip the filter.
        for (unsigned i = 0; i < count; ++i)
            rows.push_back({static_cast<int>(i), 0, -1, 0});
        return rows;
    }
    // Rows past the shader's own arguments are left out.
    std::vector<LtTexSpRow> held;
    // The casts to int matter: compared as unsigned, a link of -1 would become a huge number and
    // drop every unlinked row.
    for (const LtTexSpRow &row : rows)
        if (row.position < static_cast<int>(count) && row.linked < static_cast<int>(count))
            held.push_back(row);
    return held;
}

LcTexSpShdrArgEditor::LcTexSpShdrArgEditor(QWidget *parent) : LcCWnd(parent)
{
    setObjectName(QStringLiteral("shader arg editor"));
    setFocusPolicy(Qt::StrongFocus);
}

LcTexSpShdrArgEditor::~LcTexSpShdrArgEditor()
{
    // Sends the parent no messages while this window is being destroyed. Deleting a thumb also
    // takes it out of Qt's child list, so the base destructor won't delete it again.
    Clear(false);
}

// With notify set, the parent hears one message before the thumbs are deleted and another
// afterwards. Control ids and the running height start over, so that the next rows are numbered
// and placed from the top.
void LcTexSpShdrArgEditor::Clear(bool notify)
{
    if (notify && parentWidget())
        LfSendGenMsgToParent(this, kEntityChangedMsg, nullptr,
                             reinterpret_cast<void *>(uintptr_t{0x20000000}), nullptr, 0);
    for (LcShdrThumbEdit *thumb : m_thumbs)
        delete thumb;
    m_thumbs.clear();
    if (notify && parentWidget())
        LfSendGenMsgToParent(this, kEntityChangedMsg, nullptr,
                             reinterpret_cast<void *>(uintptr_t{0x40000000}), nullptr, 0);
    m_nextId = kFirstControlId;
    LcApplication *app = LfApp();
    m_height = app ? app->GetMetrics(1) : 0;
}

void LcTexSpShdrArgEditor::SetSize()
{
    LcApplication *app = LfApp();
    const int margin = app ? app->GetMetrics(1) : 0;
    if (LcWidget *widget = app ? app->WidgetFromWinObject(this) : nullptr) {
        widget->SetScrollWindowSize(width(), m_height + margin);
        widget->SetScrollWindowStep(m_rowHeight + m_gap);
    }
    setMinimumHeight(m_height + margin);
}

unsigned LcTexSpShdrArgEditor::Rebuild()
{
    // Clearing comes before the entity check, so a null or unsuitable entity leaves an empty
    // column and not the rows of the previous one.
    Clear(true);
    const QFont font = m_font ? *static_cast<const QFont *>(m_font) : this->font();
    // The result is truncated: a font height of 15 gives a row height of 22.
    m_rowHeight = static_cast<int>(QFontMetrics(font).height() * 1.5);
    if (!m_space || LiEntityGetType(m_space, nullptr) != kTextureSpaceType) {
        SetSize();
        return 0x40000002;
    }
    if (m_showArgs) {
        LtData number{}, list{};
        // A failed read, a list of another type or a null array counts as no arguments; the call
        // still returns 0.
        if ((LiEntityGetVariable(m_space, kShaderNumber, &number) & 2) ||
            (LfShaderArgGet(m_space, 0, kArgList, list) & 2) || list.type != 38 || !list.value.arr.elements) {
            m_height = 0;
        } else {
            std::vector<uint16_t> arguments;
            try {
                const auto *n = static_cast<const uint16_t *>(list.value.arr.elements);
                arguments.assign(n, n + list.value.arr.count);
            } catch (const std::bad_alloc &) {
                // An empty list makes LfTexSpRows return no rows, so running out of memory here
                // ends in an empty column.
                arguments.clear();
            }
            const int live = LfArgLiveUpdate();
            for (const LtTexSpRow &row :
                 LfTexSpRows(number.value.n32, static_cast<unsigned>(arguments.size()))) {
                // Both indexes are in range because LfTexSpRows was given this vector's size. A
                // row without a link passes 0 as its linked argument.
                const uint16_t argument = arguments[static_cast<size_t>(row.position)];
                const uint16_t linked = row.linked >= 0 ? arguments[static_cast<size_t>(row.linked)] : 0;
                LcShdrThumbEdit *thumb = nullptr;
                try {
                    thumb = new LcShdrThumbEdit(live, this);
                } catch (const std::bad_alloc &) {
                    continue;
                }
                LfArgNameChild(thumb, &m_nextId);
                if (m_font)
                    thumb->setFont(*static_cast<const QFont *>(m_font));
                thumb->HideValueBox(m_hideBoxes);
                const LtArgRange range = LfArgRange(m_space, argument);
                thumb->SetMinMax(range.low, range.high);
                thumb->show();
                std::string label;
                if (row.label)
                    LfGetNotifyResourceString(row.label, label);
                // m_height is the offset of this row. Starting at 4 with row height 30 and gap 2,
                // the rows get 4, 36 and 68.
                if (!thumb->Initialise(&m_nextId, m_space, argument, m_rowHeight, 0, m_height, m_font,
                                       row.label ? label.c_str() : nullptr, linked, row.flags)) {
                    // The thumb isn't in m_thumbs yet, so Clear would not find it. As m_height has
                    // not grown either, a skipped row leaves no hole.
                    delete thumb;
                    continue;
                }
                m_thumbs.push_back(thumb);
                m_height += m_rowHeight + m_gap;
                SetSize();
            }
        }
    }
    SetSize();
    // Runs after the loop so that it reaches every thumb just made.
    if (!m_editable)
        for (QObject *child : children())
            if (auto *w = qobject_cast<QWidget *>(child))
                w->setEnabled(false);
    return 0;
}

unsigned LcTexSpShdrArgEditor::LFM_SetActive(int active, int b)
{
    const unsigned result = LcCWnd::LFM_SetActive(active, b);
    // Only the first activation builds the column; later ones keep the existing thumbs.
    if (!m_activated) {
        m_activated = true;
        Rebuild();
    }
    return result;
}

unsigned LcTexSpShdrArgEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // The entity is kept even when flag is 0, in which case the old rows stay until the next
    // Rebuild. The pointer is borrowed and never deleted here.
    m_space = entity;
    if (flag)
        return Rebuild();
    return 0;
}

// A bit present in both masks ends up set, because only add decides the value. The rebuild waits
// until the base has handled the style and happens once, even when both the box and the argument
// bits are named.
unsigned LcTexSpShdrArgEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    bool rebuild = false;
    if ((add | remove) & kAddOnDropBit)
        m_addOnDrop = (add & kAddOnDropBit) != 0;
    if ((add | remove) & kHideBoxesBit) {
        m_hideBoxes = (add & kHideBoxesBit) != 0;
        rebuild = true;
    }
    if ((add | remove) & kShowArgsBit) {
        m_showArgs = (add & kShowArgsBit) != 0;
        rebuild = true;
    }
    const unsigned result = LcCWnd::LFM_ModifyStyle(remove, add);
    if (rebuild)
        Rebuild();
    return result;
}

unsigned LcTexSpShdrArgEditor::LFM_ModifyControl(unsigned id, void *value, int children)
{
    // The value is a plain number carried in the pointer, not an address to read.
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    switch (id) {
    case kModeControl:
        m_mode = word;
        Rebuild();
        return 0;
    case kEditableControl:
        // Only stores the flag; Rebuild applies it when it next makes the rows.
        m_editable = word != 0;
        return 0;
    case kGapControl:
        m_gap = static_cast<int>(word);
        Rebuild();
        return 0;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcTexSpShdrArgEditor::LFM_SetFont(void *font)
{
    const unsigned result = LcCWnd::LFM_SetFont(font);
    // Kept as a pointer, not a copy, and read again by each Rebuild, so the QFont must stay alive
    // until another font is set.
    m_font = font;
    LfArgEditorFontToChildren(this, font);
    return result;
}

unsigned LcTexSpShdrArgEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // Two cases refresh: no entity with flags exactly 128, or this window's own texture space with
    // bit 0x20 among the flags. The rows themselves stay as they are.
    if ((!entity && flags == 128) || (entity && entity == m_space && (flags & 0x20)))
        for (LcShdrThumbEdit *thumb : m_thumbs)
            thumb->Refresh();
    return 0;
}

unsigned LcTexSpShdrArgEditor::LFM_UpdateMessage(unsigned message, long wParam)
{
    if (parentWidget())
        LfSendGenMsgToParent(this, 0xC003C, reinterpret_cast<void *>(static_cast<uintptr_t>(message)),
                             reinterpret_cast<void *>(static_cast<uintptr_t>(wParam)), nullptr, 0);
    return 0;
}

unsigned LcTexSpShdrArgEditor::LFM_GenUserMsg(unsigned id, void *param0, void *, void *)
{
    if (id != kArgumentChanged)
        return 0x40000002;
    if (parentWidget()) {
        // The parent first learns that the texture space changed, with the same 0x20 bit that
        // LFM_EntityChanged tests, and then gets the preview message with the sender's param0.
        LfSendGenMsgToParent(this, kEntityChangedMsg, m_space, reinterpret_cast<void *>(uintptr_t{0x20}),
                             nullptr, 0);
        LfSendGenMsgToParent(this, kPreviewMsg, param0, nullptr, nullptr, 0);
    }
    return 0;
}

// Moves the focus among the enabled, visible value boxes only, and leaves the step to the base
// when there are none.
bool LcTexSpShdrArgEditor::focusNextPrevChild(bool next)
{
    std::vector<QWidget *> boxes;
    for (LcShdrThumbEdit *thumb : m_thumbs)
        if (LcEdit *box = thumb->GetValueBox(); box && box->isEnabled() && box->isVisible())
            boxes.push_back(box);
    if (boxes.empty())
        return LcCWnd::focusNextPrevChild(next);
    QWidget *focused = focusWidget();
    int at = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] == focused)
            at = static_cast<int>(i);
    const int n = static_cast<int>(boxes.size());
    // Adding n before the second remainder keeps a backward step from going negative. With three
    // boxes, forward from 2 gives 0 and backward from 0 gives 2. If no box has the focus, it
    // enters at the first or the last.
    const int to = at < 0 ? (next ? 0 : n - 1) : ((at + (next ? 1 : -1)) % n + n) % n;
    boxes[static_cast<size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(boxes[static_cast<size_t>(to)]))
        line->selectAll();
    // True tells Qt the step is done, so Tab does not leave the column.
    return true;
}

void LcTexSpShdrArgEditor::resizeEvent(QResizeEvent *event)
{
    LcCWnd::resizeEvent(event);
    LfSendGenMsgToChildren(this, 0x40025, nullptr, nullptr, nullptr, 0);
}

long LcTexSpShdrArgEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned, unsigned,
                                           unsigned)
{
    return LfCreateArgEditorWindow<LcTexSpShdrArgEditor>(widget, parent, false);
}
