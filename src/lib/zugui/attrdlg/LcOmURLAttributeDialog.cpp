/*
 * Lets the user edit a list of hyperlinks in a grid, with buttons to add, edit, open, delete and
 * reorder rows and with dragging as a second way to reorder. OnInitDialog copies m_links into grid
 * rows, the commands work on those rows, and OnOK moves the rows' links back into m_links, so the
 * list stays as it was if the dialog is cancelled. OnOK also enters categories that the state does
 * not yet know into its global properties. After a change of rows or selection, OnItemChanged
 * brings the buttons up to date.
 */
#include "attrdlg/LcOmURLAttributeDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "attrdlg/LcOmAttrDlgText.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "name/LcOaName.h"
#include "options/LcOpGlobalProps.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "text/LcOmImageList.h"
#include "text/LcOmUtils.h"
#include "tool/LcOmWin32HyperlinkTool.h"

using namespace LcOmDlgItemEnum;
using lcomattrdlg::ResourceText;

namespace
{

constexpr int kWidth = 480;
constexpr int kHeight = 260;
constexpr int kButtonWidth = 96;

// The order here is the order of the buttons from top to bottom. Each id serves three times: as
// the resource string, as the control id and as the command passed to OnCommand.
const struct
{
    unsigned id;
    const char *text;
} kButtons[] = {
    {LcOmURLAttributeDialog::eCMD_NEW, "&New..."},      {LcOmURLAttributeDialog::eCMD_EDIT, "&Edit..."},
    {LcOmURLAttributeDialog::eCMD_OPEN, "&Open"},       {LcOmURLAttributeDialog::eCMD_DELETE, "&Delete"},
    {LcOmURLAttributeDialog::eCMD_TOP, "Move to &Top"}, {LcOmURLAttributeDialog::eCMD_UP, "Move &Up"},
    {LcOmURLAttributeDialog::eCMD_DOWN, "Move Do&wn"},
};

} // namespace

// The grid and the cell editor are members that also have this dialog as parent. Members are
// destroyed before the base class deletes its children, and they leave the parent's child list as
// they go, so they are not deleted twice.
LcOmURLAttributeDialog::LcOmURLAttributeDialog(LcOpState *state, QWidget *parent)
    : LcOmResizableDialog("URL", eTEMPLATE, parent), m_state(state), m_grid(this), m_cell_edit(this)
{
    setObjectName(QStringLiteral("LcOmURLAttributeDialog"));
    Build();
}

// The filter comes off first, so that events sent while the grid is torn down no longer reach this
// half-destroyed object. The column widths are saved here because the grid still exists in the
// destructor's body.
LcOmURLAttributeDialog::~LcOmURLAttributeDialog()
{
    m_grid.viewport()->removeEventFilter(this);
    m_grid.CacheColumnWidths();
    m_grid.SaveColumns();
}

void LcOmURLAttributeDialog::Build()
{
    setWindowTitle(QStringLiteral("Hyperlinks"));
    resize(kWidth, kHeight);
    const int gridWidth = kWidth - kButtonWidth - 24;
    LcOmUtils::SetDlgCtrlID(&m_grid, eIDC_GRID);
    m_grid.setGeometry(8, 8, gridWidth, kHeight - 48);
    LcOmUtils::SetDlgCtrlID(&m_cell_edit, eIDC_CELL_EDIT);
    int y = 8;
    for (const auto &button : kButtons) {
        // Keeps what follows the last line break of the resource text, or the whole text if it has
        // none: a string "Add a link\nNew" would give the label "New".
        auto *push = new QPushButton(ResourceText(button.id, button.text).section(u'\n', -1), this);
        LcOmUtils::SetDlgCtrlID(push, int(button.id));
        push->setGeometry(kWidth - kButtonWidth - 8, y, kButtonWidth, 24);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them. Turning it off here and for OK and Cancel keeps Enter from triggering
        // a button by default.
        push->setAutoDefault(false);
        const unsigned id = button.id;
        connect(push, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        y += 28;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    LcOmUtils::SetDlgCtrlID(ok, eIDC_OK);
    ok->setGeometry(8, kHeight - 32, 80, 24);
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    LcOmUtils::SetDlgCtrlID(cancel, eIDC_CANCEL);
    cancel->setGeometry(96, kHeight - 32, 80, 24);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Mouse events of an item view arrive at its viewport and not at the view itself, so the drag
    // handling in eventFilter has to watch the viewport.
    m_grid.viewport()->installEventFilter(this);
    connect(m_grid.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Selection changes that the grid causes during its own update are skipped; the rows may
        // be half changed at that point.
        if (!LcOmHyperlinkListCtrl::IsUpdating())
            OnItemChanged();
    });
    connect(m_grid.horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // sectionResized fires repeatedly while a header is dragged. Resizes with a mouse button
        // down are skipped, so OnHeaderEndTrack does not run for each step.
        if (!QApplication::mouseButtons())
            m_grid.OnHeaderEndTrack();
    });
}

// Null if the id has no control or the control is not a push button; OnItemChanged checks for
// that.
QPushButton *LcOmURLAttributeDialog::GetButton(unsigned id) const
{
    return qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(this, int(id)));
}

// Expects m_links to be filled beforehand, since the rows are made here once. The columns are
// loaded and the grid and cell editor linked to each other before the first row goes in.
int LcOmURLAttributeDialog::OnInitDialog()
{
    AddControl(eIDC_GRID, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    for (const auto &button : kButtons)
        AddControl(int(button.id), eRT_NONE, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    for (int id : {int(eIDC_OK), int(eIDC_CANCEL)})
        AddControl(id, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    const int result = LcOmResizableDialog::OnInitDialog();

    m_grid.ReserveColumns(LcOmHyperlinkListCtrl::eNUM_COLUMNS);
    m_grid.LoadColumn(kColumnSection, "Name", kNameHeading);
    m_grid.LoadColumn(kColumnSection, "URL", kURLHeading);
    m_grid.LoadColumn(kColumnSection, "Category", kCategoryHeading);
    m_grid.LoadColumn(kColumnSection, "Attach Point", kAttachHeading);
    m_grid.m_dialog = this;
    m_grid.m_cell_edit = &m_cell_edit;
    m_grid.m_state = m_state;
    m_cell_edit.m_grid = &m_grid;
    for (int i = 0; i < m_links.Size(); ++i)
        m_grid.AppendRow(new LcOaURLDef(*m_links.Get(i)));
    OnItemChanged();
    return result;
}

// Moves the rows into m_links, then records new categories in the state. The links are in place
// before the first early return, so a missing state or a failed lock loses the category entries
// but not the links.
void LcOmURLAttributeDialog::OnOK()
{
    // Must come before the rows are collected, so that a cell still being edited is finished
    // first.
    m_cell_edit.EndEdit();
    // This hides the dialog and sets the result, but exec() returns only after this handler has
    // ended, with m_links filled. A slot connected to accepted() runs inside this call and still
    // sees the old list.
    QDialog::accept();
    m_links.Clear();
    for (int row = 0; row < m_grid.GetItemCount(); ++row)
        if (LcOaURLDef *link = m_grid.TakeLink(row))
            m_links.Append(link);
    const LcOpGlobalProps *props = m_state ? m_state->GetGlobalProps() : nullptr;
    if (!props)
        return;
    // Holds borrowed pointers to names that belong to the links, so m_links must not change until
    // the entries are made below.
    std::vector<LcOaName *> fresh;
    for (int i = 0; i < m_links.Size(); ++i) {
        LcOaName *category = m_links.Get(i)->GetCategory();
        if (!category || props->m_hyperlinks.m_categories.FindProp(category))
            continue;
        // Names are compared by value and not by pointer: two links sharing one new category lead
        // to a single entry.
        bool seen = false;
        for (const LcOaName *name : fresh)
            seen = seen || *name == *category;
        if (!seen)
            fresh.push_back(category);
    }
    if (fresh.empty())
        return;
    // Taken only when there is something to enter, so an OK without new categories never locks the
    // global properties.
    LcOpAutoLock lock(m_state, LcOpPluginEnum::ePART_GLOBAL_PROPS);
    if (!lock.IsLocked())
        return;
    // The state's global properties are written under its lock on them.
    auto *editable = const_cast<LcOpGlobalProps *>(m_state->GetGlobalProps());
    for (LcOaName *name : fresh)
        editable->m_hyperlinks.m_categories.EnterProp(name, new LcOpHyperlinkCategoryProp());
}

// OnNew and OnEdit both run their dialog through here; whatever exec() returns other than Accepted
// becomes 0 and drops the changes.
int LcOmURLAttributeDialog::RunLinkDialog(LcOmEditLinkDialog *dialog)
{
    return dialog->exec() == QDialog::Accepted ? 1 : 0;
}

void LcOmURLAttributeDialog::OnCommand(unsigned id)
{
    switch (id) {
    case eCMD_NEW:
        OnNew();
        break;
    case eCMD_EDIT:
        OnEdit();
        break;
    case eCMD_OPEN:
        OnOpen();
        break;
    case eCMD_DELETE:
        OnDelete();
        break;
    case eCMD_TOP:
    case eCMD_UP:
    case eCMD_DOWN:
        OnMove(id);
        break;
    default:
        break;
    }
}

void LcOmURLAttributeDialog::OnNew()
{
    m_cell_edit.EndEdit();
    LcOmEditLinkDialog dialog(this);
    dialog.m_edit_mode = 0;
    dialog.m_state = m_state;
    dialog.m_path = m_path;
    if (RunLinkDialog(&dialog)) {
        // The dialog keeps the name and URL as separate strings, so they are set on the copy after
        // the rest of the link has been taken from m_link.
        auto *link = new LcOaURLDef(dialog.m_link);
        LcUWideStringBuffer name, url;
        lcomattrdlg::ToWide(dialog.m_name, &name);
        lcomattrdlg::ToWide(dialog.m_url, &url);
        link->SetName(name.GetString());
        link->SetURL(url.GetString());
        const int row = m_grid.AppendRow(link);
        m_grid.SelectCell(row, 0);
    }
    OnItemChanged();
}

// Lets the user change a copy of the current link and swaps a new link into the row on success.
// Clearing both name and URL counts as deleting the row.
void LcOmURLAttributeDialog::OnEdit()
{
    // Ends the cell edit before the row is looked up, so the texts passed to the dialog are those
    // left after that edit.
    m_cell_edit.EndEdit();
    const int row = m_grid.GetCurrentRow();
    LcOaURLDef *current = m_grid.GetLink(row);
    if (!current)
        return;
    LcOmEditLinkDialog dialog(this);
    dialog.m_edit_mode = 1;
    dialog.m_state = m_state;
    dialog.m_path = m_path;
    dialog.m_name = m_grid.GetItemText(row, LcOmHyperlinkListCtrl::eCOL_NAME);
    dialog.m_url = m_grid.GetItemText(row, LcOmHyperlinkListCtrl::eCOL_URL);
    dialog.m_link = *current;
    if (!RunLinkDialog(&dialog))
        return;
    // The row may have gone while the dialog ran (a pick's events).
    if (m_grid.GetLink(row) != current)
        return;
    if (dialog.m_name.isEmpty() && dialog.m_url.isEmpty()) {
        OnDelete();
        return;
    }
    auto *link = new LcOaURLDef(dialog.m_link);
    LcUWideStringBuffer name, url;
    lcomattrdlg::ToWide(dialog.m_name, &name);
    lcomattrdlg::ToWide(dialog.m_url, &url);
    link->SetName(name.GetString());
    link->SetURL(url.GetString());
    // TakeLink detaches the old link and it is deleted here; the row stays and receives the new
    // pointer as its item data. SetRowFromLink then refreshes the cells, which would otherwise
    // still show the old texts.
    delete m_grid.TakeLink(row);
    m_grid.SetItemData(row, reinterpret_cast<std::uintptr_t>(link));
    m_grid.SetRowFromLink(row);
    m_grid.SelectCell(row, 0);
    OnItemChanged();
}

void LcOmURLAttributeDialog::OnOpen()
{
    const int row = m_grid.GetCurrentRow();
    if (row < 0 || row >= m_grid.GetItemCount())
        return;
    const QString url = m_grid.GetItemText(row, LcOmHyperlinkListCtrl::eCOL_URL);
    LcUWideStringBuffer wide;
    lcomattrdlg::ToWide(url, &wide);
    LcOmWin32HyperlinkTool::Shell_Execute(wide.GetString(), m_state, m_path);
}

void LcOmURLAttributeDialog::OnDelete()
{
    m_cell_edit.EndEdit();
    const int row = m_grid.GetCurrentRow();
    if (row < 0 || row >= m_grid.GetItemCount())
        return;
    m_grid.DeleteRow(row);
    const int count = m_grid.GetItemCount();
    // The row that moves up into the gap is selected, or the new last row if the end was deleted.
    // Of four rows, deleting row 1 selects row 1 again, and deleting row 3 selects row 2.
    if (count > 0)
        m_grid.SelectCell(row < count ? row : count - 1, 0);
    OnItemChanged();
}

void LcOmURLAttributeDialog::OnMove(unsigned id)
{
    m_cell_edit.EndEdit();
    const int row = m_grid.GetCurrentRow();
    const int count = m_grid.GetItemCount();
    if (row < 0 || row >= count)
        return;
    int target = row;
    if (id == eCMD_TOP)
        target = 0;
    else if (id == eCMD_UP)
        target = row - 1;
    else if (id == eCMD_DOWN)
        target = row + 1;
    // Moving up from row 0 gives -1 and moving down from the last row gives count; both leave the
    // list as it is.
    if (target < 0 || target >= count)
        return;
    m_grid.MoveRow(row, target);
    m_grid.SelectCell(target, 0);
    OnItemChanged();
}

void LcOmURLAttributeDialog::OnItemChanged()
{
    if (LcOmHyperlinkListCtrl::IsUpdating())
        return;
    // Comes before the row and count are read, since removing rows can change both.
    m_grid.DeleteEmptyRows();
    const int row = m_grid.GetSelectedItem();
    const int count = m_grid.GetItemCount();
    const bool any = row >= 0;
    for (unsigned id : {eCMD_EDIT, eCMD_OPEN, eCMD_DELETE})
        if (QPushButton *button = GetButton(id))
            button->setEnabled(any);
    // With a single row, row and count - 1 are both 0, so Top, Up and Down are all disabled while
    // Edit, Open and Delete stay enabled.
    if (QPushButton *button = GetButton(eCMD_DOWN))
        button->setEnabled(any && row != count - 1);
    for (unsigned id : {eCMD_TOP, eCMD_UP})
        if (QPushButton *button = GetButton(id))
            button->setEnabled(any && row != 0);
    if (any)
        m_grid.SelectCell(row, 0);
}

// Turns mouse events on the grid's viewport into row dragging. A press records a possible source
// row, a long enough move starts the drag, and the release passes the drop to EndDrag. The press
// goes on to the grid so that it still selects; moves and the left release during a drag are
// consumed.
bool LcOmURLAttributeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid.viewport())
        return LcOmResizableDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_press_point = mouse->position().toPoint();
            m_press_row = m_grid.HitTest(m_press_point);
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        // A drag starts only from a real row and past the platform's drag distance, so a slightly
        // shaky click stays a click. With a distance of 10, a move by 6 and 5 adds up to 11 and
        // starts it.
        if (!m_dragging && (mouse->buttons() & Qt::LeftButton) && m_press_row >= 0 &&
            (point - m_press_point).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = 1;
            m_drag_source = m_press_row;
            // Made at the first drag and reused afterwards; as a child of the dialog it is deleted
            // with it. It lets mouse events through because it travels under the cursor.
            if (!m_drag_image) {
                m_drag_image = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
                m_drag_image->setAttribute(Qt::WA_TransparentForMouseEvents);
                if (const LcOmImageList *icons = m_grid.GetImageList())
                    m_drag_image->setPixmap(QPixmap::fromImage(icons->GetIcon(0)));
                m_drag_image->resize(LcOmHyperlinkListCtrl::kIconSize, LcOmHyperlinkListCtrl::kIconSize);
            }
            m_drag_image->show();
        }
        if (m_dragging) {
            if (m_drag_image)
                m_drag_image->move(mouse->globalPosition().toPoint() - QPoint(kDragHotSpot, kDragHotSpot));
            // Scrolls one step per mouse move. Qt keeps sending moves to the viewport while the
            // button is held, so y can be negative or beyond its height.
            if (point.x() <= kDragScrollMargin)
                m_grid.horizontalScrollBar()->setValue(m_grid.horizontalScrollBar()->value() - 1);
            if (point.y() < 0)
                m_grid.verticalScrollBar()->setValue(m_grid.verticalScrollBar()->value() - 1);
            else if (point.y() > m_grid.viewport()->height())
                m_grid.verticalScrollBar()->setValue(m_grid.verticalScrollBar()->value() + 1);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_dragging) {
            EndDrag(mouse->position().toPoint(), 1);
            return true;
        }
        // Forgets the row pressed, so that a later move cannot start a drag from it.
        m_press_row = -1;
        break;
    }
    default:
        break;
    }
    return LcOmResizableDialog::eventFilter(watched, event);
}

// The drag state is cleared before the drop is examined, so the early returns end the drag too. A
// drop outside the viewport, on no row or on the source row moves nothing.
void LcOmURLAttributeDialog::EndDrag(const QPoint &viewportPoint, int drop)
{
    m_dragging = 0;
    m_press_row = -1;
    if (m_drag_image)
        m_drag_image->hide();
    if (!drop || !m_grid.viewport()->rect().contains(viewportPoint))
        return;
    const int target = m_grid.HitTest(viewportPoint);
    if (target < 0 || target == m_drag_source)
        return;
    m_grid.MoveRow(m_drag_source, target);
    m_grid.SelectCell(target, 0);
    OnItemChanged();
}
