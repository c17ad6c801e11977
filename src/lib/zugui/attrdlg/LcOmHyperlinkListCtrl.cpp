/*
 * Shows link objects as rows of four texts, each row holding its link as a raw pointer in the item
 * data, and runs the keys, the right-click menu and the in-place edit on them. Links come in
 * through InsertRow, leave through TakeLink and are destroyed by DeleteRow or the destructor. The
 * current cell is kept apart from the list's selection: PlaceCellEdit can put it in any column,
 * while SelectCell returns it to the first. Commands that belong to the dialog are passed on
 * through m_dialog, which may be null.
 */
#include "attrdlg/LcOmHyperlinkListCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "attrdlg/LcOmAttrDlgText.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "attrdlg/LcOmHyperlinkCellEdit.h"
#include "attrdlg/LcOmURLAttributeDialog.h"
#include "hyperlink/LcOaURLDef.h"
#include "name/LcOaName.h"
#include "text/LcOmImageList.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

using lcomattrdlg::ResourceText;
using lcomattrdlg::ToQString;

namespace
{

// Shared by all grids in the process and read through IsUpdating; UpdateGuard is what changes it.
int g_updating = 0;

// Sets the guard for a scope and puts back what it found.
class UpdateGuard
{
public:
    // Saving the old value lets guards nest. MoveRow sets 1, the InsertRow inside it saves that 1
    // and puts 1 back, and the flag returns to 0 when MoveRow's own guard ends.
    UpdateGuard() : m_was(g_updating) { g_updating = 1; }
    ~UpdateGuard() { g_updating = m_was; }
    UpdateGuard(const UpdateGuard &) = delete;
    UpdateGuard &operator=(const UpdateGuard &) = delete;

private:
    int m_was;
};

// Cells are drawn as the platform draws them, except the grid's current
// cell while it stands outside the first column with no row selected and
// no cell edit over it: that one shows in the highlight colours.
class CurrentCellDelegate : public QStyledItemDelegate
{
public:
    explicit CurrentCellDelegate(LcOmHyperlinkListCtrl *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->IsHighlightedCell(index.row(), index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem highlighted(option);
        highlighted.state |= QStyle::State_Selected;
        // Setting a colour without naming a group writes it to every group of the copied palette,
        // so the cell shows the active highlight even when the grid lacks the focus.
        highlighted.palette.setColor(QPalette::Highlight,
                                     option.palette.color(QPalette::Active, QPalette::Highlight));
        highlighted.palette.setColor(QPalette::HighlightedText,
                                     option.palette.color(QPalette::Active, QPalette::HighlightedText));
        QStyledItemDelegate::paint(painter, highlighted, index);
    }

private:
    LcOmHyperlinkListCtrl *m_grid;
};

QString CategoryText(const LcOaURLDef *link)
{
    const LcOaName *category = link ? link->GetCategory() : nullptr;
    return category ? ToQString(category->GetUserNameA()) : QString();
}

} // namespace

LcOmHyperlinkListCtrl::LcOmHyperlinkListCtrl(QWidget *parent) : LcOmListCtrl(parent)
{
    setObjectName(QStringLiteral("LcOmHyperlinkListCtrl"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CurrentCellDelegate(this));
    // Scrolling takes the focus to the grid first (away from a cell edit).
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { setFocus(); });
    LoadIcons();
}

LcOmHyperlinkListCtrl::~LcOmHyperlinkListCtrl()
{
    // Guarded because TakeLink writes the item data of rows that are still in the list. Rows whose
    // link was already taken yield null, which delete accepts.
    UpdateGuard guard;
    for (int row = 0; row < GetItemCount(); ++row)
        delete TakeLink(row);
}

int LcOmHyperlinkListCtrl::IsHighlightedCell(int row, int column) const
{
    // SelectCell resets the column to 0, so a nonzero column comes from PlaceCellEdit: this is the
    // cell where an edit was last placed, marked once the edit is hidden.
    return m_current_column != 0 && row == m_current_row && column == m_current_column &&
           GetSelectedItems().empty() && !(m_cell_edit && m_cell_edit->isVisible());
}

int LcOmHyperlinkListCtrl::IsUpdating()
{
    return g_updating;
}

void LcOmHyperlinkListCtrl::LoadIcons()
{
    // The icon list ends up with one image in every case. A missing strip gives a fully
    // transparent square, so that index 0, which ReassignIcons puts on the first row, still
    // exists; a missing mask leaves the strip's own pixels unchanged.
    m_icons = std::make_unique<LcOmImageList>(kIconSize, kIconSize);
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string stripPath, maskPath;
    QImage icon;
    if (module && module->FindFile("bitmap", kIconStrip, "png", &stripPath)) {
        QImage strip(QString::fromUtf8(stripPath.c_str()));
        // Just the leftmost 16 by 16 square of the strip is used. ARGB32 gives it the alpha
        // channel that the mask step writes to.
        if (!strip.isNull())
            icon = strip.copy(0, 0, kIconSize, kIconSize).convertToFormat(QImage::Format_ARGB32);
        if (!icon.isNull() && module->FindFile("bitmap", kIconMask, "png", &maskPath)) {
            // White in the mask is transparent.
            const QImage mask =
                QImage(QString::fromUtf8(maskPath.c_str())).convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < kIconSize && y < mask.height(); ++y)
                for (int x = 0; x < kIconSize && x < mask.width(); ++x)
                    if (qGray(mask.pixel(x, y)) > 127)
                        icon.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    if (icon.isNull()) {
        icon = QImage(kIconSize, kIconSize, QImage::Format_ARGB32);
        icon.fill(qRgba(0, 0, 0, 0));
    }
    m_icons->Add(icon);
    SetImageList(m_icons.get());
}

int LcOmHyperlinkListCtrl::InsertRow(int index, const QString &name, const QString &url,
                                     const QString &category, const QString &count, LcOaURLDef *link)
{
    UpdateGuard guard;
    // InsertItem may settle on another index than the one asked for, so everything below uses the
    // row it returned.
    const int row = InsertItem(index, name);
    SetItemText(row, eCOL_URL, url);
    SetItemText(row, eCOL_CATEGORY, category);
    SetItemText(row, eCOL_ATTACH, count);
    SetItemData(row, reinterpret_cast<std::uintptr_t>(link));
    // An insertion at the top pushes the former first row down, and that row must lose its icon.
    ReassignIcons();
    return row;
}

int LcOmHyperlinkListCtrl::AppendRow(LcOaURLDef *link)
{
    const int row = InsertRow(GetItemCount(), ToQString(link->GetName()), ToQString(link->GetURL()),
                              CategoryText(link), QString::number(link->GetNumAttachmentPoints()), link);
    return row;
}

void LcOmHyperlinkListCtrl::SetRowFromLink(int row)
{
    // A row without a link keeps the texts it has.
    const LcOaURLDef *link = GetLink(row);
    if (!link)
        return;
    UpdateGuard guard;
    SetItemText(row, eCOL_NAME, ToQString(link->GetName()));
    SetItemText(row, eCOL_URL, ToQString(link->GetURL()));
    SetItemText(row, eCOL_CATEGORY, CategoryText(link));
    SetItemText(row, eCOL_ATTACH, QString::number(link->GetNumAttachmentPoints()));
}

LcOaURLDef *LcOmHyperlinkListCtrl::GetLink(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<LcOaURLDef *>(GetItemData(row));
}

LcOaURLDef *LcOmHyperlinkListCtrl::TakeLink(int row)
{
    LcOaURLDef *link = GetLink(row);
    if (link) {
        UpdateGuard guard;
        // Clearing the data ends the row's ownership: a later DeleteRow or the destructor then
        // finds null and cannot destroy the link a second time.
        SetItemData(row, 0);
    }
    return link;
}

void LcOmHyperlinkListCtrl::DeleteRow(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    UpdateGuard guard;
    // The link goes before the row does, and TakeLink has cleared the item data by the time it is
    // destroyed, so the row does not hold a dangling pointer while DeleteItem runs.
    delete TakeLink(row);
    DeleteItem(row);
    ReassignIcons();
}

void LcOmHyperlinkListCtrl::DeleteEmptyRows()
{
    // Runs from the bottom up, since deleting a row shifts the ones below it, which have been
    // checked already.
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (GetItemText(row, eCOL_NAME).isEmpty() && GetItemText(row, eCOL_URL).isEmpty())
            DeleteRow(row);
}

void LcOmHyperlinkListCtrl::MoveRow(int from, int to)
{
    const int count = GetItemCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    UpdateGuard guard;
    QString texts[eNUM_COLUMNS];
    for (int c = 0; c < eNUM_COLUMNS; ++c)
        texts[c] = GetItemText(from, c);
    // The link is taken out first so that it outlives the row. The index to counts rows after the
    // removal: with A, B, C, D, moving 0 to 2 leaves B, C, D and inserts at 2, giving B, C, A, D,
    // so the row ends at index 2 whichever way it moves.
    LcOaURLDef *link = TakeLink(from);
    DeleteItem(from);
    InsertRow(to, texts[eCOL_NAME], texts[eCOL_URL], texts[eCOL_CATEGORY], texts[eCOL_ATTACH], link);
}

void LcOmHyperlinkListCtrl::ReassignIcons()
{
    UpdateGuard guard;
    for (int row = 0; row < GetItemCount(); ++row)
        SetItemImage(row, row == 0 ? 0 : -1);
}

// A row or column out of range changes nothing, and callers rely on this: the arrow keys and the
// menu pass row numbers such as -1 without checking them.
void LcOmHyperlinkListCtrl::SelectCell(int row, int column)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= eNUM_COLUMNS)
        return;
    UpdateGuard guard;
    m_current_row = row;
    m_current_column = 0;
    for (int selected : GetSelectedItems())
        if (selected != row)
            SetItemSelected(selected, false);
    SetItemSelected(row, true);
    // The cell drawn by CurrentCellDelegate depends on the current row and column, which are not
    // item data, so a repaint has to be asked for.
    viewport()->update();
}

QRect LcOmHyperlinkListCtrl::CellEditRect(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= eNUM_COLUMNS)
        return QRect();
    // For a column at x = 100 and 80 wide, left becomes 104 and right 179. The first column also
    // gives up 16 pixels on each side: at x = 0 and 100 wide it runs from 20 to 83, and below a
    // width of 37 the rectangle is empty. The bottom reaches half a row height below the item,
    // leaving the box taller than its row.
    const int width = GetColumnWidth(column);
    if (width < kMinEditWidth)
        return QRect();
    const QRect item = GetItemRect(row);
    int left = columnViewportPosition(column) + 2;
    int right = left + width - 3;
    int top = item.top();
    const int bottom = item.bottom() + item.height() / 2;
    if (column == 0) {
        left += kIconSize;
        right -= kIconSize;
    }
    left += 2;
    top += 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void LcOmHyperlinkListCtrl::PlaceCellEdit(int row, int column, int show)
{
    // A row equal to the item count passes this test, but CellEditRect returns an empty rectangle
    // for it and the box is hidden below.
    if (row < 0 || row > GetItemCount() || column < 0 || column >= eNUM_COLUMNS || !m_cell_edit)
        return;
    m_current_row = row;
    m_current_column = column;
    m_cell_edit->m_grid = this;
    m_cell_edit->m_row = row;
    m_cell_edit->m_column = column;
    m_cell_edit->setText(GetItemText(row, column));
    m_cell_edit->selectAll();
    // Scrolling comes before the rectangle is computed, because it moves the cell within the
    // viewport.
    if (show && row < GetItemCount()) {
        EnsureVisible(row);
        scrollTo(model()->index(row, column));
    }
    QRect rect = CellEditRect(row, column);
    if (rect.isEmpty()) {
        m_cell_edit->hide();
        return;
    }
    // A left edge outside the viewport is brought in by scrolling by its offset: a left of -30
    // lowers the scroll value by 30. The rectangle is then stale and must be computed again.
    if (rect.left() < 0 || rect.left() > viewport()->width()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rect.left());
        rect = CellEditRect(row, column);
    }
    // paintEvent compares against this value to notice that the cell has moved.
    m_last_edit_rect = rect;
    // The edit lies over the viewport in the edit's parent's coordinates.
    QWidget *parent = m_cell_edit->parentWidget();
    // When the parent is the viewport itself, isAncestorOf is false and the zero offset is the
    // right one, since the rectangle is already in its coordinates.
    const QPoint origin =
        parent && parent->isAncestorOf(viewport()) ? viewport()->mapTo(parent, QPoint()) : QPoint();
    m_cell_edit->setGeometry(rect.translated(origin));
    if (show) {
        m_cell_edit->show();
        m_cell_edit->raise();
        m_cell_edit->setFocus();
    } else {
        m_cell_edit->hide();
    }
}

void LcOmHyperlinkListCtrl::SetCellText(int row, int column, const QString &text)
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= eNUM_COLUMNS)
        return;
    // No UpdateGuard here, unlike SetRowFromLink, so IsUpdating does not mark this change as the
    // grid's own. Text written to the category or attachment column stays in the cell and does not
    // reach the link.
    m_modified = 1;
    SetItemText(row, column, text);
    // The link follows its row's name and address.
    if (LcOaURLDef *link = GetLink(row)) {
        LcUWideStringBuffer wide;
        lcomattrdlg::ToWide(text, &wide);
        if (column == eCOL_NAME)
            link->SetName(wide.GetString());
        else if (column == eCOL_URL)
            link->SetURL(wide.GetString());
    }
}

void LcOmHyperlinkListCtrl::OnHeaderEndTrack()
{
    CacheColumnWidths();
    if (m_cell_edit)
        PlaceCellEdit(m_current_row, m_current_column, m_cell_edit->isVisible() ? 1 : 0);
}

// Every key is accepted here and none is passed to the base class, so the list's own key handling
// does not run. Up on row 0 asks for row -1 and End in an empty grid does the same; SelectCell
// ignores both.
void LcOmHyperlinkListCtrl::keyPressEvent(QKeyEvent *event)
{
    const int count = GetItemCount();
    switch (event->key()) {
    case Qt::Key_End:
        SelectCell(count - 1, 0);
        break;
    case Qt::Key_Home:
        SelectCell(0, 0);
        break;
    case Qt::Key_Up:
        SelectCell(m_current_row - 1, 0);
        break;
    case Qt::Key_Down:
        SelectCell(m_current_row + 1, 0);
        break;
    case Qt::Key_Insert:
        if (m_dialog)
            m_dialog->OnNew();
        break;
    case Qt::Key_Delete:
        DeleteRow(GetSelectedItem());
        // DeleteRow works under the guard, which makes the dialog ignore the change, so the dialog
        // is told directly.
        if (m_dialog)
            m_dialog->OnItemChanged();
        break;
    case Qt::Key_F2:
        if (m_dialog)
            m_dialog->OnEdit();
        break;
    default:
        break;
    }
    event->accept();
}

QMenu *LcOmHyperlinkListCtrl::MakeContextMenu(int row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("LcOmHyperlinkMenu"));
    // An id of 0 stands for a separator. The other ids are stored in their actions and come back
    // to OnMenuCommand.
    const struct
    {
        unsigned id;
        const char *text;
    } items[] = {
        {LcOmURLAttributeDialog::eCMD_NEW, "&New..."},
        {LcOmURLAttributeDialog::eCMD_EDIT, "&Edit..."},
        {LcOmURLAttributeDialog::eCMD_OPEN, "&Open"},
        {LcOmURLAttributeDialog::eCMD_DELETE, "&Delete"},
        {0, nullptr},
        {LcOmURLAttributeDialog::eCMD_TOP, "Move to &Top"},
        {LcOmURLAttributeDialog::eCMD_UP, "Move &Up"},
        {LcOmURLAttributeDialog::eCMD_DOWN, "Move Do&wn"},
        {0, nullptr},
        {kCmdPickAttach, "&Add Attachment Point"},
        {kCmdClearAttach, "&Clear Attachment Points"},
    };
    const int count = GetItemCount();
    const LcOaURLDef *link = GetLink(row);
    for (const auto &item : items) {
        if (!item.id) {
            menu->addSeparator();
            continue;
        }
        // Keeps what follows the last newline, or the whole text if there is none.
        QString text = ResourceText(item.id, item.text).section(u'\n', -1);
        QAction *action = menu->addAction(text);
        action->setData(item.id);
        // Without a row just the New command stays enabled. In a grid with a single row, row 0 is
        // also count - 1, so Top, Up and Down are all disabled.
        bool enabled = true;
        if (row < 0)
            enabled = item.id == LcOmURLAttributeDialog::eCMD_NEW;
        else if (row == 0 &&
                 (item.id == LcOmURLAttributeDialog::eCMD_TOP || item.id == LcOmURLAttributeDialog::eCMD_UP))
            enabled = false;
        else if (row == count - 1 && item.id == LcOmURLAttributeDialog::eCMD_DOWN)
            enabled = false;
        else if (item.id == kCmdClearAttach && (!link || link->GetNumAttachmentPoints() == 0))
            enabled = false;
        action->setEnabled(enabled);
    }
    return menu;
}

void LcOmHyperlinkListCtrl::OnMenuCommand(unsigned id, int row)
{
    switch (id) {
    case kCmdClearAttach:
        if (LcOaURLDef *link = GetLink(row)) {
            link->ClearAttachmentPoints();
            SetRowFromLink(row);
        }
        break;
    case kCmdPickAttach:
        if (LcOaURLDef *link = GetLink(row)) {
            LcLPos3f point(0.0, 0.0, 0.0);
            // The pick runs an event loop, so rows can change before it returns. The link found
            // beforehand is compared by address with what the row holds afterwards, and the point
            // is added only if they match.
            if (LcOmEditLinkDialog::PickAttachmentPoint(this, m_state, m_dialog ? m_dialog->m_path : nullptr,
                                                        &point)) {
                // The row may have gone while the pick ran.
                if (GetLink(row) == link) {
                    link->AddAttachmentPoint(point);
                    SetRowFromLink(row);
                }
            }
        }
        break;
    default:
        // The dialog's commands act on the current row: the menu's row.
        SelectCell(row, 0);
        if (m_dialog)
            m_dialog->OnCommand(id);
        break;
    }
    viewport()->update();
}

void LcOmHyperlinkListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        int column = 0;
        const int row = HitTest(event->position().toPoint(), &column);
        SelectCell(row, column);
        // The unique_ptr destroys the menu on leaving this block; being a child of the grid, it
        // would otherwise stay until the grid goes. Dismissing the menu gives a null action and
        // runs no command.
        std::unique_ptr<QMenu> menu(MakeContextMenu(row));
        QAction *chosen = menu->exec(event->globalPosition().toPoint());
        if (chosen)
            OnMenuCommand(chosen->data().toUInt(), row);
        viewport()->update();
        return;
    }
    viewport()->update();
    LcOmListCtrl::mouseReleaseEvent(event);
}

void LcOmHyperlinkListCtrl::paintEvent(QPaintEvent *event)
{
    LcOmListCtrl::paintEvent(event);
    if (m_cell_edit && m_cell_edit->isVisible()) {
        // Scrolling or resizing moves the cell without moving the box, so each paint checks the
        // position. PlaceCellEdit stores the new rectangle or hides the box, which keeps the
        // following paints from placing it again and again.
        const QRect rect = CellEditRect(m_current_row, m_current_column);
        if (rect != m_last_edit_rect)
            PlaceCellEdit(m_current_row, m_current_column, 1);
    }
}
