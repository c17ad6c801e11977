/*
 * Shows the saved selection and search sets of a state as a one-column list, and turns marks in
 * that list into the state's selection, find spec and current comments. The sets live in the
 * state's sets element. The list asks for its rows through LcOmSelectionSetListData, and edits to
 * the sets go through WriteSets. Init must come first: it builds the list and the watches that
 * bring changes back through Notify and NotifyElement. Because marks both cause and follow state
 * changes, m_quietList, m_madeCurrent, m_storingSet and m_contextItem tell the handlers which
 * changes are the bar's own.
 */
#include "sets/LcOmSelectionSetBar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>

#include "comment/LcOpCommentElement.h"
#include "doc/LcOmDoc.h"
#include "error/LcUComponent.h"
#include "lists/LcOmListCtrl.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "selection/LcOpSelectionSetList.h"
#include "sets/LcOmSelSetCommentPlugin.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "tool/LcOmCommentPlugin.h"

// The bar constructed last. The destructor resets it only when it still points at the bar being
// destroyed, so a newer bar stays registered.
LcOmSelectionSetBar *LcOmSelectionSetBar::s_bar = nullptr;

namespace
{

// Commands of the comments board that the context menu offers for a set.
constexpr unsigned kCmdCommentAdd = 43245;
// OnCommand answers 0 for both ids, so OnContextMenu hands them on to m_site.
constexpr unsigned kCmdCommentEdit = 43502;

// Expects zero-terminated UTF-16 units; null gives an empty string.
QString ToQString(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

// The result points into text's own buffer, so it holds only while that QString lives unchanged.
// Callers keep the string in a local or use the pointer within the same expression.
const unsigned short *ToWide(const QString &text)
{
    return reinterpret_cast<const unsigned short *>(text.utf16());
}

// Drawn pictures for the set icons (a box of items, a magnifier) and the
// drag images (one sheet, a stack of sheets, a no-entry mark), used when
// the resource module has no strip.
QImage DrawnImage(int kind, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the background has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(40, 40, 40));
    // Kinds 0 and 1 are the set icons. LoadImages asks for kinds 2, 3 and 4 as 2 + i, which become
    // pictures 0, 1 and 2 of the drag images.
    switch (kind) {
    case 0:
        p.setBrush(QColor(90, 140, 210));
        p.drawRect(2, 3, 11, 9);
        p.drawLine(2, 7, 13, 7);
        break;
    case 1:
        p.setBrush(QColor(230, 230, 160));
        p.drawEllipse(2, 1, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    case 2:
        p.setBrush(Qt::white);
        p.drawRect(3, 2, 9, 11);
        break;
    case 3:
        p.setBrush(Qt::white);
        p.drawRect(5, 1, 9, 10);
        p.drawRect(2, 4, 9, 10);
        break;
    default:
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawEllipse(2, 1, 11, 11);
        p.drawLine(4, 11, 12, 3);
        break;
    }
    return image;
}

// Appends the pictures of a strip (and its mask: a light mask pixel makes
// the picture's pixel transparent) of the resource module; 0 when the
// module has no such strip.
int LoadStrip(LcOmImageList *list, unsigned strip, unsigned mask)
{
    const int width = LcOmSelectionSetBar::kImageWidth;
    const int height = LcOmSelectionSetBar::kImageHeight;
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string stripPath, maskPath;
    if (!module || !module->FindFile("bitmap", strip, "png", &stripPath))
        return 0;
    // ARGB32 gives each pixel an alpha value, which the mask step below needs to make pixels
    // transparent.
    QImage pictures = QImage(QString::fromUtf8(stripPath.c_str())).convertToFormat(QImage::Format_ARGB32);
    QImage maskImage;
    if (module->FindFile("bitmap", mask, "png", &maskPath))
        maskImage = QImage(QString::fromUtf8(maskPath.c_str()));
    // A missing mask, or one of another size than the strip, is ignored and the pictures stay as
    // they were loaded.
    if (!maskImage.isNull() && maskImage.size() == pictures.size())
        for (int y = 0; y < pictures.height(); ++y)
            for (int x = 0; x < pictures.width(); ++x)
                if (qGray(maskImage.pixel(x, y)) > 127)
                    pictures.setPixel(x, y, qRgba(0, 0, 0, 0));
    int added = 0;
    // Takes whole pictures from left to right and drops a remainder. If kImageWidth were 16, a
    // strip 50 pixels wide would give pictures at 0, 16 and 32, and the last 2 pixels would be
    // left out. A strip lower than kImageHeight gives none, so the result is 0 and the caller
    // draws its own.
    for (int x = 0; x + width <= pictures.width() && pictures.height() >= height; x += width, ++added)
        list->Add(pictures.copy(x, 0, width, height));
    return added;
}

// Null while the element class is not registered, so callers have to test the result.
const LcOpSelectionSetsElement *SetsElement(LcOpState *state)
{
    return LcOpSelectionSetsElement::GetClass() ? LcOpSelectionSetsElement::Get(state) : nullptr;
}

const LcOpCommentElement *CommentElement(LcOpState *state)
{
    return LcOpCommentElement::GetClass() ? LcOpCommentElement::Get(state) : nullptr;
}

// Whether the comment element holds the bar's comments.
int OwnsComments(const LcOpCommentElement *element)
{
    if (!element)
        return 0;
    // SetComments writes kOwnerName as the element's text, and that text is the mark of ownership.
    // An element with another text belongs to someone else and is not written back to a set.
    LcUWideStringBuffer owner;
    owner.SetFromUTF8String(LcOmSelectionSetBar::kOwnerName);
    return LcUWideString::Strcmp(element->GetText().GetString(), owner.GetString()) == 0;
}

} // namespace

// The list's rows as the bar's sets: asked for each shown cell.
class LcOmSelectionSetListData : public LcOmListOwnerData
{
public:
    // Keeps no copy of the sets: each cell is read from the bar's current list when the view asks
    // for it. The bar is borrowed, not owned.
    explicit LcOmSelectionSetListData(LcOmSelectionSetBar *bar) : m_bar(bar) {}

    QString GetCellText(int row, int) override
    {
        // The view's row count changes only in RefreshList, so for a while it can ask for a row
        // the sets no longer have. Such a row gets an empty text here and no image (-1) in
        // GetRowImage.
        const LcOpSelectionSetList *sets = m_bar->GetCurrentSetList();
        if (!sets || row < 0 || row >= sets->Size())
            return QString();
        return ToQString((*sets)[row]->m_name.GetString());
    }
    int GetRowImage(int row) override
    {
        const LcOpSelectionSetList *sets = m_bar->GetCurrentSetList();
        if (!sets || row < 0 || row >= sets->Size())
            return -1;
        // Positions in m_setIcons, which LoadImages fills with the pictures for selection sets
        // before those for search sets.
        return (*sets)[row]->m_content.IsImplicit() ? 1 : 0;
    }

private:
    LcOmSelectionSetBar *m_bar;
};

LcOmSelectionSetBar::LcOmSelectionSetBar(QWidget *)
{
    s_bar = this;
}

LcOmSelectionSetBar::~LcOmSelectionSetBar()
{
    // The list is not deleted here, so it must stop calling the bar and reading m_data before
    // m_data is deleted.
    if (m_list) {
        m_list->viewport()->removeEventFilter(this);
        m_list->removeEventFilter(this);
        m_list->SetOwnerData(nullptr);
    }
    delete m_data;
    delete m_dragOverlay;
    EndWatch();
    if (s_bar == this)
        s_bar = nullptr;
}

// The element class and the plugin base are initialised before the one plugin built on them is
// made. The lookup by name keeps a second call from loading the plugin again.
void LcOmSelectionSetBar::StartParts()
{
    LcOpCommentElement::Initialise();
    LcOmCommentPlugin::Initialise();
    if (!LcOpDB::GetPluginByName(LcOmSelSetCommentPlugin::kName))
        LcOpDB::LoadPlugin(new LcOmSelSetCommentPlugin(), LcOpDB::LoadType(0));
}

// Undoes StartParts in the opposite order.
void LcOmSelectionSetBar::StopParts()
{
    LcOmCommentPlugin::Terminate();
    LcOpCommentElement::Terminate();
}

// out gets a text either way: the resource string when there is one, otherwise the fallback.
void LcOmSelectionSetBar::LoadText(unsigned id, const char *fallback, LcUWideStringBuffer *out)
{
    if (!LcOmWin32BasicString::LoadResString(id, out))
        out->SetFromUTF8String(fallback);
}

void LcOmSelectionSetBar::LoadImages()
{
    // Both lists start empty, because Init can run again and the pictures would otherwise be
    // appended to the old ones.
    m_setIcons = LcOmImageList(kImageWidth, kImageHeight);
    m_dragImages = LcOmImageList(kImageWidth, kImageHeight);
    if (!LoadStrip(&m_setIcons, kSetImages, kSetImagesMask))
        m_setIcons.Add(DrawnImage(0, kImageWidth, kImageHeight));
    if (!LoadStrip(&m_setIcons, kSearchImages, kSearchImagesMask))
        m_setIcons.Add(DrawnImage(1, kImageWidth, kImageHeight));
    // The drag code uses picture 0 for one set, 1 for several and 2 for a place that takes no
    // drop. A strip with fewer than three pictures is thrown away whole: after a strip of two, the
    // drawn pictures would start at 2 and every index would be wrong.
    if (LoadStrip(&m_dragImages, kDragImages, kDragImagesMask) < 3) {
        m_dragImages = LcOmImageList(kImageWidth, kImageHeight);
        for (int i = 0; i < 3; ++i)
            m_dragImages.Add(DrawnImage(2 + i, kImageWidth, kImageHeight));
    }
}

// Can be called again for another state. The list and its connections are made once; the watches,
// title, icons and rows are renewed on each call. Returns 0 without changing anything when state
// is null.
int LcOmSelectionSetBar::Init(LcOpState *state)
{
    if (!state)
        return 0;
    if (!m_list) {
        m_list = new LcOmListCtrl(GetClient());
        m_list->setObjectName(QString::number(kListId));
        m_data = new LcOmSelectionSetListData(this);
        m_list->SetOwnerData(m_data);
        m_list->setGeometry(GetClient()->rect());
        // One column; its width follows the names, so it is never saved.
        m_list->LoadColumn(kOwnerName, "Name Column", "");
        m_list->horizontalHeader()->hide();
        m_list->verticalHeader()->hide();
        // A press on one of several marked sets keeps the marks, so that
        // they can be dragged; the view's own drag never starts (the bar
        // takes the moves while the button is down).
        m_list->setDragEnabled(true);
        // Names are edited through EditLabel and its own line editor, not through the view's
        // editing.
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setContextMenuPolicy(Qt::NoContextMenu);
        // Mouse and context menu events go to the viewport, keys to the list itself, so the filter
        // is needed on both. eventFilter tells them apart by the watched object.
        m_list->viewport()->installEventFilter(this);
        m_list->installEventFilter(this);
        // The signal carries only the rows whose mark changed. With m_list as the context object,
        // the connection ends when the list is destroyed.
        QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, m_list,
                         [this](const QItemSelection &selected, const QItemSelection &deselected) {
                             std::vector<int> gained, lost;
                             for (const QModelIndex &i : selected.indexes())
                                 gained.push_back(i.row());
                             for (const QModelIndex &i : deselected.indexes())
                                 lost.push_back(i.row());
                             OnMarksChanged(gained, lost);
                         });
        QObject::connect(m_list, &QAbstractItemView::clicked, m_list, [this](const QModelIndex &index) {
            OnItemClicked(index.row(), unsigned(QApplication::keyboardModifiers()));
        });
        m_list->show();
        AddControl(m_list, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
                   LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR, 0);
    }
    // Ends the watch left by an earlier Init, so that the bar does not go on following the former
    // state.
    EndWatch();
    BeginWatch(state, kPartLoad | kPartScene | kPartSelection);
    // Watching these two classes is what brings their changes to NotifyElement: edited comments to
    // be stored in a set, and edited sets to be shown.
    if (const LcOpElementClass *comments = LcOpCommentElement::GetClass())
        AddWatch(comments);
    if (const LcOpElementClass *sets = LcOpSelectionSetsElement::GetClass())
        AddWatch(sets);
    LcUWideStringBuffer title;
    LoadText(kStringTitle, "Selection Sets", &title);
    setWindowTitle(ToQString(title.GetString()));
    LoadImages();
    m_list->SetImageList(&m_setIcons);
    // Only a state that is an LcOmDoc receives the icons, under the same name SetComments uses as
    // the owner of the comments.
    if (auto *document = dynamic_cast<LcOmDoc *>(state))
        document->AddCommentImageList(kOwnerName, m_setIcons);
    RefreshList();
    return 1;
}

// Gives the address of the list inside the element, not a copy; null when the state has no sets
// element. Changes go through WriteSets instead.
const LcOpSelectionSetList *LcOmSelectionSetBar::GetCurrentSetList() const
{
    const LcOpSelectionSetsElement *element = SetsElement(GetState());
    return element ? &element->Get() : nullptr;
}

void LcOmSelectionSetBar::GetViewName(int index, LcUWideStringBuffer *name) const
{
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    // An index outside the list gives a single space rather than an empty name.
    if (!sets || index < 0 || index >= sets->Size()) {
        name->SetFromUTF8String(" ");
        return;
    }
    name->SetString((*sets)[index]->m_name.GetString());
}

// Locks the sets class, passes the editable list to edit and unlocks. Returns 1 only when edit has
// run, so callers that need to know can tell a refused lock or a missing element from a finished
// change.
template <class Edit>
int LcOmSelectionSetBar::WriteSets(Edit edit)
{
    const LcOpElementClass *sets = LcOpSelectionSetsElement::GetClass();
    if (!sets || !BeginWrite(sets, 0))
        return 0;
    int done = 0;
    if (LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Edit(GetState(), GetWriteLock())) {
        edit(element->Edit());
        done = 1;
    }
    // Runs also when Edit gave no element, because each successful BeginWrite needs its EndWrite.
    EndWrite(1);
    return done;
}

void LcOmSelectionSetBar::RefreshList()
{
    if (!m_list)
        return;
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    const int rows = sets ? sets->Size() : 0;
    // The marks stay on the rows that remain, as an owner-data list keeps
    // them by row.
    std::vector<int> marked;
    // Read before SetItemCount changes the view. With rows 1 and 4 marked and three sets left,
    // only row 1 is marked again.
    for (int row : GetMarkedItems())
        if (row < rows)
            marked.push_back(row);
    // The old value is put back instead of 0, so that a refresh inside a quiet section does not
    // end that section early.
    const int old = m_quietList;
    m_quietList = 1;
    // With an unchanged count the view keeps its own marks, and redrawing is enough to show new
    // names.
    if (rows != m_list->GetItemCount()) {
        m_list->SetItemCount(rows);
        MarkItems(marked, 1);
    }
    m_list->RedrawItems(0, rows - 1);
    m_quietList = old;
    UpdateColumnWidth();
    m_list->viewport()->update();
}

void LcOmSelectionSetBar::UpdateColumnWidth()
{
    if (!m_list)
        return;
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    // Used when there are no sets. Otherwise the widest name plus 25 pixels decides, so a widest
    // name of 80 gives a column of 105.
    int width = 200;
    if (sets && sets->Size() > 0) {
        const QFontMetrics metrics(m_list->font());
        width = 0;
        for (int i = 0; i < sets->Size(); ++i)
            width = std::max(width, metrics.horizontalAdvance(ToQString((*sets)[i]->m_name.GetString())));
        width += 25;
    }
    m_list->setColumnWidth(0, width);
}

// The rows come back in ascending order. DeleteSelectionSets and MoveItem depend on it, as they
// walk the result backwards to erase.
std::vector<int> LcOmSelectionSetBar::GetMarkedItems() const
{
    std::vector<int> rows;
    if (!m_list)
        return rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the marks by rows; an empty rows clears them all. Without quiet the change reaches
// OnMarksChanged, which then also sets the state's selection and comments.
void LcOmSelectionSetBar::MarkItems(const std::vector<int> &rows, int quiet)
{
    if (!m_list)
        return;
    const int old = m_quietList;
    // Quiet is only switched on here, never off, so a call without it stays quiet inside a caller
    // that already is.
    if (quiet)
        m_quietList = 1;
    // The rows are gathered and applied in one select call, so that listeners hear of one change
    // and not of one for each row.
    QItemSelection selection;
    for (int row : rows)
        if (row >= 0 && row < m_list->GetItemCount())
            selection.select(m_list->model()->index(row, 0), m_list->model()->index(row, 0));
    m_list->selectionModel()->select(selection,
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current row without touching the marks just set.
    if (!rows.empty())
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(rows.back(), 0),
                                                  QItemSelectionModel::NoUpdate);
    m_list->viewport()->update();
    m_quietList = old;
}

void LcOmSelectionSetBar::MakeCurrent(int index, int comment)
{
    // The selection this makes is the bar's own: it must not unmark the
    // set when the state reports it.
    m_madeCurrent = 1;
    MarkItems({index}, 0);
    // Comes after MarkItems, because a changed mark runs OnMarksChanged, which picks the set's
    // last comment. This call then puts the requested one in place.
    SetComments(index, comment);
    m_madeCurrent = 0;
}

// Copies the comments of set index into the comment element and marks them as the bar's. An index
// outside the list, such as -1, deletes the element instead, whoever owns it.
void LcOmSelectionSetBar::SetComments(int index, int comment)
{
    const LcOpElementClass *comments = LcOpCommentElement::GetClass();
    if (!comments || !BeginWrite(comments, 0))
        return;
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    if (sets && index >= 0 && index < sets->Size()) {
        if (LcOpCommentElement *element = LcOpCommentElement::Edit(GetState(), GetWriteLock())) {
            const LcOpSelectionSet *set = (*sets)[index];
            LcUWideStringBuffer owner;
            owner.SetFromUTF8String(kOwnerName);
            element->SetText(owner.GetString());
            element->EditComments() = set->m_comments;
            element->SetKept(set->m_content.IsImplicit() ? 1 : 0);
            // A negative comment stands for the last one: a set with three comments gets 2, and a
            // set without comments gets -1.
            element->SetCurrentComment(comment >= 0 ? comment : set->m_comments.Size() - 1);
        }
    } else {
        LcOpCommentElement::Delete(GetState(), GetWriteLock());
    }
    // Set before the write ends, so that a NotifyElement that follows it stores the comments in
    // this set and not in the one shown before.
    m_commentSet = index;
    EndWrite(1);
}

// Makes the state's selection the union of all marked sets. When search sets are among them, it
// also sets the find spec to their combination, or clears it when they cannot be combined.
void LcOmSelectionSetBar::SetItemsToSelection()
{
    const std::vector<int> marked = GetMarkedItems();
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    LcOpState *state = GetState();
    if (marked.empty() || !sets || !state || !LcOpSelectionElement::GetClass())
        return;
    // Groups the selection and the find spec into one edit. Each early return below has to close
    // it again.
    state->BeginEdit(nullptr);
    if (!BeginWrite(LcOpSelectionElement::GetClass(), 0)) {
        state->EndEdit();
        return;
    }
    LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, GetWriteLock());
    if (!element) {
        EndWrite(0);
        state->EndEdit();
        return;
    }
    LcOpSelection *selection = element->Edit();
    selection->SelectNone();
    int combinable = 1;
    int anySearch = 0;
    LcOpFindSpec combined;
    for (int row : marked) {
        if (row >= sets->Size())
            continue;
        const LcOpSelectionSet *set = (*sets)[row];
        selection->UniteSelection(set->m_content.GetSelection(state));
        // The items of a selection set are in the union already, but no find spec can stand for
        // them, so the combined search is given up.
        if (!set->m_content.IsImplicit()) {
            combinable = 0;
            continue;
        }
        const LcOpFindSpec &spec = set->m_content.GetImplicitFindSpec();
        // The first search set supplies the spec and later ones add their condition groups while
        // they are compatible. Two compatible searches end as one spec with the groups of both.
        // Once combinable is 0 it stays 0, and the spec is cleared below.
        if (!anySearch)
            combined = spec;
        else if (combinable && combined.IsCompatibleForAdd(spec))
            combined.AddGroups(spec.GetConditions());
        else
            combinable = 0;
        anySearch = 1;
    }
    EndWrite(1);
    // Starts after the selection's write has ended. With only selection sets marked, anySearch is
    // 0 and the find spec stays as it was.
    if (anySearch && LcOpFindSpecElement::GetClass() && BeginWrite(LcOpFindSpecElement::GetClass(), 0)) {
        if (LcOpFindSpecElement *find = LcOpFindSpecElement::Edit(state, GetWriteLock())) {
            if (combinable)
                *find->Edit() = combined;
            else
                find->Edit()->Clear();
        }
        EndWrite(1);
    }
    state->EndEdit();
}

// Removes the marks and the bar's own comments. With review the state's selection is emptied too;
// Notify and MoveItem pass 0 to keep it.
void LcOmSelectionSetBar::ClearSelection(int review)
{
    if (m_list) {
        const int old = m_quietList;
        // Quiet, because OnMarksChanged calls this method when no mark is left and must not be
        // started again by the clearing.
        m_quietList = 1;
        m_list->selectionModel()->clear();
        m_list->viewport()->update();
        m_quietList = old;
    }
    if (OwnsComments(CommentElement(GetState())))
        SetComments(-1, -1);
    // While a context menu is open m_contextItem is not -1, and the state's selection is kept even
    // with review. Deleting a set from the menu therefore leaves the user's selection alone.
    if (review && m_contextItem == -1 && LcOpSelectionElement::GetClass() &&
        BeginWrite(LcOpSelectionElement::GetClass(), 0)) {
        if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(GetState(), GetWriteLock()))
            element->Edit()->SelectNone();
        EndWrite(1);
    }
}

void LcOmSelectionSetBar::OnMarksChanged(const std::vector<int> &gained, const std::vector<int> &lost)
{
    LcOpState *state = GetState();
    // Changes made by the bar itself, and those while the context menu is open, must not reach the
    // state.
    if (m_contextItem != -1 || m_quietList || !state || (gained.empty() && lost.empty()))
        return;
    state->BeginEdit(nullptr);
    if (GetMarkedItems().empty()) {
        ClearSelection(1);
        // ClearSelection deletes the comment element only when the bar owns it. This call deletes
        // it in the other case too and sets m_commentSet to -1.
        SetComments(-1, -1);
    } else if (!gained.empty()) {
        SetItemsToSelection();
        const QModelIndex current = m_list->selectionModel()->currentIndex();
        int item = gained.back();
        // Of several newly marked rows, the current one supplies the comments if it is among them,
        // otherwise the last in gained. With 2, 3 and 4 gained and 3 current it is 3; with 7
        // current it is 4.
        if (current.isValid() && std::find(gained.begin(), gained.end(), current.row()) != gained.end())
            item = current.row();
        SetComments(item, -1);
    } else {
        // Some sets stay marked, so the selection is built again from them, but no set is left as
        // the one whose comments are shown.
        SetItemsToSelection();
        SetComments(-1, -1);
    }
    state->EndEdit();
}

void LcOmSelectionSetBar::OnItemClicked(int row, unsigned modifiers)
{
    // Clicks with a modifier extend or reduce the marks, and OnMarksChanged has dealt with that.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    if (row >= 0) {
        // Needed for a click on a set that is marked already: no mark changes, so OnMarksChanged
        // does not run, yet its comments have to become current.
        SetComments(row, -1);
    } else {
        SetComments(-1, -1);
        ClearSelection(1);
    }
}

int LcOmSelectionSetBar::AddSelectionSet(int search)
{
    LcOpState *state = GetState();
    if (!state)
        return 0;
    // The set is filled completely before the sets are locked; only the choice of its name waits
    // for the editable list.
    LcOpSelectionSet set;
    if (search) {
        const LcOpFindSpecElement *find =
            LcOpFindSpecElement::GetClass() ? LcOpFindSpecElement::Get(state) : nullptr;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        set.m_content.SetImplicitFindSpec(find ? find->Get() : LcOpFindSpec());
        // The result is not used. Whatever work the search takes is done here under the wait
        // cursor, before the sets are locked for writing.
        set.m_content.GetSelection(state);
        QApplication::restoreOverrideCursor();
    } else {
        const LcOpSelectionElement *selection =
            LcOpSelectionElement::GetClass() ? LcOpSelectionElement::Get(state) : nullptr;
        set.m_content.SetExplicitSelection(selection ? selection->Get() : LcOpSelection());
    }
    LcUWideStringBuffer stem;
    if (search)
        LoadText(kStringSearchSet, "Search Set", &stem);
    else
        LoadText(kStringSelectionSet, "Selection Set", &stem);
    const int written = WriteSets([&](LcOpSelectionSetList *sets) {
        // The stem and the smallest number no set has as its exact name.
        LcUWideStringBuffer name;
        // The number follows the stem directly. With "Selection Set1" and "Selection Set3"
        // present, the new set becomes "Selection Set2". The search ends because a list of n sets
        // can block at most n numbers.
        for (int n = 1;; ++n) {
            LcUWideStringBuffer number;
            number.SetFromUTF8String(std::to_string(n).c_str());
            name.SetString(stem.GetString());
            name.Append(number.GetString());
            int taken = 0;
            for (int i = 0; i < sets->Size() && !taken; ++i)
                taken = LcUWideString::Strcmp((*sets)[i]->m_name.GetString(), name.GetString()) == 0;
            if (!taken)
                break;
        }
        set.m_name.SetString(name.GetString());
        sets->PushBackCopy(set);
    });
    if (!written)
        return 0;
    // Brings the new row into the view first, since the editor is opened on the last row.
    RefreshList();
    // The user can type the new set's name at once.
    QTimer::singleShot(0, m_list, [this] { EditLabel(m_list->GetItemCount() - 1); });
    return 1;
}

int LcOmSelectionSetBar::CanAddSearchSet() const
{
    const LcOpFindSpecElement *find =
        LcOpFindSpecElement::GetClass() ? LcOpFindSpecElement::Get(GetState()) : nullptr;
    return find && !find->Get().GetSelection().IsClear() && find->Get().GetNumConditions() > 0;
}

// Replaces the content by the state's current find spec or selection, according to the kind the
// set already has. Its name and comments stay.
void LcOmSelectionSetBar::UpdateSelectionSet(int index)
{
    LcOpState *state = GetState();
    const LcOpSelectionSetList *list = GetCurrentSetList();
    if (!state || !list || index < 0 || index >= list->Size())
        return;
    // Keeps Notify from unmarking the sets when a selection change is reported during this write.
    m_storingSet = 1;
    WriteSets([&](LcOpSelectionSetList *sets) {
        LcOpSelectionSet *set = (*sets)[index];
        if (set->m_content.IsImplicit()) {
            const LcOpFindSpecElement *find =
                LcOpFindSpecElement::GetClass() ? LcOpFindSpecElement::Get(state) : nullptr;
            set->m_content.SetImplicitFindSpec(find ? find->Get() : LcOpFindSpec());
        } else {
            const LcOpSelectionElement *selection =
                LcOpSelectionElement::GetClass() ? LcOpSelectionElement::Get(state) : nullptr;
            set->m_content.SetExplicitSelection(selection ? selection->Get() : LcOpSelection());
        }
    });
    m_storingSet = 0;
}

void LcOmSelectionSetBar::DeleteSelectionSets()
{
    const std::vector<int> marked = GetMarkedItems();
    if (marked.empty())
        return;
    WriteSets([&](LcOpSelectionSetList *sets) {
        // Goes from the highest row down, so that erasing one set does not shift the rows still to
        // be erased: with 1 and 3 marked, 3 goes first and 1 is still right.
        for (auto it = marked.rbegin(); it != marked.rend(); ++it)
            if (*it < sets->Size())
                sets->Erase(sets->Begin() + *it);
    });
    RefreshList();
    ClearSelection(1);
}

// Puts the marked sets, or copies of them, in front of row target; the item count as target means
// behind the last set.
void LcOmSelectionSetBar::MoveItem(int target, int copy)
{
    const std::vector<int> marked = GetMarkedItems();
    if (marked.empty())
        return;
    // The marks are held in the local list by now. The state's selection is kept, as moving sets
    // does not change what is selected.
    ClearSelection(0);
    int first = target;
    // Stays 0 when the write does not take place, and then no row is marked at the end.
    int count = 0;
    WriteSets([&](LcOpSelectionSetList *sets) {
        std::vector<LcOpSelectionSet *> copies;
        for (int row : marked)
            if (row < sets->Size()) {
                auto *made = new LcOpSelectionSet(*(*sets)[row]);
                if (copy) {
                    LcUWideStringBuffer unique;
                    sets->MakeUniqueName(&unique, made->m_name.GetString(), nullptr);
                    made->m_name.SetString(unique.GetString());
                    // The next copy's name is unique among these too.
                    sets->PushBackOwn(made);
                    sets->Remove(sets->Size() - 1);
                }
                copies.push_back(made);
            }
        if (!copy) {
            for (int row : marked)
                if (row < target)
                    --target;
            for (auto it = marked.rbegin(); it != marked.rend(); ++it)
                if (*it < sets->Size())
                    sets->Erase(sets->Begin() + *it);
        }
        // Limits the place to the list: with five sets, 9 becomes 5, which appends, and -1 becomes
        // 0.
        target = std::clamp(target, 0, sets->Size());
        first = target;
        // Advancing target with each insertion keeps the sets in their former order.
        for (LcOpSelectionSet *made : copies)
            sets->InsertOwn(sets->Begin() + target++, made);
        count = int(copies.size());
    });
    RefreshList();
    std::vector<int> inserted;
    for (int i = 0; i < count; ++i)
        inserted.push_back(first + i);
    // Marks the sets at their new place quietly, so the state's selection is not set from them.
    MarkItems(inserted, 1);
}

void LcOmSelectionSetBar::ShowSelectionSets()
{
    const std::vector<int> marked = GetMarkedItems();
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    LcOpState *state = GetState();
    if (marked.empty() || !sets || !state)
        return;
    LcUWideStringBuffer name;
    LoadText(kStringReveal, "Show Selection Sets", &name);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Showing all marked sets forms one edit under one name.
    state->BeginEditW(name.GetString());
    for (int row : marked)
        if (row < sets->Size())
            (*sets)[row]->MakeVisible(state);
    state->EndEdit();
    QApplication::restoreOverrideCursor();
}

void LcOmSelectionSetBar::RenameSelectionSet()
{
    if (!m_list)
        return;
    const std::vector<int> marked = GetMarkedItems();
    // With several marks it is not clear which set is meant, so nothing happens. With none the
    // list only gets the focus.
    if (marked.size() >= 2)
        return;
    m_list->setFocus();
    if (marked.size() == 1)
        EditLabel(marked.front());
}

void LcOmSelectionSetBar::EditLabel(int row)
{
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    if (!m_list || !sets || row < 0 || row >= sets->Size())
        return;
    // Drops an editor that is still open without storing its text, as there is one editor and one
    // m_labelRow.
    EndLabelEditor(0);
    // Must come before visualRect, whose result depends on how far the list is scrolled.
    m_list->EnsureVisible(row);
    m_labelRow = row;
    m_labelEditor = new QLineEdit(m_list->viewport());
    m_labelEditor->setText(ToQString((*sets)[row]->m_name.GetString()));
    QRect rect = m_list->visualRect(m_list->model()->index(row, 0));
    // Starts to the right of the icon, so that it stays visible while the name is typed; the
    // editor is at least 120 pixels wide.
    rect.setLeft(rect.left() + kImageWidth + 4);
    rect.setWidth(std::max(rect.width(), 120));
    m_labelEditor->setGeometry(rect);
    m_labelEditor->selectAll();
    m_labelEditor->installEventFilter(this);
    m_labelEditor->show();
    m_labelEditor->setFocus();
}

void LcOmSelectionSetBar::EndLabelEditor(int commit)
{
    if (!m_labelEditor)
        return;
    QLineEdit *editor = m_labelEditor;
    const int row = m_labelRow;
    // Cleared, and the filter removed, before hide and setFocus: both can make the editor lose the
    // focus, and FocusOut would start this method a second time.
    m_labelEditor = nullptr;
    m_labelRow = -1;
    editor->removeEventFilter(this);
    const QString text = editor->text();
    editor->hide();
    // Deleted later, because this runs from inside the editor's own event handling.
    editor->deleteLater();
    if (m_list)
        m_list->setFocus();
    // text is a local, so the pointer from ToWide stays valid during the call. Null stands for a
    // cancelled edit.
    EndLabelEdit(row, commit ? ToWide(text) : nullptr);
}

void LcOmSelectionSetBar::EndLabelEdit(int row, const unsigned short *text)
{
    const LcOpSelectionSetList *list = GetCurrentSetList();
    // An empty text or the unchanged name is not written, so it causes no change of the sets.
    if (text && text[0] && list && row >= 0 && row < list->Size() &&
        LcUWideString::Strcmp((*list)[row]->m_name.GetString(), text) != 0) {
        LcUWideStringBuffer name;
        name.SetString(text);
        WriteSets([&](LcOpSelectionSetList *sets) { (*sets)[row]->m_name.SetString(name.GetString()); });
        if (m_list)
            m_list->viewport()->update();
    }
    UpdateColumnWidth();
}

// Answers for two commands only; -1 says that the bar has no opinion on the id.
int LcOmSelectionSetBar::OnUpdateCommand(unsigned id) const
{
    switch (id) {
    case kCmdAddSearch:
        return CanAddSearchSet();
    case kCmdRename:
        return 1;
    default:
        return -1;
    }
}

// Returns 1 for the bar's own ids, even when nothing could be done, and 0 for others, which
// OnContextMenu then passes on.
int LcOmSelectionSetBar::OnCommand(unsigned id)
{
    switch (id) {
    case kCmdCopy:
        // The copies go in front of the row the menu was opened on: with the menu on row 2, a
        // single copy becomes row 2 and the original row 3.
        MoveItem(m_contextItem, 1);
        return 1;
    case kCmdAddSelection:
        AddSelectionSet(0);
        return 1;
    case kCmdAddSearch:
        if (CanAddSearchSet())
            AddSelectionSet(1);
        return 1;
    case kCmdUpdate:
        UpdateSelectionSet(m_contextItem);
        return 1;
    case kCmdDelete:
        DeleteSelectionSets();
        return 1;
    case kCmdShow:
        ShowSelectionSets();
        return 1;
    case kCmdRename:
        RenameSelectionSet();
        return 1;
    default:
        return 0;
    }
}

// Returns 1 to swallow the key. With no sets in the list it returns 0 and the view handles the key
// itself.
int LcOmSelectionSetBar::OnKeyDownList(int key)
{
    const LcOpSelectionSetList *sets = GetCurrentSetList();
    if (!GetState() || !sets || sets->Size() == 0)
        return 0;
    if (key == Qt::Key_Delete) {
        DeleteSelectionSets();
        return 1;
    }
    if (key == Qt::Key_F2) {
        RenameSelectionSet();
        return 1;
    }
    return 0;
}

int LcOmSelectionSetBar::DropTarget(const QPoint &point) const
{
    if (!m_list || !m_list->viewport()->rect().contains(point))
        return -1;
    const int height = m_list->verticalHeader()->defaultSectionSize();
    // Looking half a row lower finds the gap nearest to the pointer. With rows 20 high and the
    // list at its top, 25 looks at 35 and means in front of row 1, while 35 looks at 45 and means
    // in front of row 2. Below the last row the target is the item count.
    const int row = m_list->rowAt(point.y() + height / 2);
    return row < 0 ? m_list->GetItemCount() : row;
}

void LcOmSelectionSetBar::BeginDrag(const QPoint &press)
{
    if (!m_list || GetMarkedItems().empty())
        return;
    m_dragStart = press;
    if (!m_dragOverlay) {
        // Made once and reused by later drags. It takes neither input nor focus, so the mouse
        // events still go to the list.
        m_dragOverlay = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        m_dragOverlay->setAttribute(Qt::WA_TranslucentBackground);
        m_dragOverlay->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const int image = GetMarkedItems().size() > 1 ? 1 : 0;
    m_dragOverlay->setPixmap(QPixmap::fromImage(m_dragImages.GetIcon(image)));
    m_dragOverlay->resize(kImageWidth, kImageHeight);
    m_dragOverlay->move(m_list->viewport()->mapToGlobal(press) - QPoint(8, 8));
    m_dragOverlay->show();
    m_dragging = 1;
    m_dragKey = 1;
    // Moves without the button must arrive too: they end an abandoned drag.
    m_trackingBefore = m_list->viewport()->hasMouseTracking();
    m_list->viewport()->setMouseTracking(true);
    // The grab lets moves and the release arrive from outside the viewport as well. Both ways out
    // of a drag, in DragMove and EndDrag, must release it and restore the tracking.
    m_list->viewport()->grabMouse(QCursor(Qt::DragMoveCursor));
}

void LcOmSelectionSetBar::DragMove(const QPoint &point, int leftDown)
{
    if (!m_dragging)
        return;
    // The button went up without a release reaching the viewport, so the drag ends here and no set
    // is moved.
    if (!leftDown) {
        m_dragging = 0;
        m_dragKey = 0;
        m_list->viewport()->releaseMouse();
        m_list->viewport()->setMouseTracking(m_trackingBefore);
        if (m_dragOverlay)
            m_dragOverlay->hide();
        return;
    }
    m_dragKey = leftDown;
    const QPoint global = m_list->viewport()->mapToGlobal(point);
    const QRect bar(mapToGlobal(QPoint(0, 0)), size());
    if (m_dragOverlay) {
        // Outside the bar the mark that says the sets cannot go there.
        const int image = bar.contains(global) ? (GetMarkedItems().size() > 1 ? 1 : 0) : 2;
        m_dragOverlay->setPixmap(QPixmap::fromImage(m_dragImages.GetIcon(image)));
        m_dragOverlay->move(global - QPoint(8, 8));
    }
    if (m_list->viewport()->rect().contains(point)) {
        const int row = m_list->rowAt(point.y());
        if (row >= 0) {
            // Bringing the row above into view as well lets the list scroll upwards while the
            // pointer stays near its top edge.
            m_list->scrollTo(m_list->model()->index(row, 0));
            if (row > 0)
                m_list->scrollTo(m_list->model()->index(row - 1, 0));
        }
    }
}

void LcOmSelectionSetBar::EndDrag(const QPoint &release, int copy)
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    m_dragKey = 0;
    m_list->viewport()->releaseMouse();
    m_list->viewport()->setMouseTracking(m_trackingBefore);
    if (m_dragOverlay)
        m_dragOverlay->hide();
    const int target = DropTarget(release);
    if (target < 0)
        return;
    // Dropping in front of the row where the drag began leaves the list as it is.
    const int start = m_list->rowAt(m_dragStart.y());
    if (target == start)
        return;
    MoveItem(target, copy);
}

// The caller owns the returned menu. Each entry carries its command id as data, which is how
// OnContextMenu learns what was chosen.
QMenu *LcOmSelectionSetBar::MakeContextMenu(int row) const
{
    auto *menu = new QMenu();
    const std::vector<int> marked = GetMarkedItems();
    // The menu is for several sets only when the row belongs to a group of marks; a row outside
    // the marks is treated on its own.
    const int several =
        row >= 0 && marked.size() > 1 && std::find(marked.begin(), marked.end(), row) != marked.end();
    LcUWideStringBuffer title;
    if (row >= 0 && !several)
        GetViewName(row, &title);
    else
        LoadText(kStringSelectionSet, "Selection Set", &title);
    QAction *head = menu->addAction(ToQString(title.GetString()));
    // Id 0 makes choosing the heading the same as choosing nothing.
    head->setData(0u);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    menu->setDefaultAction(head);
    menu->addSeparator();
    auto add = [menu](unsigned id, const char *key, const char *fallback) {
        QAction *action =
            menu->addAction(ToQString(LcUResource::FindString(key, ToWide(QString::fromUtf8(fallback)))));
        action->setData(id);
    };
    if (row >= 0) {
        // These commands work on a single set, so they are left out for a group.
        if (!several) {
            add(kCmdCommentAdd, "IDS_WIN32_SELSET_MENU_COMMENT_ADD", "Add Comment...");
            add(kCmdCommentEdit, "IDS_WIN32_SELSET_MENU_COMMENT_EDIT", "Edit Comment...");
            add(kCmdUpdate, "IDS_WIN32_SELSET_MENU_UPDATE", "Update");
            add(kCmdRename, "IDS_WIN32_SELSET_MENU_RENAME", "Rename");
        }
        add(kCmdCopy, "IDS_WIN32_SELSET_MENU_COPY", "Copy");
        add(kCmdDelete, "IDS_WIN32_SELSET_MENU_DELETE", "Delete");
        add(kCmdShow, "IDS_WIN32_SELSET_MENU_SHOW", "Show");
        menu->addSeparator();
    }
    add(kCmdAddSelection, "IDS_WIN32_SELSET_MENU_ADD", "Add Current Selection");
    add(kCmdAddSearch, "IDS_WIN32_SELSET_MENU_ADD_SEARCH", "Add Current Search");
    for (QAction *action : menu->actions())
        if (action->data().toUInt() == kCmdAddSearch)
            action->setEnabled(CanAddSearchSet() != 0);
    return menu;
}

void LcOmSelectionSetBar::OnContextMenu(const QPoint &listPoint, const QPoint &globalPoint)
{
    if (!m_list)
        return;
    const int row = m_list->rowAt(listPoint.y());
    std::vector<int> remembered;
    int rememberedSet = -1, rememberedComment = -1;
    const int countBefore = m_list->GetItemCount();
    if (row >= 0) {
        // Set before any mark or comment changes. While it is not -1, OnMarksChanged does nothing,
        // ClearSelection keeps the state's selection, and NotifyElement stores edited comments in
        // this row's set.
        m_contextItem = row;
        const std::vector<int> marked = GetMarkedItems();
        const int several = marked.size() > 1 && std::find(marked.begin(), marked.end(), row) != marked.end();
        // The row is marked alone for the time of the menu, and the former marks and comment are
        // remembered. For a group nothing is remembered, so its marks are gone once the menu
        // closes.
        if (!several) {
            remembered = marked;
            rememberedSet = m_commentSet;
            if (const LcOpCommentElement *element = CommentElement(GetState()))
                rememberedComment = element->GetCurrentComment();
            // Quiet, so that the state's selection stays the user's own: Update and Add Current
            // Selection take their items from it.
            MarkItems({row}, 1);
            SetComments(row, -1);
        }
    }
    std::unique_ptr<QMenu> menu(MakeContextMenu(row));
    QWidget *owner = window();
    // setParent without flags would turn the popup into an ordinary child widget, so the menu's
    // own window flags are passed along.
    menu->setParent(owner, menu->windowFlags());
    QAction *chosen = menu->exec(globalPoint);
    const unsigned id = chosen ? chosen->data().toUInt() : 0u;
    if (id && !OnCommand(id) && m_site)
        m_site->SendCommand(id);
    // The marks as they were, following a set deleted during the menu.
    const int lost = m_list->GetItemCount() < countBefore;
    // Rows behind the deleted one move up by one: with 1 and 5 remembered and row 3 deleted, 1 and
    // 4 are marked.
    for (int &index : remembered)
        if (lost && index > m_contextItem)
            --index;
    ClearSelection(0);
    MarkItems(remembered, 1);
    // Reset before the comments are put back. Otherwise NotifyElement would take the restored
    // comments for edits of the row the menu was opened on.
    m_contextItem = -1;
    // With nothing remembered both values are -1, which deletes the comment element.
    SetComments(rememberedSet, rememberedComment);
}

bool LcOmSelectionSetBar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_labelEditor && watched == m_labelEditor) {
        // The editor takes every key, so that no accelerator of the program
        // sees Enter, Escape, Home, End, Delete or a Control key.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EndLabelEditor(1);
                return true;
            }
            if (key == Qt::Key_Escape) {
                EndLabelEditor(0);
                return true;
            }
        } else if (event->type() == QEvent::ShortcutOverride) {
            // Accepting the override makes the key arrive as a normal key press for the editor
            // instead of starting a shortcut.
            event->accept();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the editor stores the name, just as Enter does; Escape is the way to discard
            // it.
            EndLabelEditor(1);
        }
        return LcOmResizableControlBar::eventFilter(watched, event);
    }
    if (!m_list)
        return LcOmResizableControlBar::eventFilter(watched, event);
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (OnKeyDownList(key->key()))
            return true;
    }
    if (watched != m_list->viewport())
        return LcOmResizableControlBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only noted here. The event goes on to the view, which sets the marks that the later move
        // checks.
        if (mouse->button() == Qt::LeftButton)
            m_dragStart = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        const int left = (mouse->buttons() & Qt::LeftButton) != 0;
        if (m_dragging) {
            DragMove(point, left);
            return true;
        }
        if (left) {
            const int row = m_list->rowAt(m_dragStart.y());
            const std::vector<int> marked = GetMarkedItems();
            // A drag needs a press on a marked row and enough distance. With a start distance of
            // 10, a move of 6 across and 4 down is enough.
            if (row >= 0 && std::find(marked.begin(), marked.end(), row) != marked.end() &&
                (point - m_dragStart).manhattanLength() >= QApplication::startDragDistance())
                BeginDrag(m_dragStart);
            // The view's own drag never starts.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && mouse->button() == Qt::LeftButton) {
            // The Control key counts at the moment of release and turns the move into a copy. The
            // view does not get this release, so it does not report a click.
            EndDrag(mouse->position().toPoint(), (mouse->modifiers() & Qt::ControlModifier) != 0);
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        OnContextMenu(menu->pos(), menu->globalPos());
        return true;
    }
    default:
        break;
    }
    return LcOmResizableControlBar::eventFilter(watched, event);
}

void LcOmSelectionSetBar::Notify(unsigned parts, Access)
{
    // Reacts to a change of the selection alone; when the scene changed as well, the marks are
    // kept and the rows refreshed below.
    if ((parts & kPartSelection) && !(parts & kPartScene) && !m_madeCurrent && !m_storingSet) {
        // A selection made elsewhere unmarks the sets.
        const int old = m_quietList;
        m_quietList = 1;
        ClearSelection(0);
        m_quietList = old;
    }
    if (parts & (kPartLoad | kPartScene)) {
        // After a load or scene change the remembered row may no longer mean the same set.
        m_contextItem = -1;
        RefreshList();
    }
    // The flag covers one report; the next selection change counts as made elsewhere again.
    m_madeCurrent = 0;
}

// Stores edited comments in their set, and shows the list anew when the sets have changed.
void LcOmSelectionSetBar::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (elementClass && elementClass == LcOpCommentElement::GetClass()) {
        const LcOpCommentElement *element = CommentElement(GetState());
        if (!OwnsComments(element))
            return;
        // During a context menu the comments belong to the row under it, otherwise to the set
        // SetComments showed last.
        const int index = m_contextItem != -1 ? m_contextItem : m_commentSet;
        const LcOpSelectionSetList *list = GetCurrentSetList();
        if (!list || index < 0 || index >= list->Size())
            return;
        // Copied before the write, so that the sets are filled from a list of their own and not
        // from the watched element.
        const LcOpCommentList comments = element->GetComments();
        WriteSets([&](LcOpSelectionSetList *sets) { (*sets)[index]->m_comments = comments; });
        return;
    }
    if (elementClass && elementClass == LcOpSelectionSetsElement::GetClass()) {
        RefreshList();
        const LcOpSelectionSetList *list = GetCurrentSetList();
        // Reloads the comment element from the set, as its comments may have changed. With
        // m_commentSet at -1 this deletes the element; with no sets left it is not touched here.
        if (list && list->Size() > 0)
            SetComments(m_commentSet, -1);
    }
}
