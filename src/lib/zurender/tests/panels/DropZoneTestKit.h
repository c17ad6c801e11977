// The model drop zones' tests: the review of the material rules' small
// model shown in a real selection tree, the framework's entity drag data
// of a material, and the drag events a platform drag sends to a window.
#pragma once

#include "../rules/RuleTestWorld.h"

#include "OLE/LcObject.h"
#include "OLE/LcOleMimeData.h"

#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "scene/LcOpScene.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "tree/LcOmWin32TreeCtrl.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <cstdlib>
#include <memory>
#include <string>

namespace dropzonetest
{

// The framework's data of a drag of entity: both formats, as the entity
// controls' drag writes them.
inline QMimeData *DragData(_LtEntity *entity)
{
    _LtEntityRef list{entity, nullptr};
    QByteArray full, headers;
    auto *data = new QMimeData;
    if (LcObject::Write(&list, false, 0, &full) == LcObject::eOK)
        data->setData(LcOleMimeData::kObjectFormat, full);
    if (LcObject::Write(&list, true, 0, &headers) == LcObject::eOK)
        data->setData(LcOleMimeData::kHeaderFormat, headers);
    return data;
}

// The world's model as a loaded document leaves it in the review, so that
// the selection tree lists it.
class DropScene : public LcOpScene
{
public:
    DropScene() : LcOpScene("DropScene") {}
};

inline void ShowModel(ruletest::RuleWorld &world)
{
    auto *partition = const_cast<LcOaPartition *>(world.kernel.GetPartition());
    auto *model = new LcOpModel;
    auto *scene = new DropScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    model->SetName(reinterpret_cast<const unsigned short *>(u"plant"));
    model->SetFilename(reinterpret_cast<const unsigned short *>(u"plant"));
    LcOpKernelWriteScope scope(&world.kernel, LcOpPluginEnum::ePART_LOAD_ALL, 1);
    world.kernel.AppendModel(model);
}

// What a platform drag sends to the window under the pointer.
struct Dragger
{
    QObject *target;
    const QMimeData *data;
    Qt::MouseButtons buttons = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    bool Enter(QPoint p)
    {
        QDragEnterEvent event(p, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, buttons, modifiers);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    bool Move(QPoint p)
    {
        QDragMoveEvent event(p, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, buttons, modifiers);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    void Leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(target, &event);
    }
    // The drop; its action, Qt::IgnoreAction when refused.
    Qt::DropAction Drop(QPoint p)
    {
        QDropEvent event(QPointF(p), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, buttons,
                         modifiers);
        QApplication::sendEvent(target, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
};

// An offscreen application for the child the test runs in (never
// destroyed: see ZurenderQtChild.h).
inline void StartApplication()
{
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "zurender_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The review's tree, shown and painted, with the rows of the model.
class Tree
{
public:
    explicit Tree(LcOpState *state, int rows = 12)
    {
        m_tree = std::make_unique<LcOmStateSelectionTreeCtrl>();
        m_tree->InitCtrl();
        // Small: a test child has the parent's painting threads without
        // the threads behind them, and the raster engine hands fills of
        // more than 32768 pixels to them.
        m_tree->resize(160, rows * m_tree->GetRowHeight() + 2 * m_tree->frameWidth());
        m_tree->SetState(state);
        m_tree->show();
        m_tree->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, m_tree->GetInterface());
        // The model open, its items listed.
        m_tree->Expand(m_tree->GetRootItem(), LcOmWin32TreeCtrl::eEXPAND);
        Paint();
    }
    ~Tree() { m_tree.reset(); }
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    LcOmStateSelectionTreeCtrl *Get() const { return m_tree.get(); }
    QWidget *Viewport() const { return m_tree->viewport(); }
    void Paint()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        m_tree->viewport()->grab();
    }
    // The painted row whose item selects exactly link; null when none.
    LcOmWin32TreeCtrl::Item *ItemOf(const LcOaPathLink *link)
    {
        Paint();
        for (const auto &row : m_tree->GetHitData()) {
            LcOpSelection items;
            m_tree->ItemToSelection(row->item, &items, nullptr);
            if (items.GetNumPaths() == 1 && items.GetPath(0) == link)
                return row->item;
        }
        return nullptr;
    }
    // The centre of the item's text, (-1, -1) when it is not painted.
    QPoint TextPoint(LcOmWin32TreeCtrl::Item *item)
    {
        Paint();
        for (const auto &row : m_tree->GetHitData())
            if (row->item == item)
                return row->textRect.center();
        return QPoint(-1, -1);
    }
    void Expand(const LcOaPathLink *link)
    {
        m_tree->Expand(ItemOf(link), LcOmWin32TreeCtrl::eEXPAND);
        Paint();
    }
    // A point of the item's expander, (-1, -1) when it has none shown.
    QPoint ExpanderPoint(LcOmWin32TreeCtrl::Item *item)
    {
        const QPoint text = TextPoint(item);
        for (int x = 0; x < text.x(); ++x) {
            LcOmWin32TreeCtrl::EHit part = LcOmWin32TreeCtrl::eHIT_NONE;
            if (m_tree->HitTest(QPoint(x, text.y()), &part) == item &&
                (part & LcOmWin32TreeCtrl::eHIT_BUTTON))
                return QPoint(x, text.y());
        }
        return QPoint(-1, -1);
    }

private:
    std::unique_ptr<LcOmStateSelectionTreeCtrl> m_tree;
};

} // namespace dropzonetest
