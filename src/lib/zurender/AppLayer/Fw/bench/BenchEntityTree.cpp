// Keeping the entity tree in step beside its Qt peer in the same run, the
// ratios printed at the end: n expanded items each renamed once through
// LFM_EntityChanged (the tree finds an entity's items through its index)
// beside a QTreeWidget updated through a QHash of its items. Measured at
// three doubling sizes (2,500, 5,000, 10,000 items with 250, 500 and 1,000
// renames): the per-rename cost must not grow with the tree. And the
// tree's history: n folders of one entity each, all expanded, recorded and
// applied to the rebuilt tree, beside a QTreeWidget rebuilt and expanded
// again through a QSet of the expanded names; three doubling sizes too.
// And previews: a folder of n materials, each with a 48 x 48 preview,
// expanded in a tree of large images beside a QTreeWidget filled with the
// same pictures as icons (1,250, 2,500 and 5,000 materials).
// The kit's headers come before Qt's, whose keywords they use as names.
#include "KitHost.h"
#include "lidriver.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Widgets/LcTreeHistory.h"
#include "sn_api.h"
#include "FwBenchRatio.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// A root with n / 100 folders of 100 entities each.
struct Library
{
    // Builds n / 100 folders by integer division, so n = 2500 gives 25 folders and any remainder
    // of n below 100 is dropped. The entity names repeat from folder to folder, which is why the
    // benchmarks address entities by pointer and not by name.
    explicit Library(int n)
    {
        root = LiEntityCreateDirectory("library", nullptr);
        for (int f = 0; f < n / 100; ++f) {
            _LtEntity *folder = LiEntityCreateDirectory(("folder " + std::to_string(f)).c_str(), nullptr);
            LiEntitySetEntity(root, folder, nullptr, 0x20000);
            folders.push_back(folder);
            for (int i = 0; i < 100; ++i) {
                _LtEntity *e = LiEntityCreateDirectory(("material " + std::to_string(i)).c_str(), nullptr);
                LiEntitySetEntity(folder, e, nullptr, 0x20000);
                entities.push_back(e);
            }
        }
    }
    ~Library() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr;
    // Filled folder by folder, so entity i of folder f sits at index f * 100 + i; the Qt peer
    // relies on this order to pair its items with the entities.
    std::vector<_LtEntity *> folders, entities;
};

// The work grows with the tree: 2,500 items take 250 renames and 10,000 take 1,000. Both rename
// benchmarks must use this count, or their times could not be divided by each other.
int Renames(int n)
{
    return n / 10;
}

void BM_EntityTreeRenames(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    // Declared before the tree, so that the tree is destroyed first, while the entities it shows
    // still exist. The other benchmarks keep the same order.
    Library library(n);
    LcTreeCtrl tree;
    // With the root hidden the folders become the top-level items, which the loop below expands.
    tree.LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree.LFM_SetActive(1, 0);
    tree.LFM_SetEntity(library.root, 1);
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setExpanded(true);
    // Checks the last entity of the last folder: without an item for it the loop would time
    // renames that have nothing to update, so the run is marked as failed before any timing
    // starts.
    if (!tree.FindItem(library.entities.back())) {
        state.SkipWithError("the folders did not expand");
        return;
    }
    const LtData name = RlDataText("renamed");
    for (auto _ : state) {
        for (int r = 0; r < Renames(n); ++r) {
            // The step 7919 is prime and shares no factor with 2,500, 5,000 or 10,000, so no
            // entity is picked twice in a pass and the picks are scattered over the folders. With
            // 2,500 entities r = 1 gives 419 and r = 2 gives 838.
            _LtEntity *e = library.entities[(static_cast<size_t>(r) * 7919) % library.entities.size()];
            LiEntitySetVariable(e, 0x8001, &name);
            // The entity has to hold its new name before the tree is told of the change.
            tree.LFM_EntityChanged(e, 2);
        }
    }
    state.SetItemsProcessed(state.iterations() * Renames(n));
}
// The ratios in main look the times up by function name and argument, such as
// BM_EntityTreeRenames/10000, so a changed size here must be changed there too.
BENCHMARK(BM_EntityTreeRenames)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidgetHash(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    Library library(n);
    QTreeWidget tree;
    QHash<_LtEntity *, QTreeWidgetItem *> items;
    for (size_t f = 0; f < library.folders.size(); ++f) {
        auto *folder = new QTreeWidgetItem(&tree, QStringList(QString::number(f)));
        for (int i = 0; i < 100; ++i) {
            // Folder 3 and i = 7 lead to entity 307.
            _LtEntity *e = library.entities[f * 100 + static_cast<size_t>(i)];
            // The folder item owns the new item and the tree owns the folder; the hash only
            // borrows the pointers, and stays valid because no item is removed during the run.
            items.insert(e, new QTreeWidgetItem(folder, QStringList(QString::number(i))));
        }
        folder->setExpanded(true);
    }
    const LtData name = RlDataText("renamed");
    for (auto _ : state) {
        for (int r = 0; r < Renames(n); ++r) {
            _LtEntity *e = library.entities[(static_cast<size_t>(r) * 7919) % library.entities.size()];
            LiEntitySetVariable(e, 0x8001, &name);
            // The name is read back from the entity instead of being taken from the constant, so
            // the peer also pays for fetching its label from the kit.
            LtData read{};
            LiEntityGetVariable(e, 0x8001, &read);
            items.value(e)->setText(0, QString::fromUtf8(read.value.str));
        }
    }
    state.SetItemsProcessed(state.iterations() * Renames(n));
}
BENCHMARK(BM_PlainTreeWidgetHash)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// n folders of one entity each.
struct FlatLibrary
{
    explicit FlatLibrary(int n)
    {
        root = LiEntityCreateDirectory("library", nullptr);
        for (int f = 0; f < n; ++f) {
            _LtEntity *folder = LiEntityCreateDirectory(("folder " + std::to_string(f)).c_str(), nullptr);
            LiEntitySetEntity(root, folder, nullptr, 0x20000);
            // The single child gives the folder something to expand; a folder without children
            // would have no open state worth recording.
            LiEntitySetEntity(folder, LiEntityCreateDirectory("inner", nullptr), nullptr, 0x20000);
            names.push_back("folder " + std::to_string(f));
        }
    }
    ~FlatLibrary() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr;
    std::vector<std::string> names;
};

void BM_EntityTreeHistory(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    FlatLibrary library(n);
    LcTreeCtrl tree;
    tree.LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden);
    tree.LFM_SetActive(1, 0);
    tree.LFM_SetEntity(library.root, 1);
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setExpanded(true);
    for (auto _ : state) {
        // The open folders must be recorded before the update rebuilds the items. The benchmark
        // owns the history and deletes it once it has been applied, so making and deleting it are
        // part of the measured time.
        LcTreeHistory *history = tree.CreateTreeHistory(nullptr, nullptr);
        tree.UpdateControls(0);
        tree.LFM_ModifyControl(LcTreeCtrl::kAttachHistoryControl, history, 0);
        delete history;
    }
    // Each pass starts from the state the previous one restored, so a history that failed to
    // reopen the last folder shows up here after the loop. The count is compared first, which
    // makes the item n - 1 certain to exist when it is asked for its state.
    if (tree.topLevelItemCount() != n || !tree.topLevelItem(n - 1)->isExpanded())
        state.SkipWithError("the history did not open the folders again");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EntityTreeHistory)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidgetExpandedSet(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    FlatLibrary library(n);
    QTreeWidget tree;
    // Clearing deletes the old items, and the new ones belong to the tree through their parents,
    // so no pointer to an item may be kept across a call.
    auto fill = [&] {
        tree.clear();
        for (const std::string &name : library.names) {
            auto *folder = new QTreeWidgetItem(&tree, QStringList(QString::fromStdString(name)));
            new QTreeWidgetItem(folder, QStringList(QStringLiteral("inner")));
        }
    };
    fill();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        tree.topLevelItem(i)->setExpanded(true);
    for (auto _ : state) {
        // Collected before the refill, because the new items start collapsed. The folder names are
        // unique, so the text is enough to find each one again, and all n folders are open once
        // more when the next pass begins.
        QSet<QString> expanded;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (tree.topLevelItem(i)->isExpanded())
                expanded.insert(tree.topLevelItem(i)->text(0));
        fill();
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            if (expanded.contains(tree.topLevelItem(i)->text(0)))
                tree.topLevelItem(i)->setExpanded(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainTreeWidgetExpandedSet)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One folder of n materials, each with a 48 x 48 preview of its own
// colours; the same pictures as Qt images for the peer.
struct PreviewLibrary
{
    explicit PreviewLibrary(int n)
    {
        root = LiEntityCreateDirectory("library", nullptr);
        folder = LiEntityCreateDirectory("materials", nullptr);
        LiEntitySetEntity(root, folder, nullptr, 0x20000);
        for (int i = 0; i < n; ++i) {
            LtMaterial m = LiMaterialCreate();
            _LtEntity *material = LiEntityCreateMaterial(("material " + std::to_string(i)).c_str(), m);
            LiMaterialDestroy(m);
            _LtImage *image = LiImageCreate();
            // The size has to be set before the data is allocated from it.
            image->width = image->height = 48;
            LiImageAllocateData(image);
            QImage picture(48, 48, QImage::Format_RGB32);
            for (unsigned y = 0; y < 48; ++y)
                for (unsigned x = 0; x < 48; ++x) {
                    // Rows are reached through the stride, since a row may take more than its 48 *
                    // 3 = 144 bytes of pixels.
                    unsigned char *p = image->data + y * image->stride + x * 3;
                    // The casts keep the low eight bits, so the values wrap: i = 300 and x = 10
                    // give 310, stored as 54. The Qt picture is set from the stored bytes and
                    // therefore matches the preview exactly.
                    p[0] = static_cast<unsigned char>(i + x);
                    p[1] = static_cast<unsigned char>(i * 3 + y);
                    p[2] = static_cast<unsigned char>(x * y);
                    picture.setPixel(static_cast<int>(x), static_cast<int>(y), qRgb(p[0], p[1], p[2]));
                }
            const LtData preview = RlDataPointer(image);
            LiEntitySetVariable(material, 0x8040, &preview);
            LiEntitySetEntity(folder, material, nullptr, 0x20000);
            names.push_back(QString::fromStdString("material " + std::to_string(i)));
            pictures.push_back(picture);
        }
    }
    ~PreviewLibrary() { LiEntityDestroy(root); }
    _LtEntity *root = nullptr, *folder = nullptr;
    std::vector<QString> names;
    std::vector<QImage> pictures;
};

void BM_EntityTreeExpandPreviews(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    PreviewLibrary library(n);
    LcTreeCtrl tree;
    tree.LFM_ModifyStyle(0, LcTreeCtrl::kRootHidden | LcTreeCtrl::kLargeImages);
    tree.LFM_SetActive(1, 0);
    tree.LFM_SetEntity(library.root, 1);
    for (auto _ : state) {
        tree.UpdateControls(0);
        // The folder item is fetched again in each pass, because the update before it may have
        // replaced the items.
        tree.topLevelItem(0)->setExpanded(true);
    }
    QTreeWidgetItem *folder = tree.topLevelItem(0);
    // Confirms that the last material really has an item with an icon; otherwise the time would
    // cover less work than the peer does.
    if (!folder || folder->childCount() != n || folder->child(n - 1)->icon(0).isNull())
        state.SkipWithError("the materials did not show with their previews");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EntityTreeExpandPreviews)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_PlainTreeWidgetIcons(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    PreviewLibrary library(n);
    QTreeWidget tree;
    tree.setIconSize(QSize(48, 48));
    for (auto _ : state) {
        tree.clear();
        auto *folder = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("materials")));
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < n; ++i) {
            // Made without a parent and handed over in one addChildren call, which passes
            // ownership to the folder and spares the view one insertion per item.
            auto *item = new QTreeWidgetItem(QStringList(library.names[static_cast<size_t>(i)]));
            // The conversion from image to pixmap stays inside the timed loop, as part of the cost
            // of showing a preview.
            item->setIcon(0, QIcon(QPixmap::fromImage(library.pictures[static_cast<size_t>(i)])));
            items.append(item);
        }
        folder->addChildren(items);
        folder->setExpanded(true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainTreeWidgetIcons)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed; the final 0 leaves
    // a value already set in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
    // The steps run from left to right and stop at the first that fails, so the framework is
    // initialised only after the kit has started and its folder is set.
    if (StartKit(Modules::NoOpenGL) != 0 || LiControlSet(kSessionDataFolder, &folder) != 0 ||
        LfInitialise(6) != 0) {
        std::fprintf(stderr, "the framework did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    FwBenchRatio(t, "10,000 items, 1,000 renames, tree / QTreeWidget with QHash",
                 "BM_EntityTreeRenames/10000", "BM_PlainTreeWidgetHash/10000");
    // Twice the items also means twice the renames, so a steady cost per rename gives about 2: 4
    // ms against 2 ms, for example. A cost that grew in line with the tree would give about 4.
    FwBenchRatio(t, "renames, 10,000 / 5,000 items (twice the renames)", "BM_EntityTreeRenames/10000",
                 "BM_EntityTreeRenames/5000");
    FwBenchRatio(t, "renames, 5,000 / 2,500 items (twice the renames)", "BM_EntityTreeRenames/5000",
                 "BM_EntityTreeRenames/2500");
    FwBenchRatio(t, "history of 10,000 folders, tree / QTreeWidget with QSet", "BM_EntityTreeHistory/10000",
                 "BM_PlainTreeWidgetExpandedSet/10000");
    // Here the work is one step per folder, so a result near 2 means linear growth.
    FwBenchRatio(t, "history, 10,000 / 5,000 folders", "BM_EntityTreeHistory/10000",
                 "BM_EntityTreeHistory/5000");
    FwBenchRatio(t, "history, 5,000 / 2,500 folders", "BM_EntityTreeHistory/5000",
                 "BM_EntityTreeHistory/2500");
    FwBenchRatio(t, "5,000 materials with previews expanded, tree / QTreeWidget with icons",
                 "BM_EntityTreeExpandPreviews/5000", "BM_PlainTreeWidgetIcons/5000");
    FwBenchRatio(t, "previews, 5,000 / 2,500 materials", "BM_EntityTreeExpandPreviews/5000",
                 "BM_EntityTreeExpandPreviews/2500");
    FwBenchRatio(t, "previews, 2,500 / 1,250 materials", "BM_EntityTreeExpandPreviews/2500",
                 "BM_EntityTreeExpandPreviews/1250");
    // By now the benchmark functions have returned and their trees are gone, while the
    // QApplication lives until main ends.
    LfTerminate();
    benchmark::Shutdown();
    return 0;
}
