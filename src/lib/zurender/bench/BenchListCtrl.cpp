// The pages' entity list finding every one of its entries by name, at
// 1,000, 2,000 and 4,000 entries, beside a Qt list widget finding the same
// names among the same number of items (QListWidget::findItems, exact
// match), in milliseconds for all the names, with the ratios printed.
#include "BenchKitFolder.h"
#include "BenchRatioReporter.h"

#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"

#include "element/LcOwVistrelElement.h"
#include "panels/ZurenderListCtrl.h"
#include "plugindb/LcOpDB.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <QApplication>
#include <QListWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

// The module's own start of the kit, as the element's component runs it.
class LcOwVistrelElementKitAccess
{
public:
    static unsigned Initialise(const unsigned short *dir) { return LcOwVistrelElement::InitialiseKIVO(dir); }
    static void Terminate() { LcOwVistrelElement::TerminateKIVO(); }
};

namespace
{
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// Names alike at their start, as a library's are ("Material 0001" ...).
std::vector<std::string> Names(int count)
{
    // Counting from 100000 keeps each number at six digits: 4000 names run from "Material/100000"
    // to "Material/103999". They have equal length and differ only in the last four digits, so a
    // comparison has to go through the shared start before it can tell two apart.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("Material/" + std::to_string(100000 + i));
    return names;
}

void BM_ListFindByName(benchmark::State &state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = Names(count);
    _LtEntity *directory = LiEntityCreateDirectory("bench list", kEvery);
    ZurenderListCtrl list;
    // The list is tied to its directory before the first entry is put in, and the filling stays
    // outside the timed loop.
    list.SetContext(nullptr, nullptr, directory);
    for (const std::string &name : names)
        list.PutEntity(LiEntityCreateMaterial(name.c_str(), LiMaterialCreate()));
    int found = 0;
    // One pass looks up each name once, and found adds up over the passes: 1000 names in 50 passes
    // must give 50000. The check after the loop relies on that product.
    for (auto _ : state)
        for (const std::string &name : names)
            found += list.FindByName(name.c_str()) != nullptr;
    benchmark::DoNotOptimize(found);
    if (found != count * int(state.iterations()))
        state.SkipWithError("a name was not found");
    LiEntityDestroy(directory);
}
BENCHMARK(BM_ListFindByName)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_QListWidgetFindItems(benchmark::State &state)
{
    const int count = int(state.range(0));
    const std::vector<std::string> names = Names(count);
    QListWidget widget;
    // The QStrings are made ahead of the loop, so the conversion from UTF-8 is not charged to Qt's
    // side.
    std::vector<QString> texts;
    for (const std::string &name : names) {
        texts.push_back(QString::fromStdString(name));
        widget.addItem(texts.back());
    }
    int found = 0;
    // findItems gathers all matches, so it looks through the whole widget for each name. Twice the
    // names therefore means about four times the work, which is why the sizes double. A name adds
    // 1 however many items match it.
    for (auto _ : state)
        for (const QString &text : texts)
            found += !widget.findItems(text, Qt::MatchExactly).isEmpty();
    benchmark::DoNotOptimize(found);
    if (found != count * int(state.iterations()))
        state.SkipWithError("a name was not found");
}
BENCHMARK(BM_QListWidgetFindItems)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The benchmark's flags stay out of Qt's sight: Qt sees only this one-name list, ended by a
    // null pointer as argv must be.
    int qtArgc = 1;
    char name[] = "BenchListCtrl";
    char *qtArgv[] = {name, nullptr};
    QApplication qt(qtArgc, qtArgv);
    std::string base, data;
    if (!MakeBenchKitFolder(&base, &data))
        return 1;
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(data.c_str());
    // Stays 1 if the kit does not start, so the program then reports failure without running a
    // benchmark.
    int result = 1;
    if (LcOwVistrelElementKitAccess::Initialise(wide.GetString()) == 0) {
        LcOwUtil::Initialise();
        BenchRatioReporter::Layout layout;
        layout.m_unit = "ms";
        layout.m_ours_width = 30;
        layout.m_peer_width = 36;
        result = BenchRatioReporter::RunAndPrint(argc, argv,
                                                 {{"BM_ListFindByName/1000", "BM_QListWidgetFindItems/1000"},
                                                  {"BM_ListFindByName/2000", "BM_QListWidgetFindItems/2000"},
                                                  {"BM_ListFindByName/4000", "BM_QListWidgetFindItems/4000"}},
                                                 layout);
        // Shut down in the reverse of the starting order, since the utilities were started on top
        // of the kit.
        LcOwUtil::Terminate();
        LcOwVistrelElementKitAccess::Terminate();
    }
    LcOpDB::Terminate();
    LcUSysRegistry::Terminate();
    LcUResource::Terminate();
    // The quotes keep a path with spaces together as one argument for the shell.
    std::system(("rm -rf '" + base + "'").c_str());
    return result;
}
