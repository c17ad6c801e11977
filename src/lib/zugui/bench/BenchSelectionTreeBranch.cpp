// The review's selection tree over a model of a million nodes: 901 groups
// under the root, the first (the branch) with 100,000 children, the others
// with 999 each. Two steps a user meets: opening the branch, which makes its
// 100,000 items, and a new selection of 10,000 of the branch's items (every
// tenth), which the tree takes (Update with the selection bit: marks
// forgotten, the first items revealed) before the visible rows are painted
// again.
//
// Beside each, the same step in Qt's tree view over a lazy item model of
// the same shape (the branch's rows fetched when it is opened, through
// canFetchMore/fetchMore), which a user of Qt would pick: opening the
// branch, and selecting the same 10,000 rows and painting the view.

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "doc/LcOmDoc.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "offscreen/OffscreenTestSupport.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"

namespace
{

constexpr int kGroups = 901;
constexpr int kBranchChildren = 100000;
constexpr int kGroupChildren = 999;
// Every tenth item of the branch is selected: 10,000 items.
constexpr int kSelectedStride = 10;
constexpr int kSelected = kBranchChildren / kSelectedStride;
// The size of the tree window: some twenty rows show.
constexpr int kWidth = 300, kHeight = 400;

using ModelDoc = offscreentest::CubeKernelOf<LcOmDoc>;

// The model, its document and a state tree over it, made once.
struct Model
{
    Model()
    {
        BenchOffscreenApp();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        auto *partition = new LcOaPartition;
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new LcOaGroup;
            const int children = g == 0 ? kBranchChildren : kGroupChildren;
            for (int c = 0; c < children; ++c)
                group->AddChild(new LcOaGroup);
            partition->AddChild(group);
        }
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        document = std::make_unique<ModelDoc>();
        document->Show(model);
        const LcOaPathLink *branch = document->GetPartition()->GetRootLink()->GetFirstChild();
        int k = 0;
        for (const LcOaPathLink *c = branch ? branch->GetFirstChild() : nullptr; c;
             c = c->GetNextSibling(), ++k)
            if (k % kSelectedStride == 0)
                selection.AddPath(c);

        tree = std::make_unique<LcOmStateSelectionTreeCtrl>();
        tree->InitCtrl();
        tree->SetAutoCloseEnable(1);
        tree->resize(kWidth, kHeight);
        tree->SetState(document.get());
        tree->show();
        tree->Update(LcOpSelectionTreeOwner::eUPDATE_ITEMS, tree->GetInterface());
        tree->Expand(tree->GetRootItem(), LcOmWin32TreeCtrl::eEXPAND);
    }
    // The branch's item (relative path 0/0).
    LcOmWin32TreeCtrl::Item *Branch() const
    {
        LcUInt32Vector path;
        path.PushBack(0);
        path.PushBack(0);
        return tree->RelativePathToItem(path);
    }
    int BranchRows() const
    {
        int n = 0;
        for (LcOmWin32TreeCtrl::Item *c = tree->GetChildItem(Branch()); c; c = tree->GetNextSiblingItem(c))
            ++n;
        return n;
    }

    std::unique_ptr<ModelDoc> document;
    std::unique_ptr<LcOmStateSelectionTreeCtrl> tree;
    LcOpSelection selection;
};

Model &GetModel()
{
    static Model *model = new Model;
    return *model;
}

// The same shape for Qt: top-level rows are the groups (internal id 0),
// their children carry their group's row + 1. A group's rows are there only
// once fetched.
class LazyTreeModel : public QAbstractItemModel
{
public:
    LazyTreeModel() : m_fetched(kGroups, false) {}

    static int Children(int group) { return group == 0 ? kBranchChildren : kGroupChildren; }
    // Forgets every fetched group, so that opening one fetches it again.
    void Forget()
    {
        beginResetModel();
        m_fetched.assign(kGroups, false);
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column != 0 || row < 0)
            return {};
        if (!parent.isValid())
            return row < kGroups ? createIndex(row, 0, quintptr(0)) : QModelIndex();
        if (parent.internalId() != 0 || row >= rowCount(parent))
            return {};
        return createIndex(row, 0, quintptr(parent.row() + 1));
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return kGroups;
        if (parent.internalId() != 0)
            return 0;
        return m_fetched[size_t(parent.row())] ? Children(parent.row()) : 0;
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    bool hasChildren(const QModelIndex &parent) const override
    {
        return !parent.isValid() || parent.internalId() == 0;
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return parent.isValid() && parent.internalId() == 0 && !m_fetched[size_t(parent.row())];
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        beginInsertRows(parent, 0, Children(parent.row()) - 1);
        m_fetched[size_t(parent.row())] = true;
        endInsertRows();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        if (index.internalId() == 0)
            return QStringLiteral("Group %1").arg(index.row());
        return QStringLiteral("Item %1").arg(index.row());
    }

private:
    std::vector<bool> m_fetched;
};

void BM_SelectionTreeExpandBranch(benchmark::State &state)
{
    Model &m = GetModel();
    for (auto _ : state) {
        state.PauseTiming();
        // Collapsing discards the branch's items.
        m.tree->Expand(m.Branch(), LcOmWin32TreeCtrl::eCOLLAPSE);
        state.ResumeTiming();
        m.tree->Expand(m.Branch(), LcOmWin32TreeCtrl::eEXPAND);
        m.tree->viewport()->repaint();
    }
    if (m.BranchRows() != kBranchChildren)
        state.SkipWithError("the branch did not open with all its items");
}
BENCHMARK(BM_SelectionTreeExpandBranch)->Unit(benchmark::kMillisecond);

struct QtView
{
    QtView()
    {
        BenchOffscreenApp();
        view.setModel(&model);
        view.setUniformRowHeights(true);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.resize(kWidth, kHeight);
        view.show();
    }
    LazyTreeModel model;
    QTreeView view;
};

QtView &GetQtView()
{
    static QtView *view = new QtView;
    return *view;
}

void BM_QtTreeViewExpandBranch(benchmark::State &state)
{
    QtView &q = GetQtView();
    for (auto _ : state) {
        state.PauseTiming();
        // The view lays the fresh model out first, as it has when a user
        // comes to open the branch.
        q.model.Forget();
        q.view.doItemsLayout();
        state.ResumeTiming();
        q.view.expand(q.model.index(0, 0, QModelIndex()));
        q.view.viewport()->repaint();
    }
    if (q.model.rowCount(q.model.index(0, 0, QModelIndex())) != kBranchChildren)
        state.SkipWithError("the branch did not open with all its rows");
}
BENCHMARK(BM_QtTreeViewExpandBranch)->Unit(benchmark::kMillisecond);

void BM_SelectionTreeTakeSelection(benchmark::State &state)
{
    Model &m = GetModel();
    if (!m.tree->GetItemState_Expanded(m.Branch()))
        m.tree->Expand(m.Branch(), LcOmWin32TreeCtrl::eEXPAND);
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m.document.get(), 0u);
        *LcOpSelectionElement::Edit(m.document.get(), lock)->Edit() = m.selection;
    }
    for (auto _ : state) {
        m.tree->Update(LcOpSelectionTreeOwner::eUPDATE_SELECTION, m.tree->GetInterface());
        m.tree->viewport()->repaint();
    }
    LcOmWin32TreeCtrl::Item *first = m.tree->GetChildItem(m.Branch());
    if (LcOpSelectionElement::Get(m.document.get())->Get().GetNumPaths() != kSelected ||
        m.tree->GetItemState_Selected(first) != 1 ||
        m.tree->GetItemState_Selected(m.tree->GetNextSiblingItem(first)) != 0)
        state.SkipWithError("the tree does not show the selection");
}
BENCHMARK(BM_SelectionTreeTakeSelection)->Unit(benchmark::kMillisecond);

void BM_QtTreeViewTakeSelection(benchmark::State &state)
{
    QtView &q = GetQtView();
    const QModelIndex branch = q.model.index(0, 0, QModelIndex());
    q.view.doItemsLayout();
    q.view.expand(branch);
    q.view.doItemsLayout();
    QItemSelection selection;
    for (int k = 0; k < kBranchChildren; k += kSelectedStride) {
        const QModelIndex row = q.model.index(k, 0, branch);
        selection.select(row, row);
    }
    for (auto _ : state) {
        q.view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        q.view.viewport()->repaint();
    }
    if (q.view.selectionModel()->selectedIndexes().size() != kSelected)
        state.SkipWithError("the view does not hold the selection");
}
BENCHMARK(BM_QtTreeViewTakeSelection)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_SelectionTreeExpandBranch", "BM_QtTreeViewExpandBranch"},
                                            {"BM_SelectionTreeTakeSelection", "BM_QtTreeViewTakeSelection"}},
                                           {30, 28, 12, 3, "ms"});
}
