// The archive manager showing an archive of 2,500, 5,000 and 10,000
// entities as a tree (the archive's folder expanded) and as a list (the
// folder listed), beside a QTreeWidget and a QListWidget filled with the
// same names and an icon each, in the same run; the ratios are printed at
// the end for each size.
#include "WlBench.h"

#include "Api/LcPrompter.h"
#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LcCWnd.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "lisesman.h"
#include "sn_store.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Answers the file question with a preset path and no dialog, so that the open command can run
// unattended.
class FilePrompter : public LcPrompter
{
public:
    bool ChooseFileToOpenOrSave(QWidget *, int, const std::string &, const std::string &, const std::string &,
                                std::string &chosen) override
    {
        chosen = path;
        return true;
    }
    std::string path;
};

// The temporary folder main makes before the benchmarks run and removes after them; ArchiveOf
// writes into it.
std::string g_folder;

// Both sides of each comparison use these names. As text "entity 10" sorts before "entity 2", so
// creation order is not sorted order and sorting has real work to do.
std::string Name(int i)
{
    return "entity " + std::to_string(i);
}

// An archive file of one folder holding n entities.
std::string ArchiveOf(int n)
{
    // An archive already written is reused: the tree and list benchmarks share each size, and the
    // library may call a benchmark function several times while it settles the iteration count.
    const std::string path = g_folder + "/bench" + std::to_string(n) + ".rla";
    if (access(path.c_str(), R_OK) == 0)
        return path;
    _LtEntity *folder = LiEntityCreateDirectory("Folder", nullptr);
    for (int i = 0; i < n; ++i)
        LiEntitySetEntity(folder, LiEntityCreateDirectory(Name(i).c_str(), nullptr), nullptr, 0x30000);
    _LtEntity *top = LiEntityCreateDirectory("Top", nullptr);
    LiEntitySetEntity(top, folder, nullptr, 0x30000);
    LiEntitySave(top, path.c_str());
    unlink((path + ".bak").c_str());
    LiEntityDestroy(top);
    return path;
}

// The manager with the archive of n entities open and its folder selected.
struct Opened
{
    // The prompter gets its path and is installed before the open command, which has no other
    // source for the file name here.
    explicit Opened(int n)
    {
        prompter.path = ArchiveOf(n);
        previous = LcPrompter::Set(&prompter);
        parent.resize(300, 600);
        widget.Create(&parent, "Archive Manager", 0);
        manager = dynamic_cast<LcArchiveManager *>(widget.GetWindow());
        manager->resize(300, 600);
        manager->Command(LcArchiveManager::kOpenArchive);
        // Looks among the root's children for the one whose variable 6 points to an entity named
        // "Top", and takes that entity's first child as the folder. With no match folder stays
        // null.
        for (_LtEntity *child : LfEntityChildren(manager->Root())) {
            _LtEntity *top = nullptr;
            LtData d{};
            if (!(LiEntityGetVariable(child, 6, &d) & 2))
                top = static_cast<_LtEntity *>(d.value.ptr);
            if (top && LfEntityName(top) == "Top")
                folder = LfEntityChildren(top).empty() ? nullptr : LfEntityChildren(top).front();
        }
    }
    // The folder is selected again and the archive closed while the widget still lives. The
    // earlier prompter is put back before this object's own prompter is destroyed, so no dangling
    // pointer stays installed.
    ~Opened()
    {
        if (manager) {
            _LtEntityRef node{folder, nullptr};
            manager->LFM_UpdateSelectEntity(&node, nullptr);
            manager->Command(LcArchiveManager::kCloseArchive);
        }
        LcPrompter::Set(previous);
    }
    // The work that is timed: selecting the folder, then setting the archive type. Opening the
    // archive stays outside the loop.
    void Show()
    {
        _LtEntityRef node{folder, nullptr};
        manager->LFM_UpdateSelectEntity(&node, nullptr);
        widget.SetArchiveType(0);
    }
    FilePrompter prompter;
    LcPrompter *previous = nullptr;
    // Declared before widget and so destroyed after it: the handle goes while the parent window
    // still exists.
    LcCWnd parent;
    LcWidgetArchiveManager widget;
    LcArchiveManager *manager = nullptr;
    _LtEntity *folder = nullptr;
};

void BM_ArchiveManagerTree(benchmark::State &state)
{
    Opened opened(static_cast<int>(state.range(0)));
    for (auto _ : state)
        opened.Show();
    // Counts entities, not passes: 10 iterations at 2,500 entities report 25,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArchiveManagerList(benchmark::State &state)
{
    Opened opened(static_cast<int>(state.range(0)));
    // Toggled once, before timing, since a second toggle would leave the list view again.
    opened.manager->Command(LcArchiveManager::kToggleView);
    for (auto _ : state)
        opened.Show();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Called once per benchmark, outside the loop; the items then share the icon's data, as QIcon
// copies are implicitly shared. A pixmap needs the application object, which main makes first.
QIcon Icon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkYellow);
    return QIcon(pixmap);
}

void BM_QTreeWidget(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const QIcon icon = Icon();
    QTreeWidget tree;
    tree.resize(300, 600);
    for (auto _ : state) {
        // Clearing is part of the timed pass, so each pass after the first also pays for deleting
        // the previous items.
        tree.clear();
        auto *top = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Top")));
        top->setIcon(0, icon);
        auto *folder = new QTreeWidgetItem(top, QStringList(QStringLiteral("Folder")));
        folder->setIcon(0, icon);
        for (int i = 0; i < n; ++i)
            (new QTreeWidgetItem(folder, QStringList(QString::fromStdString(Name(i)))))->setIcon(0, icon);
        // Sorted once after filling, unlike the list benchmark, where sorting is on during
        // insertion and each item is placed as it arrives.
        tree.sortItems(0, Qt::AscendingOrder);
        // Both levels are expanded, because the folder's rows show only when its parent is open
        // too.
        tree.expandItem(top);
        tree.expandItem(folder);
        tree.setCurrentItem(folder);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_QListWidget(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const QIcon icon = Icon();
    QListWidget list;
    list.resize(300, 600);
    list.setSortingEnabled(true);
    for (auto _ : state) {
        list.clear();
        for (int i = 0; i < n; ++i)
            new QListWidgetItem(icon, QString::fromStdString(Name(i)), &list);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Each size is appended to the registered name, giving keys such as "BM_QTreeWidget/2500", which
// main looks up for the ratios.
BENCHMARK(BM_ArchiveManagerTree)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTreeWidget)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveManagerList)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QListWidget)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication reads it; the final 0 keeps a platform already chosen in the
    // environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    WlBenchQuietHost host;
    if (!WlBenchStart(host))
        return 1;
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/wlarchivebench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    _LtEntity *session = LiEntityCreateSession("bench", nullptr);
    benchmark::Initialize(&argc, argv);
    FwBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto &t = reporter.times;
    for (const char *n : {"2500", "5000", "10000"}) {
        const std::string s = std::string("/") + n;
        // Prints a ratio only when both times exist, so a filtered run skips the pair. Times of 30
        // and 20 print 1.50: above 1 the manager is slower than its Qt peer.
        const auto ratio = [&](const char *ours, const char *peer) {
            const std::string a = ours + s, b = peer + s;
            if (t.count(a) && t.count(b))
                std::printf("%s / %s at %s entities: %.2f\n", ours, peer, n, t.at(a) / t.at(b));
        };
        ratio("BM_ArchiveManagerTree", "BM_QTreeWidget");
        ratio("BM_ArchiveManagerList", "BM_QListWidget");
    }
    // The session outlives every benchmark that creates entities and ends before the host is
    // stopped.
    LiEntityDestroy(session);
    WlBenchStop();
    benchmark::Shutdown();
    std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}
