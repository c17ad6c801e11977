// The saved viewpoints bar's drag of the selected views: the bar holds the
// mouse and watches the application's input while a drag lasts (a platform
// drag would take the events away from the bar), a picture of the dragged
// views follows the pointer, and the drop moves or, with any key held,
// copies the views through the saved-views element as one undo block.
#include "viewpoints/LcOmVPDialogBar.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <string>

#include "standard/LcOpSavedViewsElement.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "views/LcOpFolderView.h"

namespace
{

// The cursor a drag shows over another item while copying: the module's
// picture, else Qt's copy cursor.
QCursor CopyCursor()
{
    const LcOmResourceModule *module = LcOmWin32GetGResourceHandle();
    std::string path;
    if (module && module->FindFile("cursor", LcOmVPDialogBar::kCopyCursor, "png", &path)) {
        const QPixmap picture(QString::fromUtf8(path.c_str()));
        if (!picture.isNull())
            return QCursor(picture, 0, 0);
    }
    return QCursor(Qt::DragCopyCursor);
}

// Drag pictures: one view, several views, and the mark laid over the
// pointer outside the tree.
constexpr int kImageOne = 0;
constexpr int kImageSeveral = 1;
constexpr int kImageOutside = 2;

} // namespace

void LcOmVPDialogBar::OnBeginDragTree(const QPoint &treePoint)
{
    if (m_bEditing || !m_pTree || !GetState() || m_nDragState != eDRAG_NONE)
        return;
    GetSelection(&m_dragSelection);
    if (m_dragSelection.empty())
        return;
    // Only views of one group move together.
    for (const LcOpSavedView *view : m_dragSelection)
        if (view->GetParent() != m_dragSelection.front()->GetParent())
            return;
    m_dragStart = treePoint;
    m_nDragFreed = m_nViewsFreed;
    if (!m_dragOverlay) {
        m_dragOverlay = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        m_dragOverlay->setAttribute(Qt::WA_TranslucentBackground);
        m_dragOverlay->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    const int image = m_dragSelection.size() > 1 ? kImageSeveral : kImageOne;
    m_dragOverlay->setPixmap(QPixmap::fromImage(m_dragImages.GetIcon(image)));
    m_dragOverlay->resize(kImageWidth, kImageHeight);
    m_dragOverlay->move(m_pTree->viewport()->mapToGlobal(treePoint) - QPoint(kDragHotSpot, kDragHotSpot));
    m_dragOverlay->show();
    m_nDragState = eDRAG_OVER_START;
    m_bCopyDrag = 0;
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_bCursorSet = 1;
    // The capture: every mouse and key event of the application comes to
    // the bar until the drag ends.
    qApp->installEventFilter(this);
    grabMouse();
    m_pTree->setFocus();
}

void LcOmVPDialogBar::EndDragPicture()
{
    qApp->removeEventFilter(this);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (m_dragOverlay)
        m_dragOverlay->hide();
    if (m_bCursorSet) {
        QApplication::restoreOverrideCursor();
        m_bCursorSet = 0;
    }
}

void LcOmVPDialogBar::CancelDrag()
{
    EndDragPicture();
    m_nDragState = eDRAG_NONE;
    m_bCopyDrag = 0;
}

void LcOmVPDialogBar::UpdateDragCursor()
{
    if (!m_bCursorSet)
        return;
    if (m_nDragState == eDRAG_OVER_OTHER && m_bCopyDrag)
        QApplication::changeOverrideCursor(CopyCursor());
    else
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
}

void LcOmVPDialogBar::OnMouseMove(const QPoint &point)
{
    OnDragMouseMove(point, (QApplication::mouseButtons() & Qt::LeftButton) != 0);
    LcOmResizableControlBar::OnMouseMove(point);
}

void LcOmVPDialogBar::OnDragMouseMove(const QPoint &point, int leftDown)
{
    if (m_nDragState == eDRAG_NONE || !m_pTree)
        return;
    if (!leftDown) {
        // The button went up where the bar did not see it: the drag is lost.
        CancelDrag();
        return;
    }
    const QPoint global = mapToGlobal(point);
    QWidget *viewport = m_pTree->viewport();
    const QPoint treePoint = viewport->mapFromGlobal(global);
    if (m_dragOverlay)
        m_dragOverlay->move(global - QPoint(kDragHotSpot, kDragHotSpot));
    if (viewport->rect().contains(treePoint)) {
        if (m_dragOverlay)
            m_dragOverlay->setPixmap(QPixmap::fromImage(
                m_dragImages.GetIcon(m_dragSelection.size() > 1 ? kImageSeveral : kImageOne)));
        LcOmTreeCtrlEx::HitArea area;
        QTreeWidgetItem *hit = m_pTree->HitTest(treePoint, &area);
        QTreeWidgetItem *start = m_pTree->HitTest(m_dragStart, &area);
        m_nDragState = hit == start ? eDRAG_OVER_START : eDRAG_OVER_OTHER;
        if (hit) {
            // The item before it comes into view too, so that a drop before
            // the first visible item can be aimed.
            QTreeWidgetItem *before = nullptr;
            if (QTreeWidgetItem *parent = hit->parent()) {
                const int at = parent->indexOfChild(hit);
                before = at > 0 ? parent->child(at - 1) : nullptr;
                if (!before && parent->parent())
                    before = parent->parent()->child(parent->parent()->indexOfChild(parent) - 1);
                else if (!before)
                    before = m_pTree->topLevelItem(m_pTree->indexOfTopLevelItem(parent) - 1);
            } else {
                before = m_pTree->topLevelItem(m_pTree->indexOfTopLevelItem(hit) - 1);
            }
            if (before)
                m_pTree->scrollToItem(before);
            m_pTree->scrollToItem(hit);
        }
    } else {
        m_nDragState = eDRAG_OVER_START;
        if (m_dragOverlay)
            m_dragOverlay->setPixmap(QPixmap::fromImage(m_dragImages.GetIcon(kImageOutside)));
    }
    UpdateDragCursor();
}

void LcOmVPDialogBar::OnLButtonUp(const QPoint &point)
{
    DropAt(point);
    LcOmResizableControlBar::OnLButtonUp(point);
}

void LcOmVPDialogBar::DropAt(const QPoint &point)
{
    if (m_nDragState == eDRAG_NONE || !m_pTree)
        return;
    EndDragPicture();
    const int copy = m_bCopyDrag;
    m_bCopyDrag = 0;
    QWidget *viewport = m_pTree->viewport();
    const QPoint treePoint = viewport->mapFromGlobal(mapToGlobal(point));
    LcOpSavedView *target = nullptr;
    int into = 0;
    // A drop outside the tree does nothing; nor does one after views were
    // freed during the drag (the dragged ones might be among them).
    if (viewport->rect().contains(treePoint) && m_nViewsFreed == m_nDragFreed &&
        CalcDragEnd(treePoint, &target, &into)) {
        BeginEdit(kUndoDrag);
        MoveItem(std::vector<LcOpSavedView *>(m_dragSelection), target, copy, into);
        EndEdit();
    }
    m_nDragState = eDRAG_NONE;
}

void LcOmVPDialogBar::OnDragKey(int down)
{
    if (m_nDragState == eDRAG_NONE)
        return;
    m_bCopyDrag = down ? 1 : 0;
    UpdateDragCursor();
}

bool LcOmVPDialogBar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_nDragState == eDRAG_NONE)
        return LcOmResizableControlBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        OnDragMouseMove(mapFromGlobal(mouse->globalPosition().toPoint()),
                        (mouse->buttons() & Qt::LeftButton) != 0);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLButtonUp(mapFromGlobal(mouse->globalPosition().toPoint()));
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        // Any key copies while it is held.
        OnDragKey(1);
        return true;
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
            OnDragKey(0);
        return true;
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    default:
        return LcOmResizableControlBar::eventFilter(watched, event);
    }
}

int LcOmVPDialogBar::CalcDragEnd(const QPoint &treePoint, LcOpSavedView **target, int *into)
{
    *target = nullptr;
    *into = 0;
    if (!m_pTree)
        return 0;
    LcOmTreeCtrlEx::HitArea area;
    QTreeWidgetItem *hit = m_pTree->HitTest(treePoint, &area);
    QTreeWidgetItem *start = m_pTree->HitTest(m_dragStart, &area);
    m_nDragState = eDRAG_NONE;
    if (hit == start)
        return 0;
    LcOpSavedView *view = hit ? GetView(hit) : nullptr;
    if (!view)
        return 1;
    *into = view->IsGroupView() ? 1 : 0;
    QTreeWidgetItem *targetItem = hit;
    const QRect row = m_pTree->visualItemRect(hit);
    if (treePoint.y() > row.center().y() && !view->IsGroupView()) {
        // After the view: before its next sibling, or when it is the last
        // of its group, at the end of the top level.
        const LcOpGroupView *parent = view->GetParent();
        const int at = parent ? parent->FindChild(view) : -1;
        if (!parent || at < 0 || at == parent->GetNumChildren() - 1) {
            *target = nullptr;
            *into = 0;
            return 1;
        }
        LcUInt32Vector path;
        view->MakePath(&path);
        path[path.Size() - 1] = at + 1;
        view = GetView(path);
        targetItem = GetItem(path);
        if (!view)
            return 0;
    }
    if (targetItem && targetItem->isSelected())
        return 0;
    // No group goes into itself or below itself.
    for (const LcOpSavedView *dragged : m_dragSelection) {
        if (!dragged->IsGroupView())
            continue;
        const LcOpFolderView *root = GetViewPointsList();
        for (const LcOpSavedView *up = *into ? view : view->GetParent(); up && up != root;
             up = up->GetParent()) {
            if (up == dragged)
                return 0;
            if (up == dragged->GetParent())
                break;
        }
    }
    *target = view;
    return 1;
}

void LcOmVPDialogBar::MoveItem(const std::vector<LcOpSavedView *> &list, LcOpSavedView *target, int copy,
                               int into)
{
    if (!GetState())
        return;
    if (!target)
        MoveItemToEnd(list, copy);
    else if (into)
        AppendGroup(list, static_cast<const LcOpGroupView *>(target), copy);
    else
        InsertView(list, target, copy);
}

void LcOmVPDialogBar::MoveItemToEnd(const std::vector<LcOpSavedView *> &list, int copy)
{
    if (m_pTree)
        m_pTree->ClearSelection(false);
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LcOpFolderView *root = GetViewPointsList();
    for (LcOpSavedView *item : list) {
        if (!root)
            break;
        // A cut belongs in an animation.
        if (IsCutView(item))
            continue;
        m_bSelectNextAdded = 1;
        const int n = root->GetNumChildren();
        if (copy) {
            InsertCopy(root, n, item);
        } else {
            if (n > 0 && root->GetChild(n - 1) == item) {
                m_bSelectNextAdded = 0;
                break;
            }
            LcOpSavedViewsElement::MoveView(GetState(), root, n, item);
        }
        // The element may have made its root on the first insert.
        root = GetViewPointsList();
    }
    m_bSelectNextAdded = 0;
    SetTreeRedraw(1);
    QApplication::restoreOverrideCursor();
}

int LcOmVPDialogBar::AppendGroup(const std::vector<LcOpSavedView *> &list, const LcOpGroupView *group,
                                 int copy)
{
    if (m_pTree)
        m_pTree->ClearSelection(false);
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (LcOpSavedView *item : list) {
        m_bSelectNextAdded = 1;
        const int n = group->GetNumChildren();
        if (copy)
            InsertCopy(group, n, item);
        else
            LcOpSavedViewsElement::MoveView(GetState(), group, n, item);
    }
    m_bSelectNextAdded = 0;
    SetTreeRedraw(1);
    QApplication::restoreOverrideCursor();
    return 1;
}

int LcOmVPDialogBar::InsertView(const std::vector<LcOpSavedView *> &list, const LcOpSavedView *target,
                                int copy)
{
    SetTreeRedraw(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pTree)
        m_pTree->ClearSelection(false);
    const LcOpGroupView *parent = target->GetParent();
    // From the last to the first, each goes directly before the one placed
    // before it (at first the target), so the list keeps its order.
    const LcOpSavedView *anchor = target;
    for (auto it = list.rbegin(); parent && it != list.rend(); ++it) {
        LcOpSavedView *item = *it;
        const int a = parent->FindChild(anchor);
        if (a < 0)
            break;
        m_bSelectNextAdded = 1;
        if (copy) {
            const int count = parent->GetNumChildren();
            InsertCopy(parent, a, item);
            if (parent->GetNumChildren() > count)
                anchor = parent->GetChild(a);
        } else {
            if (item->GetParent() != parent || parent->FindChild(item) != a - 1)
                LcOpSavedViewsElement::MoveView(GetState(), parent, a, item);
            else
                m_bSelectNextAdded = 0;
            anchor = item;
        }
    }
    m_bSelectNextAdded = 0;
    SetTreeRedraw(1);
    QApplication::restoreOverrideCursor();
    return 1;
}

void LcOmVPDialogBar::InsertCopy(const LcOpGroupView *group, int index, const LcOpSavedView *view)
{
    LcOpSavedView *copy = view->Copy();
    LcUWideStringBuffer unique;
    if (group->MakeUniqueName(&unique, copy->GetName(), nullptr))
        copy->SetName(unique.GetString());
    if (!LcOpSavedViewsElement::InsertView(GetState(), group, index, copy))
        delete copy;
}
