// The selection tree bar and its sheet: the order of the pages, pages of
// plug-in trees that empty and fill again, the last tab the user chose,
// updates held while the bar is hidden, and Delete in a tree.
#include <QMainWindow>
#include <QTabWidget>

#include "SelTreeTestKit.h"
#include "plugindb/LcOpDB.h"
#include "profile/LcOmAppProfile.h"
#include "seltree/LcOmSelectionTreeBar.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUStringBuffer.h"

namespace
{

using seltreetest::RecordingTree;
using Item = LcOmWin32TreeCtrl::Item;

// A plug-in tree whose number of root items the test changes.
class CountedTree : public RecordingTree
{
public:
    CountedTree(LcOpState *state, const int *count) : RecordingTree(state, 0), m_count(count)
    {
        for (int i = 0; i < 5; ++i)
            Add(0, "Item " + std::to_string(i));
    }
    int GetNumRootChildren() override { return *m_count; }

private:
    const int *m_count;
};

class TreePlugin : public LcOpSelectionTreePlugin
{
public:
    TreePlugin(const char *name, const char16_t *user, int roots, int internal)
        : LcOpSelectionTreePlugin(0, name, 1), m_roots(roots), m_user(user)
    {
        SetInternal(internal);
    }
    int m_roots;
    std::vector<CountedTree *> m_made;

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetString(viewtest::W(m_user)); }
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *state, int) override
    {
        auto *tree = new CountedTree(state, &m_roots);
        m_made.push_back(tree);
        return tree;
    }

private:
    std::u16string m_user;
};

class Site : public LcOmSelectionTreeSite
{
public:
    void SendCommand(unsigned id) override { m_commands.push_back(id); }
    std::vector<unsigned> m_commands;
};

class TreeBar : public viewtest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        LcOmAppProfile::SetRegistryKey("SelectionTreeBarTest");
    }
    void TearDown() override
    {
        m_bar.reset();
        m_host.reset();
        ViewFixture::TearDown();
    }
    // Loads the plug-ins (name, user string, root items, internal), opens
    // the site and makes the bar beside the view, shown.
    void OpenWith(const std::vector<TreePlugin *> &plugins)
    {
        for (TreePlugin *p : plugins)
            ASSERT_EQ(LcOpDB::LoadPlugin(p, LcOpDB::eLOAD_DEFAULT), 1);
        const std::string path = m_folder.Path() + "/site.tkd";
        ASSERT_EQ(seltreetest::WriteSite(path, {{"A", 2}, {"B", 1}}), "");
        Open(path, 640, 480);
        m_host = std::make_unique<QMainWindow>();
        m_bar = std::make_unique<LcOmSelectionTreeBar>();
        ASSERT_EQ(m_bar->Create("Selection Tree", m_host.get(), QSize(177, 300), 1, 0,
                                LcOmSelectionTreeBar::kBarId, 0),
                  1);
        m_host->addDockWidget(Qt::LeftDockWidgetArea, m_bar.get());
        m_bar->SetSite(&m_site);
        m_bar->SetState(m_document->GetState());
        m_host->resize(300, 400);
        m_host->show();
        m_bar->DelayShow(1);
        // The scene notification that follows a load makes the plug-in pages.
        Sheet().Notify(LcOmSelectionTreePropertySheet::kScenePart, LcOpPluginEnum::eACCESS_NOTIFY);
        Settle();
    }
    LcOmSelectionTreePropertySheet &Sheet() { return m_bar->GetSheet(); }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (int i = 0; i < Sheet().GetPageCount(); ++i)
            titles.push_back(Sheet().GetPageTitle(i).toStdString());
        return titles;
    }
    // The tree interface reports a change as the plug-in's tree does.
    static void Report(LcOpSelectionTreeInterface *tree, unsigned bits)
    {
        ASSERT_NE(tree->GetOwner(), nullptr);
        tree->GetOwner()->Update(bits, tree);
    }

    Site m_site;
    std::unique_ptr<QMainWindow> m_host;
    std::unique_ptr<LcOmSelectionTreeBar> m_bar;
};

TEST_F(TreeBar, InternalTreesComeFirstThenTheOthersByNameIgnoringCaseAndEmptyTreesReturnInOrder)
{
    auto *zeta = new TreePlugin("tk.zeta", u"Zeta", 2, 1);
    auto *beta = new TreePlugin("tk.beta", u"beta", 1, 0);
    auto *gamma = new TreePlugin("tk.gamma", u"Gamma", 0, 0);
    auto *alpha = new TreePlugin("tk.alpha", u"Alpha", 3, 0);
    auto *compact = new TreePlugin("tk.compact", u"Compact", 1, 1);
    OpenWith({zeta, beta, gamma, alpha, compact});
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Model", "Zeta", "Compact", "Alpha", "beta"}));
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    // Every scene change rebuilds the trees; the newest of the empty tree is
    // kept, watching, with the sheet as its owner.
    ASSERT_FALSE(gamma->m_made.empty());
    EXPECT_EQ(gamma->m_made.back()->GetOwner(), static_cast<LcOpSelectionTreeOwner *>(&Sheet()));

    // The empty tree gains items: its page comes back in title order.
    gamma->m_roots = 2;
    Report(gamma->m_made.back(), LcOpSelectionTreeOwner::eUPDATE_ITEMS);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Model", "Zeta", "Compact", "Alpha", "beta", "Gamma"}));
    // The page's tree shows the tree's items.
    LcOmSelectionTreeCtrl *shown = Sheet().GetTreePage(5)->GetTree();
    EXPECT_EQ(shown->GetInterface(), gamma->m_made.back());

    // A tree that empties loses its page; the pages after it keep theirs.
    alpha->m_roots = 0;
    Report(alpha->m_made.back(), LcOpSelectionTreeOwner::eUPDATE_ITEMS);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Model", "Zeta", "Compact", "beta", "Gamma"}));
    // Coming back, the page is placed by title among the pages from the end:
    // every page whose title sorts after it moves behind it, so "Alpha"
    // lands before the internal trees too.
    alpha->m_roots = 1;
    Report(alpha->m_made.back(), LcOpSelectionTreeOwner::eUPDATE_ITEMS);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Model", "Alpha", "Zeta", "Compact", "beta", "Gamma"}));
    EXPECT_EQ(Sheet().GetTabControl()->tabPosition(), QTabWidget::South);
}

TEST_F(TreeBar, ALastTabNamingAMissingTreeOpensPageZeroAndStays)
{
    LcOmAppProfile::WriteProfileString("Selection Tree", "Last Tab", "Missing");
    auto *beta = new TreePlugin("tk.beta", u"beta", 1, 0);
    auto *alpha = new TreePlugin("tk.alpha", u"Alpha", 1, 0);
    OpenWith({beta, alpha});
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    EXPECT_EQ(Sheet().GetLastTab().toStdString(), "Missing");
    // A page the user chooses becomes the last tab and is reopened.
    Sheet().GetTabControl()->setCurrentIndex(2);
    EXPECT_EQ(Sheet().GetActiveIndex(), 2);
    EXPECT_EQ(Sheet().GetLastTab().toStdString(), "beta");
    Sheet().RebuildSelectionTreesFromPlugins();
    EXPECT_EQ(Sheet().GetActiveIndex(), 2);
    m_bar.reset();
    LcUStringBuffer stored;
    LcOmAppProfile::GetProfileString("Selection Tree", "Last Tab", "", &stored);
    EXPECT_STREQ(stored.GetString(), "beta");
}

TEST_F(TreeBar, AHiddenBarHoldsUpdatesAndShowingItAppliesThemToThePageInFrontOnly)
{
    auto *alpha = new TreePlugin("tk.alpha", u"Alpha", 2, 0);
    OpenWith({alpha});
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Model", "Alpha"}));
    LcOmSelectionTreePage *model = Sheet().GetTreePage(0);
    LcOmSelectionTreePage *plugin = Sheet().GetTreePage(1);
    ASSERT_NE(m_bar->GetActiveCtrl(), nullptr);
    EXPECT_EQ(model->GetPendingBits(), 0u);

    m_bar->DelayShow(0);
    EXPECT_EQ(m_bar->GetActiveCtrl(), nullptr);
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document->GetState(), 0u);
        LcOpSelectionElement::Edit(m_document->GetState(), lock)
            ->Edit()
            ->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(m_document->GetState(),
                                                                        RecordingTree::Path({0, 1})));
    }
    Report(alpha->m_made.back(), LcOpSelectionTreeOwner::eUPDATE_ICONS);
    Report(model->GetTree()->GetInterface(), LcOpSelectionTreeOwner::eUPDATE_NAMES);
    EXPECT_EQ(model->GetPendingBits(),
              unsigned(LcOpSelectionTreeOwner::eUPDATE_SELECTION) | LcOpSelectionTreeOwner::eUPDATE_NAMES)
        << "the bits are combined while hidden";
    EXPECT_EQ(plugin->GetPendingBits() & LcOpSelectionTreeOwner::eUPDATE_ICONS,
              unsigned(LcOpSelectionTreeOwner::eUPDATE_ICONS));
    LcOmSelectionTreeCtrl *front = model->GetTree();
    Item *b = front->GetChildItem(front->GetRootItem());
    EXPECT_EQ(b, nullptr) << "nothing opened to reveal while hidden";

    m_bar->DelayShow(1);
    EXPECT_EQ(model->GetPendingBits(), 0u);
    EXPECT_NE(plugin->GetPendingBits(), 0u) << "a page behind applies its bits when it comes to the front";
    EXPECT_EQ(m_bar->GetActiveCtrl(), front);
    Item *revealed = front->RelativePathToItem(RecordingTree::Path({0, 1}));
    ASSERT_NE(revealed, nullptr);
    EXPECT_EQ(front->GetItemState_Selected(revealed), 1);
    Sheet().SetActivePage(1);
    EXPECT_EQ(plugin->GetPendingBits(), 0u);
}

TEST_F(TreeBar, DeleteInATreeSendsTheDeleteCommandToTheMainWindow)
{
    OpenWith({});
    LcOmSelectionTreeCtrl *tree = Sheet().GetActiveCtrl();
    ASSERT_NE(tree, nullptr);
    const int roots = tree->GetRootItem() ? 1 : 0;
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(m_site.m_commands, std::vector<unsigned>{LcOmSelectionTreePage::kID_DELETE});
    EXPECT_EQ(tree->GetRootItem() ? 1 : 0, roots);
}

} // namespace
