// The drop road of the drop zones' fuzz target, shared with the test that
// replays the target's seeds and their cuts.
//
// Input: byte 0 holds flags (1 the current pair of formats, else the older
// pair; 2 a right-button drag, whose menu answers "nodes" with 4; 8 Ctrl;
// 0x10 a drag from an archive tree; 0x20 No to the name question); bytes 1
// and 2 (little-endian) how many of the remaining bytes are the header
// format's, the rest being the full format's. The drag enters the review's
// selection tree, moves onto item "b" and drops there, as another program's
// drag would; the selection the review had ("a") must be back afterwards,
// and a drop that was taken must have had data the framework reads.
//
// The kit, the kernel and the materials element must be started, and a Qt
// application made.
#pragma once

#include "sn_api.h"

#include "OLE/LcObject.h"
#include "OLE/LcOleMimeData.h"

#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "panels/ZurenderDragState.h"
#include "panels/ZurenderSelectionTreeDropZone.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOpScene.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "session/ZurenderStateFacade.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class DropZoneFuzzKernel : public LcOpKernel
{
public:
    using LcOpKernel::AppendModel;
};

class DropZoneFuzzScene : public LcOpScene
{
public:
    DropZoneFuzzScene() : LcOpScene("DropZoneFuzzScene") {}
};

// A review of a model with the groups "a" and "b", listed in a selection
// tree with the tree's drop zone over it; "a" is selected.
struct DropZoneFuzzReview
{
    DropZoneFuzzKernel kernel;
    LcOaPartition *partition = nullptr;
    LcOaExGroup *a = nullptr, *b = nullptr;
    std::unique_ptr<LcOmStateSelectionTreeCtrl> tree;
    ZurenderStateFacade facade;
    ZurenderSelectionTreeDropZone *zone = nullptr;

    DropZoneFuzzReview()
    {
        partition = new LcOaPartition;
        partition->Ref();
        for (LcOaExGroup **group : {&a, &b}) {
            *group = new LcOaExGroup;
            static const char16_t kA[] = u"a", kB[] = u"b";
            (*group)->SetUserName(reinterpret_cast<const unsigned short *>(group == &a ? kA : kB));
            partition->AddChild(*group);
        }
        partition->Update(LcOaPartition::eUPDATE_ALL);
        kernel.SetRootPartition(partition);
        auto *model = new LcOpModel;
        auto *scene = new DropZoneFuzzScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        {
            LcOpKernelWriteScope scope(&kernel, LcOpPluginEnum::ePART_LOAD_ALL, 1);
            kernel.AppendModel(model);
        }
        tree = std::make_unique<LcOmStateSelectionTreeCtrl>();
        tree->InitCtrl();
        tree->resize(200, 8 * tree->GetRowHeight() + 2 * tree->frameWidth());
        tree->SetState(&kernel);
        tree->show();
        tree->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, tree->GetInterface());
        tree->Expand(tree->GetRootItem(), LcOmWin32TreeCtrl::eEXPAND);
        tree->viewport()->grab();
        facade.m_state = &kernel;
        zone = new ZurenderSelectionTreeDropZone(&facade, [this] { return tree.get(); });
        zone->SetMenuChooser([this](QPoint) { return m_menu; });
        zone->SetQuestion([this](const std::string &) { return m_answer; });
        zone->SetMaterialList(nullptr);
        Reset();
    }
    ~DropZoneFuzzReview()
    {
        zone->Release();
        tree.reset();
        partition->Unref();
    }
    DropZoneFuzzReview(const DropZoneFuzzReview &) = delete;
    DropZoneFuzzReview &operator=(const DropZoneFuzzReview &) = delete;

    const LcOaPathLink *Link(LcOaExGroup *group) const { return group->GetFirstInstance(); }
    // "a" selected, no materials, no undo steps.
    void Reset()
    {
        LcOpSelection selection;
        selection.AddPath(Link(a));
        {
            LcOpAutoLock lock(LcOpSelectionElement::GetClass(), &kernel, 0);
            if (LcOpSelectionElement *e = LcOpSelectionElement::Edit(&kernel, lock))
                e->Set(selection);
        }
        {
            LcOpAutoLock lock(LcOwVistrelElement::GetClass(), &kernel, 0);
            if (LcOwVistrelElement *e = LcOwVistrelElement::Edit(&kernel, lock)) {
                e->RemoveAllMappings();
                e->EditMaterialDict().RemoveAllMaterials();
            }
        }
        kernel.ClearUndo();
    }
    // The centre of b's row text.
    QPoint PointOfB()
    {
        tree->viewport()->grab();
        for (const auto &row : tree->GetHitData()) {
            LcOpSelection items;
            tree->ItemToSelection(row->item, &items, nullptr);
            if (items.GetNumPaths() == 1 && items.GetPath(0) == Link(b))
                return row->textRect.center();
        }
        return QPoint(1, 1);
    }
    int SelectionIsA() const
    {
        const LcOpSelection *s = kernel.GetSelection();
        return s && s->GetNumPaths() == 1 && s->GetPath(0) == Link(a);
    }

    unsigned m_menu = 0;
    ZurenderModelDropZone::Answer m_answer = ZurenderModelDropZone::eANSWER_YES;
};

// The input for a drag of the data: flags, then the two formats.
inline std::vector<uint8_t> DropZoneFuzzInput(unsigned flags, const QByteArray &header,
                                              const QByteArray &full)
{
    std::vector<uint8_t> out{uint8_t(flags), uint8_t(header.size() & 0xFF),
                             uint8_t((header.size() >> 8) & 0xFF)};
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), full.begin(), full.end());
    return out;
}

// 1 when the drop was taken, 0 when refused, -1 when the selection did not
// come back or unreadable data was taken. The review is reset after.
inline int DropZoneFuzzDrop(const uint8_t *data, size_t size, DropZoneFuzzReview *review)
{
    const unsigned flags = size > 0 ? data[0] : 0;
    const size_t split = size > 2 ? size_t(data[1]) | size_t(data[2]) << 8 : 0;
    const size_t rest = size > 3 ? size - 3 : 0;
    const auto *body = reinterpret_cast<const char *>(size > 3 ? data + 3 : data);
    const QByteArray header(body, int(split < rest ? split : rest));
    const QByteArray full(body + header.size(), int(rest - size_t(header.size())));
    QMimeData mime;
    const bool current = flags & 1;
    mime.setData(current ? LcOleMimeData::kHeaderFormat : LcOleMimeData::kOlderHeaderFormat, header);
    mime.setData(current ? LcOleMimeData::kObjectFormat : LcOleMimeData::kOlderObjectFormat, full);
    review->m_menu = (flags & 4) ? ZurenderModelDropZone::kMenuByNode : 0;
    review->m_answer =
        (flags & 0x20) ? ZurenderModelDropZone::eANSWER_NO : ZurenderModelDropZone::eANSWER_YES;
    ZurenderSetDragButton((flags & 2) ? kZurenderDragRight : kZurenderDragLeft);
    ZurenderSetDragSource((flags & 0x10) ? kZurenderDragFromTree : kZurenderDragFromList);
    const Qt::MouseButtons buttons = (flags & 2) ? Qt::RightButton : Qt::LeftButton;
    const Qt::KeyboardModifiers keys = (flags & 8) ? Qt::ControlModifier : Qt::NoModifier;
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QWidget *viewport = review->tree->viewport();
    const QPoint b = review->PointOfB();
    QDragEnterEvent enter(QPoint(1, 1), actions, &mime, buttons, keys);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(b, actions, &mime, buttons, keys);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(b), actions, &mime, buttons, keys);
    QApplication::sendEvent(viewport, &drop);
    const bool taken = drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
    int answer = taken ? 1 : 0;
    if (!review->SelectionIsA())
        answer = -1;
    // Only data the framework reads may be taken.
    LcObject::Read read;
    if (taken && LcObject::ReadFirst(full, &read) != LcObject::eOK)
        answer = -1;
    read.DestroyEntities();
    ZurenderSetDragButton(kZurenderDragNone);
    ZurenderSetDragSource(kZurenderDragNone);
    review->Reset();
    return answer;
}
