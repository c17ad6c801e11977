// The buttons control: push buttons laid out by the layout bits.
#include "CWidgets/LcButtons.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Misc/LcGenButton.h"
#include "Misc/LcGenStatic.h"
#include "Widgets/LcButtonConfig.h"

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>

#include <algorithm>
#include <new>

namespace
{
// A bitmap of a button description is a pixmap.
const QPixmap *PixmapOf(void *bitmap)
{
    return static_cast<const QPixmap *>(bitmap);
}

bool ShowsBitmap(const LcGenButton *button)
{
    return !button->icon().isNull();
}
} // namespace

LcButtons::LcButton::~LcButton()
{
    // Deleting a null pointer does nothing, so a record whose button or label could not be made is
    // destroyed the same way.
    delete button;
    delete label;
}

LcButtons::LcButtons(unsigned long long, QWidget *parent) : LcCWnd(parent) {}

LcButtons::~LcButtons()
{
    // The records go first, before the QWidget base deletes the children it still has. A child
    // deleted here leaves its parent's list, so Qt does not delete it a second time.
    for (LcButton *b : m_buttons)
        delete b;
}

LcGenButton *LcButtons::ButtonAt(int index) const
{
    // The result is also null for an index in range when that record's button could not be made,
    // so callers have to test it either way.
    return index >= 0 && index < Count() ? m_buttons[static_cast<size_t>(index)]->button : nullptr;
}

LcGenStatic *LcButtons::LabelAt(int index) const
{
    return index >= 0 && index < Count() ? m_buttons[static_cast<size_t>(index)]->label : nullptr;
}

unsigned LcButtons::AddButton(LcButtonConfig *config)
{
    if (!config)
        return 0;
    auto *record = new (std::nothrow) LcButton;
    if (!record)
        return LcFw::kNoMemory;
    // The record joins the list before its windows exist. One without a button therefore keeps its
    // place, still counts in Count() and leaves its cell blank in the layout.
    m_buttons.push_back(record);
    unsigned result = 0;
    const unsigned style = config->GetStyle();
    record->button = new (std::nothrow) LcGenButton(style, this);
    if (record->button) {
        LcGenButton *b = record->button;
        b->setText(QString::fromUtf8(config->GetLabel() ? config->GetLabel() : ""));
        // The button is a tool of the control's tips, which its mouse
        // messages are relayed to.
        if (config->GetToolTip())
            ToolTipAddTool(b, config->GetToolTip());
        if (style & LcGenButton::kTwoState) {
            // A two-state button stays down once pressed, one of a group.
            b->setCheckable(true);
            b->setAutoExclusive(true);
            // Qt ignores setChecked on a button that is not checkable, so this has to follow
            // setCheckable.
            b->setChecked((style & LcGenButton::kChecked) != 0);
        }
        if (LcApplication *app = LfApp(); app && app->GetFont())
            b->setFont(*static_cast<QFont *>(app->GetFont()));
        if (const QPixmap *pixmap = PixmapOf(config->GetBitmap()); pixmap && !pixmap->isNull()) {
            b->setIcon(QIcon(*pixmap));
            // FitButton reads the icon size back as the size of the bitmap. Without this line it
            // would get the style's default icon size instead.
            b->setIconSize(pixmap->size());
        }
        // This number is separate from the command id: it starts at 1000 and goes up with each
        // record added, even one whose button failed.
        b->setProperty("lcControlId", m_nextId);
        b->onCommand = [this](LcGenButton *window) { OnCommand(window); };
        // The hook and Qt's click signal both end in OnCommand. With this as the context object,
        // the connection ends when the control is destroyed.
        connect(b, &QPushButton::clicked, this, [this, b] { OnCommand(b); });
        b->show();
    } else {
        result |= LcFw::kFailed;
    }
    record->command = config->GetID();
    const LcRect &padding = config->GetPadding();
    record->padding[0] = padding.left;
    record->padding[1] = padding.top;
    record->padding[2] = padding.right;
    record->padding[3] = padding.bottom;
    // The label is made whether or not kLabels is set, so a later layout change can show it
    // without creating anything.
    record->label = LfCreateGenStatic(this, config->GetLabel() ? config->GetLabel() : "", nullptr, 4);
    if (!record->label)
        result |= LcFw::kFailed;
    ++m_nextId;
    // A new button can change the cells of the earlier ones. In a plain row 300 wide, going from
    // two buttons to three shrinks the cells from 150 to 100.
    UpdateControls();
    return result;
}

void LcButtons::OnCommand(LcGenButton *window)
{
    for (LcButton *b : m_buttons) {
        if (b->button != window)
            continue;
        // With two-state buttons A and B, the presses A, A, B, A send three messages; only the
        // second A is dropped. A plain button reports repeated presses too.
        const bool again = (b->button->GetButtonStyle() & LcGenButton::kTwoState) && m_lastPressed == window;
        if (!again)
            LfSendGenMsgToParent(this, kButtonMessage,
                                 reinterpret_cast<void *>(static_cast<intptr_t>(b->command)), window, nullptr,
                                 0);
        break;
    }
    // This is set after the comparison above; set earlier, it would make a first press of a
    // two-state button look like a repeat.
    m_lastPressed = window;
}

// Places one button and its label inside a cell. The button must not be null, which UpdateControls
// checks before it calls.
unsigned LcButtons::FitButton(LcButton *b, int x, int y, int w, int h)
{
    // The full cell is kept because the label spans it without the padding.
    const int cellX = x, cellY = y, cellW = w, cellH = h;
    // Padding counts only if it leaves some room. Left and right padding of 5 turn a width of 40
    // into 30, but a width of 10 is left as it is.
    if (b->padding[0] + b->padding[2] < w) {
        x += b->padding[0];
        w -= b->padding[0] + b->padding[2];
    }
    if (b->padding[1] + b->padding[3] < h) {
        y += b->padding[1];
        h -= b->padding[1] + b->padding[3];
    }
    int centreY = 0;
    if ((m_layout & kBitmapSize) && ShowsBitmap(b->button)) {
        const QSize size = b->button->iconSize();
        // A bitmap 32 wide in a width of 100 moves x by 34. One larger than the room gets no
        // offset and reaches past the right edge.
        x += std::max(0, w - size.width()) / 2;
        centreY = std::max(0, h - size.height()) / 2;
        w = size.width();
        h = size.height();
    }
    if ((m_layout & kLabels) && b->label) {
        // The label takes the line below the button, the button what is
        // left of the cell above it.
        const int line = b->label->fontMetrics().height() + 4;
        // A button of bitmap size keeps its height and the label starts right below it. Otherwise
        // the label's line is taken off: a height of 100 with a line of 20 leaves 80 for the
        // button.
        if (!((m_layout & kBitmapSize) && ShowsBitmap(b->button)))
            h = std::max(0, h - line);
        const int top = y + h;
        b->label->setGeometry(cellX, top, cellW, std::max(0, cellY + cellH - top));
        b->label->show();
        b->button->setGeometry(x, y, w, h);
    } else {
        if (b->label)
            b->label->setGeometry(0, 0, 0, 0);
        b->button->setGeometry(x, y + centreY, w, h);
    }
    return 0;
}

unsigned LcButtons::UpdateControls()
{
    // The plain row divides the width by the number of buttons, so an empty list has to leave
    // here.
    if (m_buttons.empty())
        return 0;
    const int W = width(), H = height();
    const int count = Count();
    std::vector<QPoint> places;
    int cellW = 0, cellH = 0;
    // The layout bits have an order of precedence: the cross wins over the two corners, and both
    // win over the grids. A cross or corner layout with the wrong number of buttons moves nothing.
    if (m_layout & kCross) {
        if (count != 4)
            return 0;
        cellW = std::max(0, W / 3);
        cellH = std::max(0, H / 3);
        // The order is top, right, bottom, left. A 300 by 300 window gives cells of 100 at
        // (100,0), (200,100), (100,200) and (0,100).
        places = {{cellW, 0}, {2 * cellW, cellH}, {cellW, 2 * cellH}, {0, cellH}};
    } else if (m_layout & kTwoCorners) {
        if (count != 2)
            return 0;
        cellW = m_buttonWidth;
        cellH = m_buttonHeight;
        // With the column bit the pair stands one above the other at the
        // left edge, the second on the bottom edge.
        places = {{0, 0},
                  (m_layout & kColumn) ? QPoint(0, H - m_buttonHeight) : QPoint(W - m_buttonWidth, 0)};
    } else {
        int rows = 1, columns = count;
        if (m_layout & kTwoRows) {
            rows = 2;
            // Five buttons give three columns. Four also give three, which leaves the last column
            // empty.
            columns = count / 2 + 1;
        } else if (m_layout & kTwoColumns) {
            columns = 2;
            rows = count / 2 + 1;
        } else if (m_layout & kColumn) {
            rows = count;
            columns = 1;
        }
        cellW = std::max(0, W / columns);
        cellH = std::max(0, H / rows);
        // The column bit also picks the filling order of a grid. With two rows and five buttons,
        // button 3 goes to row 1, column 1 without the bit, and to row 1, column 0 with it.
        const bool byRow = (m_layout & kColumn) != 0;
        for (int i = 0; i < count; ++i) {
            const int row = byRow ? i / columns : i % rows;
            const int column = byRow ? i % columns : i / rows;
            places.push_back({column * cellW, row * cellH});
        }
    }
    for (int i = 0; i < count; ++i) {
        LcButton *b = m_buttons[static_cast<size_t>(i)];
        if (!b->button)
            continue;
        FitButton(b, places[static_cast<size_t>(i)].x(), places[static_cast<size_t>(i)].y(), cellW, cellH);
        b->button->show();
    }
    return 0;
}

unsigned LcButtons::LFM_ModifyControl(unsigned id, void *value, int children)
{
    // The value is a plain number or a pointer to a description, depending on the id. Both
    // readings are prepared here, and a case may use only the one that fits its id.
    const auto word = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    auto *config = static_cast<LcButtonConfig *>(value);
    switch (id) {
    case kLayoutControl:
        m_layout = word;
        UpdateControls();
        return 0;
    case kAddControl:
        if (config)
            AddButton(config);
        return 0;
    case kEnableControl:
    case kDisableControl:
        for (LcButton *b : m_buttons)
            if (b->button && b->command == static_cast<int>(word))
                b->button->setEnabled(id == kEnableControl);
        return 0;
    case kSizeControl:
        // The low half is the width and the high half the height, both signed: 0x00300050 gives 80
        // by 48. Only the two-corner layout uses them.
        m_buttonWidth = static_cast<int16_t>(word & 0xFFFF);
        m_buttonHeight = static_cast<int16_t>(word >> 16);
        UpdateControls();
        return 0;
    case kBitmapControl:
        if (!config)
            return 0;
        for (LcButton *b : m_buttons)
            if (b->button && b->command == config->GetID())
                if (const QPixmap *pixmap = PixmapOf(config->GetBitmap()); pixmap && !pixmap->isNull()) {
                    b->button->setIcon(QIcon(*pixmap));
                    b->button->setIconSize(pixmap->size());
                }
        return 0;
    case kLabelControl:
        if (!config)
            return 0;
        for (LcButton *b : m_buttons)
            if (b->button && b->command == config->GetID() && config->GetLabel())
                b->button->setText(QString::fromUtf8(config->GetLabel()));
        return 0;
    case kCheckControl:
    case kUncheckControl:
        for (LcButton *b : m_buttons)
            if (b->button && b->command == static_cast<int>(word)) {
                // A button added without the two-state bit would ignore setChecked, so it is made
                // checkable first and stays so. Qt sends no clicked signal for setChecked.
                b->button->setCheckable(true);
                b->button->setChecked(id == kCheckControl);
            }
        return 0;
    default:
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
}

unsigned LcButtons::LFM_SetFont(void *font)
{
    LcMsgMap::LFM_SetFont(font);
    // The font goes straight to the present children. Buttons added later take the application's
    // font in AddButton, not this one.
    if (font)
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setFont(*static_cast<QFont *>(font));
    return 0;
}

void LcButtons::resizeEvent(QResizeEvent *event)
{
    // The base call passes the size change on to the child windows, so it must stay when this
    // override is changed.
    LcCWnd::resizeEvent(event);
    UpdateControls();
}

long LcButtons::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(11);
    auto *control = new (std::nothrow) LcButtons(0, static_cast<QWidget *>(parent));
    if (!control)
        return 0x40000006;
    control->setWindowTitle(QString::fromUtf8(title ? title : ""));
    control->show();
    widget->SetWindow(control);
    return 0;
}
