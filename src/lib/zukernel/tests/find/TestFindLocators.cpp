// Locators: the text form of paths through the selection trees (labels
// holding ";", "/" and "?" survive), select all, reading texts written by
// hand, and resolving a locator into a selection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FindTestModel.h"
#include "find/LcOpFindSelection.h"
#include "find/LcOpFindSelectionLocator.h"
#include "string/LcUWideStringBuffer.h"

using namespace findtest;

namespace
{

std::u16string Text(const LcOpFindSelectionLocator &locator)
{
    LcUWideStringBuffer out;
    locator.WriteContents(&out);
    const unsigned short *t = out.GetString();
    return t ? std::u16string(reinterpret_cast<const char16_t *>(t)) : std::u16string();
}

LcOpFindSelectionPath Path(const char *root, std::vector<std::u16string> parts)
{
    LcOpFindSelectionPath p;
    p.SetRoot(root);
    for (const std::u16string &part : parts)
        p.PushPart(W(part));
    return p;
}

} // namespace

TEST(FindLocators, TextFormRoundTrips)
{
    struct Case
    {
        std::vector<LcOpFindSelectionPath> paths;
        std::u16string text;
    } cases[] = {
        {{}, u""},
        {{Path("lcop_selection_set_tree", {})}, u"lcop_selection_set_tree"},
        {{Path("lcop_selection_set_tree", {u"a;b/c"})}, u"lcop_selection_set_tree/a?2b?1c"},
        {{Path("lcop_selection_set_tree", {u"?1"})}, u"lcop_selection_set_tree/?31"},
        {{Path("lcop_selection_set_tree", {u"?"}), Path("lcop_property_tree", {u"Equipment", u"Name", u""})},
         u"lcop_selection_set_tree/?3;lcop_property_tree/Equipment/Name/"},
        {{Path("tree;1", {u"x"})}, u"tree?21/x"},
    };
    for (const Case &c : cases) {
        LcOpFindSelectionLocator locator;
        for (const LcOpFindSelectionPath &p : c.paths)
            locator.AddPath(p);
        std::u16string text = Text(locator);
        EXPECT_EQ(text, c.text);
        LcOpFindSelectionLocator back;
        back.AddPath(Path("stale", {u"x"}));
        ASSERT_TRUE(back.ReadContents(W(text)));
        EXPECT_TRUE(back == locator) << std::string(text.begin(), text.end());
    }

    // Select all is "/" both ways; a null text reads as no locator.
    LcOpFindSelectionLocator all;
    all.SetSelectAll();
    EXPECT_EQ(Text(all), u"/");
    LcOpFindSelectionLocator back;
    ASSERT_TRUE(back.ReadContents(W(u"/")));
    EXPECT_TRUE(back.IsSelectAll());
    ASSERT_TRUE(back.ReadContents(nullptr));
    EXPECT_TRUE(back.IsEmpty());
    // A "?" that no escape digit follows stays as it is.
    ASSERT_TRUE(back.ReadContents(W(u"t/a?b?")));
    ASSERT_EQ(back.GetNumPaths(), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(back.GetPath(0)->GetPart(0))), u"a?b?");
}

TEST(FindLocators, ResolveIntoASelection)
{
    FindTestModel m;
    // Select all: the whole model.
    LcOpFindSelection selection;
    selection.SelectAll();
    EXPECT_EQ(selection.ResolveSelection(&m.state), 1);
    EXPECT_EQ(m.Show(selection.GetExplicitSelection()), "<root>");
    EXPECT_TRUE(selection.GetExplicitSelection().IsAllSelected());

    // A path through a tree the state does not have: nothing, answer 0.
    LcOpFindSelectionLocator locator;
    locator.AddPath(Path("lcop_selection_set_tree", {u"pumps"}));
    selection.SetLocator(locator);
    EXPECT_EQ(selection.ResolveSelection(&m.state), 0);
    EXPECT_TRUE(selection.GetExplicitSelection().IsEmptySet());

    // Without a locator the explicit selection is the authority.
    selection.SetExplicitSelection(m.Select({"Beam"}));
    EXPECT_EQ(selection.ResolveSelection(&m.state), 1);
    EXPECT_EQ(m.Show(selection.GetSelection(&m.state)), "Beam");
}
