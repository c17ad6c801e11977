// The selection and search sets bar over a review of a small plant built in
// code, whose items and properties the tests know: naming new sets, marking
// sets (the review selection and the combined find), unmarking when the
// selection is made elsewhere, dragging sets within the list, renaming,
// the sets' comments, and the sets' comment source.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "../comments/TableRenumberer.h"
#include "../desktop/DesktopTestHost.h"
#include "../kernel/Win32KernelFixture.h"
#include "../offscreen/OffscreenTestSupport.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "comment/LcOpComment.h"
#include "comment/LcOpCommentElement.h"
#include "doc/LcOmDoc.h"
#include "find/LcOpFindCondition.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "name/LcOaNameDict.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelectionSetList.h"
#include "lists/LcOmListCtrl.h"
#include "sets/LcOmSelSetCommentPlugin.h"
#include "sets/LcOmSelectionSetBar.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "watcher/LcOpStateWatcher.h"
#include "../DisplayWait.h"

namespace
{

using SetsDoc = offscreentest::CubeKernelOf<LcOmDoc>;

// Widens byte by byte, which is right for ASCII alone. Text with other characters has to be given
// as a u"" literal instead.
std::u16string U(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// Views the string's own buffer as the library's character type and copies nothing, so the result
// is valid just as long as the string. In W(U(name)) the temporary lives to the end of the full
// expression, which covers the call it is passed to.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// A buffer that stays null after the conversion gives an empty string, as building a std::string
// from a null pointer is not allowed.
std::string Utf8(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

// A watcher that writes the review selection as the view does.
class Selector : public LcOpStateWatcher
{
public:
    // Joins the state without watching anything. Notify is therefore empty, and the object serves
    // just as a writer other than the bar.
    explicit Selector(LcOpState *state) { BeginNoWatch(state); }
    // BeginWrite has to succeed before the element may be edited with the write lock, and EndWrite
    // closes the write. The bar sees the result as a selection that it did not make itself.
    void Select(const LcOpSelection &selection)
    {
        ASSERT_EQ(BeginWrite(LcOpSelectionElement::GetClass(), 0), 1);
        LcOpSelectionElement *element = LcOpSelectionElement::Edit(GetState(), GetWriteLock());
        ASSERT_NE(element, nullptr);
        element->Set(selection);
        EndWrite(1);
    }
    void Notify(unsigned, Access) override {}
};

// The fixture is also the bar's site, so commands the bar does not carry out itself arrive in
// SendCommand and can be checked. The document, the frame and the bar are built anew for each
// test.
class SetsBarTest : public ::testing::Test, public LcOmSelectionSetBarSite
{
public:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
        LcOmSelectionSetBar::Initialise();
        LcOaPropertyAttribute::Initialise();
        // The module's name is the first part of the keys in m_strings, as in
        // "zuguisets_res_13152". Module and strings are in place before the bar is created, so the
        // bar can find its texts from the start.
        m_module = std::make_unique<LcOmResourceModule>("zuguisets");
        // Kept so that TearDown can put it back; the handle is global and would otherwise still
        // point to this fixture's module in later tests.
        m_previous = LcOmWin32GetGResourceHandle();
        LcOmWin32SetGResourceHandle(m_module.get());
        for (const auto &[key, text] : m_strings)
            LcUResource::AddString(key.c_str(), W(text));
        m_doc = std::make_unique<SetsDoc>();
        m_doc->Show(MakePlant());
        // Runs after Show, since it walks the path links of the partition the document now holds.
        // Select and Show rely on the two maps it fills.
        Label(m_doc->GetPartition()->GetRootLink());
        m_frame = std::make_unique<desktoptest::MainWindow>(m_doc.get());
        m_frame->resize(500, 500);
        m_bar = std::make_unique<LcOmSelectionSetBar>();
        m_bar->SetSite(this);
        ASSERT_EQ(m_bar->Create("Sets", m_frame.get(), QSize(180, 400), 1, 0, LcOmSelectionSetBar::kBarId, 0),
                  1);
        m_frame->addDockWidget(Qt::RightDockWidgetArea, m_bar.get());
        m_frame->show();
        // The tests send mouse events to positions taken from the list's rows, so the window has
        // to be on the display before any test begins.
        ASSERT_TRUE(displaywait::Exposed(m_frame.get()));
        ASSERT_EQ(m_bar->Init(m_doc.get()), 1);
        m_selector = std::make_unique<Selector>(m_doc.get());
    }
    // Takes things down in the reverse order of SetUp. The selector and the bar both work on the
    // document, so they go before it, and the libraries are terminated when no object of theirs is
    // in use here.
    void TearDown() override
    {
        m_selector.reset();
        // Docking made the bar a child of the frame, and a Qt widget deletes its children.
        // Releasing the bar first takes it out of the frame, so it is not deleted twice.
        m_bar.reset();
        m_frame.reset();
        m_doc.reset();
        for (const auto &entry : m_strings)
            LcUResource::RemoveString(entry.first.c_str());
        LcOmWin32SetGResourceHandle(m_previous);
        LcOaPropertyAttribute::Terminate();
        LcOmSelectionSetBar::Terminate();
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }

    // Records the id and does nothing else, so a test can tell the commands passed on to the
    // window from those the bar carried out.
    void SendCommand(unsigned id) override { m_commands.push_back(id); }

    // The plant's properties and the searches' conditions both take their names from the
    // document's dictionary through this method, so a search for "Name" in "Equipment" means the
    // very names the items carry.
    LcOaName *Name(const char *internal) { return m_doc->EditNameDict()->Find(W(U(internal)), internal); }

    // The plant: two pumps and a wall side by side, each a group holding a
    // box, with an "Equipment" or "Material" category naming it.
    LcOpModel *MakePlant()
    {
        // Each box is one unit wide and begins at the item's x. Pump 1 spans 0 to 1, Pump 2 spans
        // 3 to 4 and Wall A spans 6 to 7, and the bounds expected of the comment source rest on
        // these numbers.
        auto *partition = new LcOaPartition;
        const struct
        {
            const char *name;
            const char *category;
            double x;
        } items[] = {{"Pump 1", "Equipment", 0.0}, {"Pump 2", "Equipment", 3.0}, {"Wall A", "Material", 6.0}};
        for (const auto &item : items) {
            auto *group = new LcOaGroup;
            // The user name is what Label reads to map names to links, while the property added
            // below holds the same text for the searches to find.
            group->SetUserName(W(U(item.name)));
            auto *attribute = new LcOaPropertyAttribute;
            attribute->SetClassNameEx(Name(item.category));
            attribute->EditProperties().AddWideString(Name("Name"), W(U(item.name)));
            group->AddAttribute(attribute);
            group->AddChild(new modeltest::BoxGeometry(LcLPos3f(item.x, 0, 0), LcLPos3f(item.x + 1, 1, 1),
                                                       LcLVec3f(0.5, 0.5, 0.5)));
            partition->AddChild(group);
        }
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        // The scene and the model are given the same partition, so the geometry shown and the tree
        // of items are one structure.
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(W(u"plant"));
        model->SetFilename(W(u"plant"));
        return model;
    }
    // Walks the children of the link depth first and notes the named ones in both directions. A
    // null link has no children and ends the walk. The names have to be unique, as a second item
    // of the same name would replace the first in m_links.
    void Label(const LcOaPathLink *link)
    {
        for (const LcOaPathLink *c = link ? link->GetFirstChild() : nullptr; c; c = c->GetNextSibling()) {
            const std::string name = Utf8(c->GetNode()->GetUserNameEx());
            if (!name.empty()) {
                m_links[name] = c;
                m_names[c] = name;
            }
            // Also goes below links without a name, so a named item under an unnamed one is still
            // found.
            Label(c);
        }
    }
    // An unknown name makes at() throw, so a misspelt item fails the test at once instead of
    // giving a smaller selection.
    LcOpSelection Select(const std::vector<std::string> &names)
    {
        LcOpSelection s;
        for (const std::string &n : names)
            s.AddPath(m_links.at(n));
        return s;
    }
    // Gives the names sorted and joined by commas, so the order in which paths were added does not
    // matter: Pump 2 and then Pump 1 reads "Pump 1,Pump 2". A path that is not in the map, such as
    // the box inside a group, shows as "<other>".
    std::string Show(const LcOpSelection &s) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < s.GetNumPaths(); ++i) {
            auto it = m_names.find(s.GetPath(i));
            names.push_back(it == m_names.end() ? "<other>" : it->second);
        }
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string &n : names)
            out += (out.empty() ? "" : ",") + n;
        return out;
    }
    // A missing element and an empty selection both read as an empty string.
    std::string ReviewSelection() const
    {
        const LcOpSelectionElement *element = LcOpSelectionElement::Get(m_doc.get());
        return element ? Show(element->Get()) : "";
    }

    // A search over the whole model for items whose category's "Name" is
    // the text.
    LcOpFindSpec NameSearch(const char *category, const char *name)
    {
        // SelectAll makes the whole model the scope, which lets the bar combine several of these
        // searches. The condition has no flags, so by itself it does not begin a new group.
        LcOpFindSpec spec;
        spec.SelectAll();
        LcOaData value;
        value.SetWideString(W(U(name)));
        spec.AddCondition(
            LcOpFindCondition(Name(category), Name("Name"), 0, LcOpFindCondition::eEQUALS, value));
        return spec;
    }
    // Stores the items themselves, as opposed to SearchSet, which stores the search that finds
    // them. An empty list of items gives a set that selects nothing.
    LcOpSelectionSet SelectionSet(const std::string &name, const std::vector<std::string> &items)
    {
        LcOpSelectionSet set;
        set.m_name.SetFromUTF8String(name.c_str());
        set.m_content.SetExplicitSelection(Select(items));
        return set;
    }
    LcOpSelectionSet SearchSet(const std::string &name, const LcOpFindSpec &spec)
    {
        LcOpSelectionSet set;
        set.m_name.SetFromUTF8String(name.c_str());
        set.m_content.SetImplicitFindSpec(spec);
        return set;
    }
    // Replaces the review's sets, as a document load would.
    void PutSets(const std::vector<LcOpSelectionSet> &sets)
    {
        // The lock covers clearing and adding together and is released when the method returns.
        // The list is thus replaced as a whole before the caller looks at the bar.
        LcOpAutoLock lock(LcOpSelectionSetsElement::GetClass(), m_doc.get(), 0u);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Edit(m_doc.get(), lock);
        ASSERT_NE(element, nullptr);
        element->Clear();
        for (LcOpSelectionSet set : sets)
            element->Add(set);
    }
    // Reads the list through the bar, so it shows what the bar works with. Without a list the
    // result is empty, the same as for a list of no sets.
    std::vector<std::string> SetNames() const
    {
        std::vector<std::string> names;
        if (const LcOpSelectionSetList *sets = m_bar->GetCurrentSetList())
            for (int i = 0; i < sets->Size(); ++i)
                names.push_back(Utf8((*sets)[i]->m_name.GetString()));
        return names;
    }
    // Needs a current list and an index within it; neither is checked here. The pointer belongs to
    // the list, so fetch it again after the sets have changed.
    const LcOpSelectionSet *SetAt(int i) const { return (*m_bar->GetCurrentSetList())[i]; }

    // A mouse event on the list's viewport, as the window system sends it.
    void Mouse(QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event is delivered before sendEvent returns, so a test can check the bar directly
        // afterwards. The button is the one that changed and buttons are those held down: a move
        // while dragging has NoButton and LeftButton.
        QWidget *viewport = m_bar->GetList()->viewport();
        QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    // The rectangle is in viewport coordinates, which is what Mouse, ClickRow and the context menu
    // expect.
    QRect RowRect(int row) const
    {
        QTableView *list = m_bar->GetList();
        return list->visualRect(list->model()->index(row, 0));
    }
    // A plain click marks this row alone. With Ctrl the row is added to the marks, or taken out of
    // them if it was marked already.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(m_bar->GetList()->viewport(), Qt::LeftButton, modifiers, RowRect(row).center());
    }

    std::unique_ptr<LcOmResourceModule> m_module;
    const LcOmResourceModule *m_previous = nullptr;
    // The stems of new sets, "Set" and "Search", and the comment source's name "Sets" come from
    // these texts. The tests' expected names depend on them.
    const std::vector<std::pair<std::string, std::u16string>> m_strings = {
        {"zuguisets_res_13152", u"Set"},
        {"zuguisets_res_13450", u"Search"},
        {"zuguisets_res_13159", u"Sets"},
    };
    std::unique_ptr<SetsDoc> m_doc;
    std::unique_ptr<desktoptest::MainWindow> m_frame;
    std::unique_ptr<LcOmSelectionSetBar> m_bar;
    std::unique_ptr<Selector> m_selector;
    // Together with m_names this leads from an item's name to its link and back. The links belong
    // to the document, so the maps are of use just while it exists.
    std::map<std::string, const LcOaPathLink *> m_links;
    std::map<const LcOaPathLink *, std::string> m_names;
    std::vector<unsigned> m_commands;
};

TEST_F(SetsBarTest, ANewSetTakesItsStemAndTheFirstFreeNumber)
{
    // The number is the lowest one not taken, not one more than the highest: with Set1 and Set3
    // there, the new set is Set2. Each stem counts for itself, so Set1 does not stand in the way
    // of a search.
    const struct
    {
        std::vector<std::string> existing;
        int search;
        std::string made;
    } cases[] = {
        {{}, 0, "Set1"},
        {{"Set1", "Set3"}, 0, "Set2"},
        {{"Set1", "Set2"}, 0, "Set3"},
        {{"Set2"}, 0, "Set1"},
        // Names compare exactly.
        {{"set1", "Set 1"}, 0, "Set1"},
        {{"Set1", "Search1"}, 1, "Search2"},
    };
    // Made once before the loop, as replacing the sets leaves the review's selection alone. The
    // check at the end relies on Pump 2 still being selected.
    m_selector->Select(Select({"Pump 2"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.made);
        std::vector<LcOpSelectionSet> sets;
        for (const std::string &name : c.existing)
            sets.push_back(SelectionSet(name, {"Wall A"}));
        PutSets(sets);
        ASSERT_EQ(m_bar->AddSelectionSet(c.search), 1);
        // The new set is expected at the end of the list, also when its number fills a gap: Set1,
        // Set3, Set2.
        std::vector<std::string> expected = c.existing;
        expected.push_back(c.made);
        EXPECT_EQ(SetNames(), expected);
        EXPECT_EQ(m_bar->GetList()->model()->rowCount(), int(expected.size()));
    }
    // The selection set holds the review's selection when it was made.
    PutSets({});
    ASSERT_EQ(m_bar->AddSelectionSet(0), 1);
    EXPECT_FALSE(SetAt(0)->m_content.IsImplicit());
    EXPECT_EQ(Show(SetAt(0)->m_content.GetExplicitSelection()), "Pump 2");
}

// Marks three sets one after the other and follows two results: the review selection, which is the
// union of the marked sets' items, and the current find, which exists just as long as searches
// alone are marked.
TEST_F(SetsBarTest, MarkedSetsSelectTheirItemsAndCombineCompatibleFinds)
{
    PutSets({SearchSet("Pumps one", NameSearch("Equipment", "Pump 1")),
             SearchSet("Pumps two", NameSearch("Equipment", "Pump 2")), SelectionSet("Wall", {"Wall A"})});
    ClickRow(0);
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({0}));
    EXPECT_EQ(ReviewSelection(), "Pump 1");
    ClickRow(1, Qt::ControlModifier);
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({0, 1}));
    EXPECT_EQ(ReviewSelection(), "Pump 1,Pump 2");
    // The current find is both searches' conditions, the second as an
    // alternative group.
    const LcOpFindSpec &find = LcOpFindSpecElement::Get(m_doc.get())->Get();
    // This reference is used up to the next click and no further. Later checks fetch the element
    // again, since a click may replace it.
    ASSERT_EQ(find.GetNumConditions(), 2);
    EXPECT_EQ(find.GetCondition(0)->GetFlags() & LcOpFindCondition::eNEW_GROUP, 0u);
    EXPECT_EQ(find.GetCondition(1)->GetFlags() & LcOpFindCondition::eNEW_GROUP, 0x40u);
    // A selection set among them: no find stands for the union any more.
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(ReviewSelection(), "Pump 1,Pump 2,Wall A");
    EXPECT_EQ(LcOpFindSpecElement::Get(m_doc.get())->Get().GetNumConditions(), 0);
    // Unmarking every set empties the review selection.
    ClickRow(0, Qt::ControlModifier);
    ClickRow(1, Qt::ControlModifier);
    ClickRow(2, Qt::ControlModifier);
    EXPECT_TRUE(m_bar->GetMarkedItems().empty());
    EXPECT_EQ(ReviewSelection(), "");
}

TEST_F(SetsBarTest, ASearchOverAnotherScopeIsNotCombined)
{
    LcOpFindSpec narrow = NameSearch("Equipment", "Pump 2");
    // Replaces the whole-model scope by one item. A single find has one scope, so it cannot stand
    // for this search and the one over the whole model at once; the union of their items is still
    // selected, but the current find is left empty.
    narrow.SetExplicitSelection(Select({"Pump 2"}));
    PutSets({SearchSet("All", NameSearch("Equipment", "Pump 1")), SearchSet("Narrow", narrow)});
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    EXPECT_EQ(ReviewSelection(), "Pump 1,Pump 2");
    EXPECT_EQ(LcOpFindSpecElement::Get(m_doc.get())->Get().GetNumConditions(), 0);
}

TEST_F(SetsBarTest, ASelectionMadeElsewhereUnmarksTheSetsButMakeCurrentDoesNot)
{
    PutSets({SelectionSet("Pumps", {"Pump 1", "Pump 2"}), SelectionSet("Wall", {"Wall A"})});
    ClickRow(0);
    ASSERT_EQ(m_bar->GetMarkedItems(), std::vector<int>({0}));
    // Written by another watcher and not by the bar. The marks must go, because they no longer say
    // what is selected, while the new selection has to stay as it was written.
    m_selector->Select(Select({"Wall A"}));
    EXPECT_TRUE(m_bar->GetMarkedItems().empty());
    EXPECT_EQ(ReviewSelection(), "Wall A");

    // Through the sets' comment source, as the comments board does.
    LcOmCommentPlugin *plugin =
        LcOmCommentPlugin::FromPlugin(LcOpDB::GetPluginByName(LcOmSelSetCommentPlugin::kName));
    ASSERT_NE(plugin, nullptr);
    std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_doc.get()));
    // Begin stands on the first set, so one step leads to Wall at index 1.
    it->Next();
    static_cast<LcOmCommentIt *>(it.get())->MakeCurrent(-1);
    // Wall A was selected before the call already, so the mark is what shows that MakeCurrent
    // worked. It also shows that the bar does not take its own selection for one made elsewhere.
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({1}));
    EXPECT_EQ(ReviewSelection(), "Wall A");
    // A copy of the iterator stands on the same set and marks nothing by itself.
    std::unique_ptr<LcOmCommentIt> copy(static_cast<LcOmCommentIt *>(it.get())->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({1}));
    // A new iterator starts again at the first set, so this time the marks and the selection both
    // have to change.
    it.reset(plugin->Begin(m_doc.get()));
    static_cast<LcOmCommentIt *>(it.get())->MakeCurrent(-1);
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({0}));
    EXPECT_EQ(ReviewSelection(), "Pump 1,Pump 2");
    // The next selection from elsewhere unmarks again.
    m_selector->Select(Select({"Pump 2"}));
    EXPECT_TRUE(m_bar->GetMarkedItems().empty());
}

// Sets dropped on a row go in front of it, and those dropped below the last row go to the end. The
// marks follow the sets that were moved, or move to the copies.
TEST_F(SetsBarTest, DraggedSetsMoveOrCopyWhereTheyAreDropped)
{
    // In the case "down", A is dropped on D at row 3 and stands before it, at index 2 once its old
    // place has closed up. In "copied", the originals stay, so the two copies land at 3 and 4 and
    // push D to the end.
    const struct
    {
        const char *what;
        std::vector<int> marked;
        int pressRow;
        int releaseRow; // -1: below the last row
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> names;
        std::vector<int> markedAfter;
    } cases[] = {
        {"onto itself", {1}, 1, 1, Qt::NoModifier, {"A", "B", "C", "D"}, {1}},
        {"below the last", {1}, 1, -1, Qt::NoModifier, {"A", "C", "D", "B"}, {3}},
        {"down", {0}, 0, 3, Qt::NoModifier, {"B", "C", "A", "D"}, {2}},
        {"up, two at once", {2, 3}, 3, 0, Qt::NoModifier, {"C", "D", "A", "B"}, {0, 1}},
        {"copied", {0, 1}, 0, 3, Qt::ControlModifier, {"A", "B", "C", "A (1)", "B (1)", "D"}, {3, 4}},
        {"copied onto itself", {2}, 2, 2, Qt::ControlModifier, {"A", "B", "C", "D"}, {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"}), SelectionSet("C", {"Wall A"}),
                 SelectionSet("D", {"Pump 1"})});
        // Marks the rows without a click, so that two sets can be marked before the press. The
        // press then lands on a row that is marked already, and both sets are dragged.
        m_bar->MarkItems(c.marked, 1);
        const QPoint press = RowRect(c.pressRow).center();
        // The release point is 10 pixels below the last row, or one pixel inside the top edge of
        // the row meant. The top edge is where a set dropped on that row goes in.
        const QPoint release = c.releaseRow < 0 ? RowRect(3).bottomLeft() + QPoint(5, 10)
                                                : RowRect(c.releaseRow).topLeft() + QPoint(5, 1);
        Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // The press alone does not start a drag. Moving 20 pixels with the button held does, as
        // the next check confirms.
        Mouse(QEvent::MouseMove, press + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(m_bar->IsDragging());
        ASSERT_NE(m_bar->GetDragOverlay(), nullptr);
        EXPECT_TRUE(m_bar->GetDragOverlay()->isVisible());
        // Ctrl comes in after the drag has begun, since it is its state at the drop that decides
        // between moving and copying. A press with Ctrl would be about the marks instead.
        Mouse(QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton, c.modifiers);
        Mouse(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton, c.modifiers);
        EXPECT_FALSE(m_bar->IsDragging());
        // The overlay is hidden at the end of a drag and not destroyed, so the pointer can still
        // be used here.
        EXPECT_FALSE(m_bar->GetDragOverlay()->isVisible());
        EXPECT_EQ(SetNames(), c.names);
        EXPECT_EQ(m_bar->GetMarkedItems(), c.markedAfter);
    }
    // The moved sets keep their items.
    EXPECT_EQ(Show(SetAt(3)->m_content.GetExplicitSelection()), "Pump 1");
}

TEST_F(SetsBarTest, ReleasingTheButtonOutsideAnEventAbandonsTheDrag)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"})});
    m_bar->MarkItems({0}, 1);
    const QPoint press = RowRect(0).center();
    Mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, press + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(m_bar->IsDragging());
    // A move without the button: the release went elsewhere.
    Mouse(QEvent::MouseMove, RowRect(1).center(), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(m_bar->IsDragging());
    // The drag has ended by now, so this late release must not drop anything: A would otherwise
    // have moved.
    Mouse(QEvent::MouseButtonRelease, RowRect(1).center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(SetNames(), std::vector<std::string>({"A", "B"}));
}

TEST_F(SetsBarTest, RenamingAllowsAnExistingNameAndAnEmptyTextKeepsTheOld)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"})});
    // The cases build on each other, as the sets are not put back in between. The first makes both
    // names A, the empty text of the second leaves them so, and the third then renames row 0
    // alone.
    const struct
    {
        int row;
        std::u16string text;
        std::vector<std::string> names;
    } cases[] = {
        {1, u"A", {"A", "A"}},
        {0, u"", {"A", "A"}},
        {0, u"50% & %s", {"50% & %s", "A"}},
    };
    for (const auto &c : cases) {
        m_bar->EndLabelEdit(c.row, W(c.text));
        EXPECT_EQ(SetNames(), c.names);
    }
    // The name shows literally in the list.
    EXPECT_EQ(m_bar->GetList()->model()->index(0, 0).data().toString(), QString("50% & %s"));

    // Through the list's own editor: F2 opens it on the marked set.
    m_bar->MarkItems({1}, 1);
    // The rows behind the editor are the same as above, with row 1 still named A from the first
    // case, which is the text the editor has to open with.
    m_bar->GetList()->setFocus();
    QTest::keyClick(m_bar->GetList(), Qt::Key_F2);
    ASSERT_TRUE(m_bar->GetList()->isVisible());
    QLineEdit *editor = m_bar->GetLabelEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QString("A"));
    editor->setText("Wall set");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over through a queued call.
    QApplication::processEvents();
    EXPECT_EQ(SetNames(), std::vector<std::string>({"50% & %s", "Wall set"}));
    // The editor is gone once the edit has ended, so a null pointer is how a test can tell that no
    // rename is under way.
    EXPECT_EQ(m_bar->GetLabelEditor(), nullptr);
    // Escape cancels the edit.
    QTest::keyClick(m_bar->GetList(), Qt::Key_F2);
    ASSERT_NE(m_bar->GetLabelEditor(), nullptr);
    m_bar->GetLabelEditor()->setText("dropped");
    // The check directly below needs no event loop: Escape ends the edit at once, and the text
    // typed before it must not reach the set.
    QTest::keyClick(m_bar->GetLabelEditor(), Qt::Key_Escape);
    EXPECT_EQ(m_bar->GetLabelEditor(), nullptr);
    EXPECT_EQ(SetNames(), std::vector<std::string>({"50% & %s", "Wall set"}));
}

TEST_F(SetsBarTest, DeleteRemovesTheMarkedSetsAndEmptiesTheSelection)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"}), SelectionSet("C", {"Wall A"})});
    ClickRow(0);
    // A and C are marked with B between them, so the deletion has to cope with rows that are not
    // next to each other and with C moving up when A goes.
    ClickRow(2, Qt::ControlModifier);
    EXPECT_EQ(ReviewSelection(), "Pump 1,Wall A");
    m_bar->GetList()->setFocus();
    QTest::keyClick(m_bar->GetList(), Qt::Key_Delete);
    EXPECT_EQ(SetNames(), std::vector<std::string>({"B"}));
    EXPECT_TRUE(m_bar->GetMarkedItems().empty());
    EXPECT_EQ(ReviewSelection(), "");
}

// Follows comments both ways: from the set in focus into the review's comment element, and from an
// edit of that element back into the set. The owner's name kept in the element decides whether an
// edit belongs to the bar.
TEST_F(SetsBarTest, TheSetInFocusShowsItsCommentsAndTakesTheirEdits)
{
    LcOpSelectionSet a = SelectionSet("A", {"Pump 1"});
    for (const char16_t *body : {u"first", u"second"}) {
        auto *comment = new LcOpComment(7);
        comment->SetBody(W(body));
        // PushBackOwn hands the comment over to the list, so the test does not delete it.
        a.m_comments.PushBackOwn(comment);
    }
    PutSets({a, SelectionSet("B", {"Pump 2"})});
    ClickRow(0);
    const LcOpCommentElement *element = LcOpCommentElement::Get(m_doc.get());
    ASSERT_NE(element, nullptr);
    // The element's text names whose comments it holds. The bar puts its own name there along with
    // the set's comments.
    EXPECT_EQ(Utf8(element->GetText().GetString()), LcOmSelectionSetBar::kOwnerName);
    ASSERT_EQ(element->GetComments().Size(), 2);
    // The last comment is current.
    EXPECT_EQ(element->GetCurrentComment(), 1);
    EXPECT_EQ(m_bar->GetCommentSet(), 0);

    // The comments board edits the element; the edit reaches the set.
    {
        // A writer of its own, gone at the end of the block, so the edit comes to the bar from
        // outside, as one made on a comments board would.
        Selector board(m_doc.get());
        ASSERT_EQ(board.BeginWrite(LcOpCommentElement::GetClass(), 0), 1);
        LcOpCommentElement *edit = LcOpCommentElement::Edit(m_doc.get(), board.GetWriteLock());
        ASSERT_NE(edit, nullptr);
        // Changes the second comment in the element and not in the set. The bar has to carry it
        // over to set A, the one whose comments are on show, and leave B without any.
        edit->EditComments()[1]->SetBody(W(u"changed"));
        board.EndWrite(1);
    }
    EXPECT_EQ(Utf8(SetAt(0)->m_comments[1]->GetBody()), "changed");
    EXPECT_EQ(SetAt(1)->m_comments.Size(), 0);

    // Another owner's comments are not written into a set.
    {
        Selector other(m_doc.get());
        ASSERT_EQ(other.BeginWrite(LcOpCommentElement::GetClass(), 0), 1);
        LcOpCommentElement *edit = LcOpCommentElement::Edit(m_doc.get(), other.GetWriteLock());
        // The owner is changed in the same write that clears the comments. If the bar went by the
        // change alone, it would copy the empty list into A and lose both comments.
        edit->SetText(W(u"LcOmVPDialogBar"));
        edit->EditComments().Clear();
        other.EndWrite(1);
    }
    EXPECT_EQ(SetAt(0)->m_comments.Size(), 2);
    // Clicking empty space shows no set's comments and unmarks.
    ClickRow(1);
    // Row 1 is set B, which has no comments, so bringing it into focus leaves the element with an
    // empty list.
    EXPECT_EQ(LcOpCommentElement::Get(m_doc.get())->GetComments().Size(), 0);
}

TEST_F(SetsBarTest, TheCommentSourceWalksTheSetsThroughTheBar)
{
    LcOpPlugin *found = LcOpDB::GetPluginByName(LcOmSelSetCommentPlugin::kName);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetType(), LcOpPlugin::ePLUGIN_COMMENT);
    EXPECT_EQ(found->GetCapBits(), 0x1000001u);
    LcOmCommentPlugin *plugin = LcOmCommentPlugin::FromPlugin(found);
    ASSERT_NE(plugin, nullptr);
    LcUWideStringBuffer user;
    plugin->GetUserString(&user);
    EXPECT_EQ(Utf8(user.GetString()), "Sets");
    // Compares addresses: the plug-in uses the bar's own icons and not a copy of them, so
    // GetIconMapping gives an index into that list.
    EXPECT_EQ(plugin->GetImageList(), &m_bar->GetSetIcons());

    // No sets element: the iterator is invalid at once.
    {
        // This part has to run before PutSets, while the review has no sets. Each call on an
        // iterator that stands on nothing must still be harmless and give null or 0.
        std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_doc.get()));
        EXPECT_FALSE(it->IsOn());
        EXPECT_EQ(it->GetComments(), nullptr);
        LcLBox3f box;
        EXPECT_EQ(it->GetBounds(&box), 0);
        EXPECT_EQ(static_cast<LcOmCommentIt *>(it.get())->GetIconMapping(), 0);
    }

    PutSets({SelectionSet("Pumps", {"Pump 1", "Pump 2"}), SearchSet("Wall", NameSearch("Material", "Wall A")),
             SelectionSet("Nothing", {})});
    std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_doc.get()));
    // Icon 0 is for a selection set and 1 for a search. Pumps reaches from Pump 1 at 0 to the far
    // side of Pump 2 at 4, so its centre is at 2, and the wall's lies at 6.5. A set without items
    // has no bounds.
    const struct
    {
        std::string name;
        int icon;
        int bounded;
        double minX, maxX;
    } expected[] = {{"Pumps", 0, 1, 0.0, 4.0}, {"Wall", 1, 1, 6.0, 7.0}, {"Nothing", 0, 0, 0, 0}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(it->IsOn());
        auto *desktop = static_cast<LcOmCommentIt *>(it.get());
        LcUWideStringBuffer name;
        desktop->GetName(&name);
        EXPECT_EQ(Utf8(name.GetString()), e.name);
        EXPECT_EQ(desktop->GetIconMapping(), e.icon);
        LcLBox3f box;
        LcLPos3f centre(0, 0, 0);
        EXPECT_EQ(it->GetBounds(&box), e.bounded);
        EXPECT_EQ(it->GetPosition(&centre), e.bounded);
        // Without bounds the box and the centre hold no result, so the return values are all there
        // is to check.
        if (e.bounded) {
            EXPECT_NEAR(box.GetMin()[0], e.minX, 1e-6);
            EXPECT_NEAR(box.GetMax()[0], e.maxX, 1e-6);
            EXPECT_NEAR(centre[0], (e.minX + e.maxX) / 2, 1e-6);
        }
        // A clone stands on the same set.
        std::unique_ptr<LcOmCommentIt> clone(desktop->Clone());
        LcUWideStringBuffer cloneName;
        clone->GetName(&cloneName);
        EXPECT_EQ(Utf8(cloneName.GetString()), e.name);
        it->Next();
    }
    // Past the last set: invalid, icon 0, no bounds, a blank name.
    EXPECT_FALSE(it->IsOn());
    EXPECT_EQ(static_cast<LcOmCommentIt *>(it.get())->GetIconMapping(), 0);
    LcLBox3f box;
    EXPECT_EQ(it->GetBounds(&box), 0);
    LcUWideStringBuffer name;
    // Off the end the text is a single blank, not an empty string.
    it->GetText(&name);
    EXPECT_EQ(Utf8(name.GetString()), " ");
}

TEST_F(SetsBarTest, RenumberGivesTheCommentsFromTheCurrentSetOnTheirNewIds)
{
    // Takes the set by value and returns it with the comments added, so it can be used within the
    // list given to PutSets. The set's comment list owns the new comments.
    auto withComments = [](LcOpSelectionSet set, std::vector<std::uint64_t> ids) {
        for (std::uint64_t id : ids)
            set.m_comments.PushBackOwn(new LcOpComment(id));
        return set;
    };
    // The renumbering begins at the set the iterator stands on and runs to the end of the list.
    // Skipping one set leaves A's 7 and 8 unasked, and past the end nothing is asked at all.
    const struct
    {
        const char *name;
        int skip; // sets the iterator moves past before renumbering
        std::vector<std::uint64_t> asked;
        std::vector<std::vector<std::uint64_t>> after;
    } cases[] = {
        {"from the first set", 0, {7, 8, 9, 1ull << 63}, {{70, 8}, {}, {90, 1}}},
        {"from the second set", 1, {9, 1ull << 63}, {{7, 8}, {}, {90, 1}}},
        {"past the last set", 3, {}, {{7, 8}, {}, {9, 1ull << 63}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PutSets({withComments(SelectionSet("A", {"Pump 1"}), {7, 8}), SelectionSet("B", {"Pump 2"}),
                 withComments(SelectionSet("C", {"Wall A"}), {9, 1ull << 63})});
        LcOmCommentPlugin *plugin =
            LcOmCommentPlugin::FromPlugin(LcOpDB::GetPluginByName(LcOmSelSetCommentPlugin::kName));
        ASSERT_NE(plugin, nullptr);
        std::unique_ptr<LcOpCommentIt> it(plugin->Begin(m_doc.get()));
        for (int i = 0; i < c.skip; ++i)
            it->Next();
        // The table has no entry for 8, so that comment is asked about but keeps its number. The
        // id 1 << 63 needs all 64 bits and would be lost if ids passed through a narrower type on
        // the way.
        TableRenumberer renumberer({{7, 70}, {9, 90}, {1ull << 63, 1}});
        static_cast<LcOmCommentIt *>(it.get())->Renumber(m_doc.get(), &renumberer);
        EXPECT_EQ(renumberer.asked, c.asked);
        ASSERT_EQ(m_bar->GetCurrentSetList()->Size(), 3);
        for (int set = 0; set < 3; ++set) {
            std::vector<std::uint64_t> ids;
            for (int i = 0; i < SetAt(set)->m_comments.Size(); ++i)
                ids.push_back(SetAt(set)->m_comments[i]->GetId());
            EXPECT_EQ(ids, c.after[set]) << "set " << set;
        }
        // The iterator reads the renumbered comments where it stands.
        if (c.skip == 0) {
            // Read through the same iterator, without a new Begin, so it must not go on showing a
            // list from before the change. Id 7 has become 70.
            ASSERT_NE(it->GetComments(), nullptr);
            EXPECT_EQ((*it->GetComments())[0]->GetId(), 70u);
        }
    }
}

TEST_F(SetsBarTest, AContextMenuOnOneOfSeveralMarkedSetsOffersNoSingleSetCommands)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"})});
    // Leaves the separators out. The title is an entry without a command, which is why each
    // expected list starts with 0.
    auto ids = [](QMenu *menu) {
        std::vector<unsigned> out;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                out.push_back(action->data().toUInt());
        return out;
    };
    m_bar->MarkItems({0, 1}, 1);
    // Row 1 is one of the two marked sets, so the menu is for both. The four commands for a single
    // set are missing and the title is the general word "Set".
    std::unique_ptr<QMenu> several(m_bar->MakeContextMenu(1));
    EXPECT_EQ(ids(several.get()), std::vector<unsigned>({0, 43239, 43241, 43570, 43235, 43399}));
    EXPECT_EQ(several->actions()[0]->text(), QString("Set"));
    m_bar->MarkItems({0}, 1);
    // Now row 1 is outside the marks, so the menu is for B alone, the set under the pointer, and
    // takes its title from it although A is the marked one.
    std::unique_ptr<QMenu> one(m_bar->MakeContextMenu(1));
    EXPECT_EQ(ids(one.get()),
              std::vector<unsigned>({0, 43245, 43502, 43240, 43470, 43239, 43241, 43570, 43235, 43399}));
    EXPECT_EQ(one->actions()[0]->text(), QString("B"));
    // Row -1 stands for the empty space below the sets, where just the commands that need no set
    // remain.
    std::unique_ptr<QMenu> empty(m_bar->MakeContextMenu(-1));
    EXPECT_EQ(ids(empty.get()), std::vector<unsigned>({0, 43235, 43399}));
}

// Runs the bar's context menu at row and, once the menu shows, chooses the
// entry with the command (0: Escape).
void RunContextMenu(LcOmSelectionSetBar *bar, const QRect &row, unsigned command)
{
    // Armed before OnContextMenu, which does not return until the menu has closed. The lambda runs
    // within the menu's event loop and takes the command by value.
    QTimer::singleShot(0, [command] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        if (!command) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == command) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // Reports the missing entry and closes the menu, as the menu's loop would otherwise go on
        // and the test would never return.
        ADD_FAILURE() << "no entry " << command;
        menu->close();
    });
    QWidget *viewport = bar->GetList()->viewport();
    // The bar needs the point twice: in the viewport to find the row, and on the screen to place
    // the menu.
    bar->OnContextMenu(row.center(), viewport->mapToGlobal(row.center()));
}

TEST_F(SetsBarTest, AContextCommandActsOnTheSetUnderThePointerAndTheMarksComeBack)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"}), SelectionSet("C", {"Wall A"})});
    ClickRow(0);
    ASSERT_EQ(ReviewSelection(), "Pump 1");
    EXPECT_EQ(m_bar->GetCommentSet(), 0);
    // Update on B, which is not marked: B takes the review's selection,
    // and A is marked again afterwards with its comments on show.
    m_selector->Select(Select({"Pump 1", "Wall A"}));
    // The selection from elsewhere took the set's comments off show too.
    EXPECT_EQ(m_bar->GetCommentSet(), -1);
    // Marking by code leaves the review's selection as it is. That is what allows Update to store
    // Pump 1 and Wall A below, although the marked set A holds Pump 1 alone.
    m_bar->MarkItems({0}, 1);
    m_bar->SetComments(0, -1);
    RunContextMenu(m_bar.get(), RowRect(1), LcOmSelectionSetBar::kCmdUpdate);
    EXPECT_EQ(Show(SetAt(1)->m_content.GetExplicitSelection()), "Pump 1,Wall A");
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({0}));
    // The row under the pointer is remembered just while the menu is up; -1 means that there is
    // none.
    EXPECT_EQ(m_bar->GetContextItem(), -1);
    EXPECT_EQ(m_bar->GetCommentSet(), 0);
    // The comment commands go to the window around the bar.
    RunContextMenu(m_bar.get(), RowRect(2), 43245);
    // The bar does not handle this command and passes it to its site, where the fixture recorded
    // it. Update, chosen before it, is not in the list because the bar carried it out itself.
    EXPECT_EQ(m_commands, std::vector<unsigned>({43245}));
    // Delete during the menu: the marks above the deleted set move up.
    m_bar->MarkItems({2}, 1);
    // C is marked at index 2 while A at 0 is deleted. When the marks come back, C stands at 1, so
    // restoring the old index unchanged would point past the end.
    RunContextMenu(m_bar.get(), RowRect(0), LcOmSelectionSetBar::kCmdDelete);
    EXPECT_EQ(SetNames(), std::vector<std::string>({"B", "C"}));
    EXPECT_EQ(m_bar->GetMarkedItems(), std::vector<int>({1}));
}

TEST_F(SetsBarTest, AContextMenuOnOneOfSeveralMarkedSetsLeavesTheListUnmarked)
{
    PutSets({SelectionSet("A", {"Pump 1"}), SelectionSet("B", {"Pump 2"}), SelectionSet("C", {"Wall A"})});
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    ASSERT_EQ(ReviewSelection(), "Pump 1,Pump 2");
    // Command 0 closes the menu with Escape, so the change in the marks comes from the menu itself
    // and not from a command.
    RunContextMenu(m_bar.get(), RowRect(1), 0);
    EXPECT_TRUE(m_bar->GetMarkedItems().empty());
    // The review selection stays as the marks made it.
    EXPECT_EQ(ReviewSelection(), "Pump 1,Pump 2");
    // Copy from the menu copies the marked sets to the set under the pointer.
    m_bar->MarkItems({0, 1}, 1);
    // Both marked sets are copied and go in front of row 0, the one under the pointer. The names A
    // and B are taken, so the copies get " (1)".
    RunContextMenu(m_bar.get(), RowRect(0), LcOmSelectionSetBar::kCmdCopy);
    EXPECT_EQ(SetNames(), std::vector<std::string>({"A (1)", "B (1)", "A", "B", "C"}));
}

} // namespace
