// The attribute bar over a review built in code: tabs per category in the
// sheet's order, the selection-count label, the remembered tab, the cap on
// categories, text pages and units changes while the bar is hidden.

#include "AttrTestKit.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "attr/LcOmAttributeListCtrl.h"
#include "attr/LcOmListAttributePage.h"
#include "attr/LcOmTextAttributePage.h"
#include "error/LcUError.h"

namespace
{

using attrtest::AttrTest;
using attrtest::W;

// Collects the warnings posted without a component while it lives.
class AnonymousWarnings
{
public:
    AnonymousWarnings()
    {
        Texts().clear();
        LcUError::SetHandler(Handle, LcUError::eWARNING, nullptr);
    }
    ~AnonymousWarnings() { LcUError::RemoveHandler(LcUError::eWARNING, nullptr); }
    static std::vector<std::string> &Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static int Handle(int, const LcUComponent *component, int, const void *, const char *text)
    {
        if (!component)
            Texts().push_back(text ? text : "");
        return 1;
    }
};

TEST_F(AttrTest, OneNodeShowsItsOwnCategoryFirstThenTheOthersByByteValue)
{
    MakeBar();
    Select({"Pump"});
    EXPECT_TRUE(Sheet()->isVisible());
    EXPECT_FALSE(m_bar->GetLabel()->isVisible());
    EXPECT_EQ(Tabs(), (QStringList{ItemCategoryName(), "Beta", "Zeta", "alpha"}));
    auto *alpha = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("alpha"));
    ASSERT_NE(alpha, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(alpha));
    ASSERT_EQ(alpha->GetList()->rowCount(), 1);
    EXPECT_EQ(alpha->GetList()->RowName(0), "Colour");
    EXPECT_EQ(alpha->GetList()->RowValue(0), "red");
    EXPECT_EQ(alpha->GetEditable(), 0) << "a model's category is not the user's";

    // Two nodes: the label with the count, no sheet; none: 0.
    Select({"Pump", "Valve"});
    EXPECT_FALSE(Sheet()->isVisible());
    EXPECT_TRUE(m_bar->GetLabel()->isVisible());
    EXPECT_EQ(m_bar->GetLabel()->text(), "2 items selected");
    Select({});
    EXPECT_EQ(m_bar->GetLabel()->text(), "0 items selected");
}

// A bar made over a review whose selection is already made shows it at once:
// the node's tabs for one node, the count alone (no placeholder page) for
// none or several.
TEST_F(AttrTest, ABarMadeAfterTheSelectionShowsItAtOnce)
{
    Select({"Pump"});
    MakeBar();
    EXPECT_TRUE(Sheet()->isVisible());
    EXPECT_FALSE(m_bar->GetLabel()->isVisible());
    EXPECT_EQ(Tabs(), (QStringList{ItemCategoryName(), "Beta", "Zeta", "alpha"}));
}

TEST_F(AttrTest, ABarMadeWithoutASelectionShowsTheCountAlone)
{
    MakeBar();
    EXPECT_FALSE(Sheet()->isVisible());
    EXPECT_TRUE(m_bar->GetLabel()->isVisible());
    EXPECT_EQ(m_bar->GetLabel()->text(), "0 items selected");
}

TEST_F(AttrTest, ANodeWithTheSameCategoriesKeepsThePagesAndAnyOtherRebuildsThem)
{
    MakeBar();
    Select({"Pump"});
    std::vector<LcOmAttributePage *> before;
    for (int i = 0; i < Sheet()->GetPageCount(); ++i)
        before.push_back(Sheet()->GetAttributePage(i));
    Select({"Pump 2"});
    ASSERT_EQ(Sheet()->GetPageCount(), int(before.size()));
    for (int i = 0; i < Sheet()->GetPageCount(); ++i)
        EXPECT_EQ(Sheet()->GetAttributePage(i), before[size_t(i)]) << i;
    auto *alpha = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("alpha"));
    ASSERT_NE(alpha, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(alpha));
    EXPECT_EQ(alpha->GetList()->RowValue(0), "blue") << "kept pages are refilled";
    Select({"Valve"});
    EXPECT_EQ(Tabs(), (QStringList{ItemCategoryName(), "alpha"}));
}

TEST_F(AttrTest, TheRememberedTabReturnsByNameAndSurvivesANodeWithoutIt)
{
    MakeBar();
    Select({"Pump"});
    // The user clicks the Zeta tab.
    const int zeta = Sheet()->GetPageIndex(Sheet()->FindPage("Zeta"));
    ASSERT_GE(zeta, 0);
    Sheet()->GetTabControl()->setCurrentIndex(zeta);
    EXPECT_EQ(Sheet()->GetLastUserSelectedPage(), "Zeta");
    // A node without it shows its first tab and keeps the name.
    Select({"Valve"});
    EXPECT_EQ(Sheet()->GetActiveIndex(), 0);
    EXPECT_EQ(Sheet()->GetLastUserSelectedPage(), "Zeta");
    // Through a selection of two, back to a node that has it.
    Select({"Pump", "Valve"});
    Select({"Pump 2"});
    EXPECT_EQ(ActiveTab(), "Zeta");
}

TEST_F(AttrTest, FiftyOneCategoriesGiveFiftyTabsAndOneWarning)
{
    MakeBar();
    AnonymousWarnings warnings;
    Select({"Wide"});
    EXPECT_EQ(Sheet()->GetPageCount(), LcOmAttributeSheet::kMaxCategories);
    ASSERT_EQ(warnings.Texts().size(), 1u);
    EXPECT_EQ(warnings.Texts()[0], "Attempted to display 51 categories, limited to 50\n");
    // The first 50 are the item and C00 to C48: C49 is left out.
    EXPECT_NE(Sheet()->FindPage("C48"), nullptr);
    EXPECT_EQ(Sheet()->FindPage("C49"), nullptr);
}

TEST(AttrTextPage, ALineFeedWithoutACarriageReturnGetsOne)
{
    const struct
    {
        const char16_t *stored;
        const char16_t *shown;
    } cases[] = {
        {u"a\nb", u"a\r\nb"}, {u"a\r\nb", u"a\r\nb"},
        {u"\nb", u"\r\nb"},   {u"a\n\nb\r\n", u"a\r\n\r\nb\r\n"},
        {u"a\rb", u"a\rb"},   {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmTextAttributePage::WithCarriageReturns(QString::fromUtf16(c.stored)),
                  QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.stored).toStdString();
}

TEST_F(AttrTest, ATextCategoryShowsOnATextPageWithCarriageReturnsInserted)
{
    MakeBar();
    Select({"Note"});
    auto *page = dynamic_cast<LcOmTextAttributePage *>(Sheet()->FindPage("Comment"));
    ASSERT_NE(page, nullptr) << "a category of one text is a text page";
    EXPECT_EQ(page->GetFirstText(), "") << "a text without a name";
    EXPECT_EQ(page->GetSecondText(), "first line\r\nsecond line");
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    ASSERT_TRUE(WaitFor([&] { return page->GetSecondEdit()->isVisible(); }));
    EXPECT_EQ(page->GetSecondEdit()->toPlainText(), "first line\nsecond line");
    EXPECT_EQ(page->GetSecondEdit()->document()->blockCount(), 2);
}

TEST_F(AttrTest, AUnitsChangeWhileTheBarIsHiddenAppliesWhenItIsShown)
{
    MakeBar();
    Select({"Pump"});
    auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("Beta"));
    ASSERT_NE(page, nullptr);
    m_bar->hide();
    ASSERT_FALSE(m_bar->isVisible());
    // The selection and the units change while hidden: nothing is rebuilt
    // until the bar shows again.
    Select({"Valve"});
    EXPECT_EQ(Sheet()->FindPage("Beta"), page);
    EXPECT_EQ(m_bar->IsUpdatePending(), 1);
    m_bar->Notify(LcOmAttributeDialog::kUnitsPart, LcOpNotify::Access(0));
    EXPECT_EQ(m_bar->IsUpdatePending(), 1);
    m_bar->show();
    ASSERT_TRUE(WaitFor([&] { return m_bar->isVisible(); }));
    EXPECT_EQ(m_bar->IsUpdatePending(), 0);
    EXPECT_EQ(Tabs(), (QStringList{ItemCategoryName(), "alpha"}));
}

TEST_F(AttrTest, HugeAndBrokenTextsShowAsTheyAre)
{
    // A name of 100,000 characters and a value with unpaired surrogates.
    std::u16string longName(100000, u'n');
    const std::u16string broken = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    LcOaPropertyAttribute *odd = Category(m_nodes.at("Valve"), "Odd");
    odd->EditProperties().AddWideString(Name("Colour"), W(broken));
    odd->EditProperties().AddInt32(new LcOaName(W(longName), "Long"), 7);
    MakeBar();
    Select({"Valve"});
    auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("Odd"));
    ASSERT_NE(page, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    ASSERT_EQ(page->GetList()->rowCount(), 2);
    EXPECT_EQ(page->GetList()->RowValue(0), QString::fromUtf16(broken.data(), qsizetype(broken.size())));
    EXPECT_EQ(page->GetList()->RowName(1), QString::fromUtf16(longName.data(), qsizetype(longName.size())));
    EXPECT_EQ(page->GetList()->RowValue(1), "7");
}

} // namespace
