// The attribute bar showing large nodes. A node of 50 categories, as many
// as the sheet shows (its own and 49 of 200 properties each): the sheet
// rebuilt for it (the previous node had other categories) and every page
// brought to the front once, which fills its list. A category of 10,000
// properties: the page kept from the previous node of the same categories
// and refilled (with the node's own page of six rows). Beside each, a bare
// QTabWidget of QTableWidgets (or one QTableWidget) given the same strings
// the pages show, in the same steps, the least a table in Qt can cost.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchOffscreenApp.h"
#include "BenchRatioReporter.h"
#include "TkViewingStart.h"
#include "attr/LcOmAttributeDialog.h"
#include "attr/LcOmAttributeListCtrl.h"
#include "attr/LcOmAttributeSheet.h"
#include "attr/LcOmListAttributePage.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaGroup.h"
#include "string/LcUWideStringBuffer.h"
#include "zukernel/tests/model/ModelTestSupport.h"

namespace
{

// The tabs a node shows: the node's own category and 49 of properties,
// which is as many as the sheet shows.
constexpr int kCategories = LcOmAttributeSheet::kMaxCategories;
constexpr int kPerCategory = 200;
constexpr int kLongList = 10000;

struct Started
{
    Started()
    {
        BenchOffscreenApp();
        TkStartViewing();
        LcOaPropertyAttribute::Initialise();
        LcOmAttributeDialog::Initialise();
    }
};

void Start()
{
    static Started started;
}

// The strings one table shows: its tab's name and its rows.
struct Table
{
    QString name;
    QStringList names;
    QStringList values;
};

// A review of nodes with categories of properties, and the attribute bar
// over it in a shown main window.
class Review
{
public:
    Review()
    {
        Start();
        m_kernel = std::make_unique<modeltest::ModelKernel>(nullptr);
        m_partition = new LcOaPartition;
        m_partition->SetLinearUnits(LcOaUnit::eMETRES);
    }
    ~Review()
    {
        m_window.reset();
        m_kernel.reset();
    }

    // A node of categories named prefix00 ..., each of count properties of
    // the four types in turn.
    void AddNode(const char *prefix, int categories, int count, int seed)
    {
        auto *group = new LcOaGroup;
        LcUWideStringBuffer text;
        text.SetFromUTF8String(prefix);
        group->SetUserName(text.GetString());
        for (int c = 0; c < categories; ++c) {
            char category[32];
            std::snprintf(category, sizeof category, "%s%02d", prefix, c);
            auto *attribute = new LcOaPropertyAttribute;
            attribute->SetClassNameEx(Name(category));
            LcOaPropertyVector &properties = attribute->EditProperties();
            for (int p = 0; p < count; ++p) {
                char name[32];
                std::snprintf(name, sizeof name, "Property %05d", p);
                const int value = seed + c * count + p;
                switch (p % 4) {
                case 0: {
                    LcUWideStringBuffer wide;
                    wide.SetFromUTF8String(("Line " + std::to_string(value) + "-A").c_str());
                    properties.AddWideString(Name(name), wide.GetString());
                    break;
                }
                case 1:
                    properties.AddInt32(Name(name), value);
                    break;
                case 2:
                    properties.AddFloat(Name(name), value / 8.0);
                    break;
                default:
                    properties.AddBoolean(Name(name), value % 2);
                    break;
                }
            }
            group->AddAttribute(attribute);
        }
        m_partition->AddChild(group);
        m_groups.push_back(group);
    }

    // Shows the nodes' model and makes the bar.
    void Open()
    {
        m_partition->BuildRunPaths();
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(m_partition);
        model->SetScene(scene);
        model->SetPartition(m_partition);
        model->SetName(reinterpret_cast<const unsigned short *>(u"bench"));
        model->SetFilename(reinterpret_cast<const unsigned short *>(u"bench"));
        m_kernel->Show({model});
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(700, 500);
        m_bar = new LcOmAttributeDialog();
        m_bar->Create("Attributes", m_window.get(), QSize(500, 300), 1, 1, 59413, 0);
        m_window->addDockWidget(Qt::BottomDockWidgetArea, m_bar);
        m_bar->Init(m_kernel.get());
        m_window->show();
        QApplication::processEvents();
    }

    const LcOaPathLink *Path(int node) const
    {
        return m_partition->GetRootLink()->FindChild(m_groups[size_t(node)]);
    }
    LcOmAttributeSheet *Sheet() const { return m_bar->GetSheet(); }

    // Shows the node and brings each of its pages to the front once.
    void ShowAllPages(int node)
    {
        Sheet()->Update(Path(node));
        for (int i = 0; i < Sheet()->GetPageCount(); ++i)
            Sheet()->SetActivePage(i);
        QApplication::processEvents();
    }

    // The strings the node's pages show, page by page.
    std::vector<Table> Shown(int node)
    {
        ShowAllPages(node);
        std::vector<Table> out;
        for (int i = 0; i < Sheet()->GetPageCount(); ++i) {
            auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->GetAttributePage(i));
            if (!page)
                continue;
            Table table{page->GetClassUserName(), {}, {}};
            LcOmAttributeListCtrl *list = page->GetList();
            for (int row = 0; row < list->rowCount(); ++row) {
                table.names << list->RowName(row);
                table.values << list->RowValue(row);
            }
            out.push_back(table);
        }
        return out;
    }

private:
    LcOaName *Name(const char *internal)
    {
        LcUWideStringBuffer user;
        user.SetFromUTF8String(internal);
        return m_kernel->EditNameDict()->Find(user.GetString(), internal);
    }

    std::unique_ptr<modeltest::ModelKernel> m_kernel;
    LcOaPartition *m_partition = nullptr;
    std::vector<LcOaGroup *> m_groups;
    std::unique_ptr<QMainWindow> m_window;
    LcOmAttributeDialog *m_bar = nullptr;
};

// How many of the tables have rows rows.
int TablesOf(const std::vector<Table> &tables, int rows)
{
    int count = 0;
    for (const Table &table : tables)
        count += int(table.names.size()) == rows;
    return count;
}
// The table named name; an empty one when none is.
Table Named(const std::vector<Table> &tables, const char *name)
{
    for (const Table &table : tables)
        if (table.name == QLatin1String(name))
            return table;
    return Table{};
}

// Two nodes of 50 categories of other names: each show rebuilds the sheet.
void BM_AttributeSheetShowNode(benchmark::State &state)
{
    Review review;
    review.AddNode("A", kCategories - 1, kPerCategory, 0);
    review.AddNode("B", kCategories - 1, kPerCategory, 1);
    review.Open();
    int node = 0;
    for (auto _ : state) {
        review.ShowAllPages(node);
        node = 1 - node;
    }
    const std::vector<Table> shown = review.Shown(0);
    if (shown.size() != size_t(kCategories) || TablesOf(shown, kPerCategory) != kCategories - 1)
        state.SkipWithError("the sheet did not show every category whole");
}
BENCHMARK(BM_AttributeSheetShowNode)->Unit(benchmark::kMillisecond);

// The same strings as tabs of plain tables, made anew, each brought to the
// front once.
void BM_QtTabbedTablesFill(benchmark::State &state)
{
    std::vector<Table> tables[2];
    {
        Review review;
        review.AddNode("A", kCategories - 1, kPerCategory, 0);
        review.AddNode("B", kCategories - 1, kPerCategory, 1);
        review.Open();
        tables[0] = review.Shown(0);
        tables[1] = review.Shown(1);
    }
    if (TablesOf(tables[0], kPerCategory) != kCategories - 1 ||
        TablesOf(tables[1], kPerCategory) != kCategories - 1) {
        state.SkipWithError("the sheet did not show every category whole");
        return;
    }
    QMainWindow window;
    window.resize(700, 500);
    auto *tabs = new QTabWidget;
    window.setCentralWidget(tabs);
    window.show();
    QApplication::processEvents();
    int node = 0;
    for (auto _ : state) {
        while (tabs->count() > 0) {
            QWidget *page = tabs->widget(0);
            tabs->removeTab(0);
            delete page;
        }
        for (const Table &table : tables[node]) {
            auto *list = new QTableWidget(0, 2);
            list->setHorizontalHeaderLabels({"Property", "Value"});
            list->setRowCount(int(table.names.size()));
            for (int row = 0; row < int(table.names.size()); ++row) {
                list->setItem(row, 0, new QTableWidgetItem(table.names[row]));
                list->setItem(row, 1, new QTableWidgetItem(table.values[row]));
            }
            if (list->rowCount() > 0)
                list->scrollToItem(list->item(list->rowCount() - 1, 0));
            tabs->addTab(list, table.name);
        }
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setCurrentIndex(i);
        QApplication::processEvents();
        node = 1 - node;
    }
}
BENCHMARK(BM_QtTabbedTablesFill)->Unit(benchmark::kMillisecond);

// Two nodes of the same category of 10,000 properties, other values: each
// show keeps the page and refills its list.
void BM_ListPageFill(benchmark::State &state)
{
    Review review;
    review.AddNode("L", 1, kLongList, 0);
    review.AddNode("L", 1, kLongList, 7);
    review.Open();
    review.ShowAllPages(0);
    int node = 1;
    for (auto _ : state) {
        review.Sheet()->Update(review.Path(node));
        QApplication::processEvents();
        node = 1 - node;
    }
    const std::vector<Table> shown = review.Shown(0);
    if (Named(shown, "L00").names.size() != kLongList)
        state.SkipWithError("the page did not show every property");
}
BENCHMARK(BM_ListPageFill)->Unit(benchmark::kMillisecond);

// The same strings refilled into one plain table, as the page's list does.
void BM_QtTableWidgetFill(benchmark::State &state)
{
    std::vector<Table> tables[2];
    {
        Review review;
        review.AddNode("L", 1, kLongList, 0);
        review.AddNode("L", 1, kLongList, 7);
        review.Open();
        tables[0] = {Named(review.Shown(0), "L00")};
        tables[1] = {Named(review.Shown(1), "L00")};
    }
    if (tables[0][0].names.size() != kLongList || tables[1][0].names.size() != kLongList) {
        state.SkipWithError("the page did not show every property");
        return;
    }
    QMainWindow window;
    window.resize(700, 500);
    auto *list = new QTableWidget(0, 2);
    list->setHorizontalHeaderLabels({"Property", "Value"});
    window.setCentralWidget(list);
    window.show();
    QApplication::processEvents();
    int node = 1;
    for (auto _ : state) {
        const Table &table = tables[node][0];
        list->setUpdatesEnabled(false);
        list->setRowCount(0);
        list->setRowCount(int(table.names.size()));
        for (int row = 0; row < int(table.names.size()); ++row) {
            list->setItem(row, 0, new QTableWidgetItem(table.names[row]));
            list->setItem(row, 1, new QTableWidgetItem(table.values[row]));
        }
        if (list->rowCount() > 0)
            list->scrollToItem(list->item(list->rowCount() - 1, 0));
        list->setUpdatesEnabled(true);
        list->viewport()->repaint();
        QApplication::processEvents();
        node = 1 - node;
    }
}
BENCHMARK(BM_QtTableWidgetFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_AttributeSheetShowNode", "BM_QtTabbedTablesFill"}, {"BM_ListPageFill", "BM_QtTableWidgetFill"}},
        BenchRatioReporter::Layout{26, 22, 12, 3, "ms"});
}
