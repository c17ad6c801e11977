// The links options page: its checked numbers, the cull radius in the
// user's unit, and the category list over a review kernel and a comment
// plug-in.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "OptionsTestSupport.h"
#include "comment/LcOpCommentPlugin.h"
#include "name/LcOaName.h"
#include "options/LcOmLinkOpts.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "plugindb/LcOpDB.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Link = LcOmLinkOpts;

// A comment source that supplies nothing but its name.
class NamedCommentPlugin : public LcOpCommentPlugin
{
public:
    // The category list test looks up the stored settings with a name made from this internal text
    // and the user string below, so a change to either has to be made there too.
    NamedCommentPlugin() : LcOpCommentPlugin(0, "TestOptionsComments", 1) {}

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Review notes"); }
    LcOpCommentIt *IBegin(LcOpState *) override { return nullptr; }
    LcOpLock *INotifyLock(LcOpState *, LcOpNotify *) override { return nullptr; }
};

class LinkOptions : public optionstest::OptionsFixture
{};

} // namespace

TEST_F(LinkOptions, IconCountsAndLeaderOffsetsAreChecked)
{
    // The cases sit on both sides of each limit: 1 to 120 for the icon count, -300 to 300 for the
    // leader offsets. So "120" is kept and "121" refused, and "many" covers text that is no number
    // at all.
    const struct Case
    {
        int id;
        const char *typed;
        bool kept;
    } cases[] = {{Link::eIDC_MAX_ICONS, "0", false},   {Link::eIDC_MAX_ICONS, "121", false},
                 {Link::eIDC_MAX_ICONS, "1", true},    {Link::eIDC_MAX_ICONS, "120", true},
                 {Link::eIDC_LEADER_X, "-301", false}, {Link::eIDC_LEADER_X, "-300", true},
                 {Link::eIDC_LEADER_Y, "301", false},  {Link::eIDC_LEADER_Y, "300", true},
                 {Link::eIDC_MAX_ICONS, "many", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        // The message list belongs to the fixture and outlives one pass of the loop. Without the
        // clear, a refusal in an earlier case would be counted again in the next one.
        m_messages.clear();
        Link page;
        page.SetValues(LcOpHyperlinkProps(), LcOpHyperlinkProps(), LcOaGlobalProps());
        page.Create();
        Type(&page, c.id, QString::fromUtf8(c.typed));
        // A result of 1 lets the page go and 0 keeps the user on it. A refused value must also
        // raise exactly one message, and an accepted one none.
        EXPECT_EQ(page.OnKillActive(), c.kept ? 1 : 0);
        EXPECT_EQ(m_messages.size(), c.kept ? 0u : 1u);
        if (!c.kept)
            continue;
        LcOpHyperlinkProps out;
        page.GetValues(&out);
        // The control id picks the field to compare. The last branch takes whatever is neither of
        // the first two ids, so a case for a further control needs a branch of its own.
        const int stored = c.id == Link::eIDC_MAX_ICONS  ? out.m_max_icons
                           : c.id == Link::eIDC_LEADER_X ? out.m_leader_x
                                                         : out.m_leader_y;
        EXPECT_EQ(stored, std::atoi(c.typed));
    }
}

TEST_F(LinkOptions, CullRadiusIsTypedInTheUsersUnitAndKeptInMetres)
{
    LcOaGlobalProps globals;
    // The record holds metres whatever the unit, so 2.5 must show as 2500 in the edit, and a typed
    // 1000 must come back as 1.0.
    globals.m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
    LcOpHyperlinkProps current;
    current.m_cull_radius = 2.5;
    Link page;
    page.SetValues(current, LcOpHyperlinkProps(), globals);
    page.Create();
    // The text is compared as a number, so the count of decimals the page prints does not matter.
    EXPECT_EQ(ControlOf<QLineEdit>(&page, Link::eIDC_CULL_RADIUS)->text().toDouble(), 2500.0);
    Type(&page, Link::eIDC_CULL_RADIUS, QStringLiteral("1000"));
    ASSERT_EQ(page.OnKillActive(), 1);
    LcOpHyperlinkProps out;
    page.GetValues(&out);
    // The typed value goes through a unit conversion, so the comparison allows the few last-place
    // steps that rounding may cost.
    EXPECT_DOUBLE_EQ(out.m_cull_radius, 1.0);
}

TEST_F(LinkOptions, WithoutCategoriesTheListIsEmptyAndItsControlsDoNothing)
{
    // No document (whose kernel would list its standard tag and link
    // categories) and no comment plug-in.
    Link page;
    page.SetValues(LcOpHyperlinkProps(), LcOpHyperlinkProps(), LcOaGlobalProps());
    page.Create();
    // Activating the page is what lists the categories again on a return to it, so the count is
    // taken after this call and not straight after Create.
    page.OnSetActive();
    EXPECT_EQ(ControlOf<QListWidget>(&page, Link::eIDC_CATEGORIES)->count(), 0);
    // The record is read before the clicks, and the whole of it is compared afterwards. A click
    // that wrote to some other setting would show up as well.
    LcOpHyperlinkProps before;
    page.GetValues(&before);
    ControlOf<QCheckBox>(&page, Link::eIDC_VISIBLE)->click();
    ControlOf<QRadioButton>(&page, Link::eIDC_ICON_TEXT)->click();
    ControlOf<QCheckBox>(&page, Link::eIDC_HIDE_WITHOUT_COMMENTS)->click();
    // With no row there is no selected category, so the three click handlers run with a null
    // SelectedProp and must leave the record alone.
    EXPECT_EQ(page.SelectedProp(), nullptr);
    ASSERT_EQ(page.OnKillActive(), 1);
    LcOpHyperlinkProps after;
    page.GetValues(&after);
    EXPECT_EQ(after, before);
}

TEST_F(LinkOptions, ACommentSourceIsListedWithItsHideSwitchAndItsSettingsKept)
{
    auto *plugin = new NamedCommentPlugin;
    ASSERT_EQ(LcOpDB::LoadPlugin(plugin, LcOpDB::eLOAD_DEFAULT), 1);
    LcOmWin32KernelEx kernel;
    Link page;
    page.SetValues(LcOpHyperlinkProps(), LcOpHyperlinkProps(), LcOaGlobalProps());
    // The kernel brings the two standard categories; the test above shows an empty list without
    // it. It is set before Create and OnSetActive so that the first filling of the list already
    // has it.
    page.SetDocState(&kernel);
    page.Create();
    page.OnSetActive();
    // The document's standard tag and link categories, then the source.
    QListWidget *list = ControlOf<QListWidget>(&page, Link::eIDC_CATEGORIES);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    QCheckBox *hide = ControlOf<QCheckBox>(&page, Link::eIDC_HIDE_WITHOUT_COMMENTS);
    // The hide switch has a meaning for comment sources alone. On the tag and link rows it must be
    // both disabled and unchecked, so that it does not show a state left over from another row.
    for (int row : {0, 1}) {
        list->setCurrentRow(row);
        EXPECT_FALSE(hide->isEnabled()) << row;
        EXPECT_FALSE(hide->isChecked()) << row;
    }
    // One set of controls serves all the categories and acts on the selected row, so the source
    // has to be selected before its controls are read or clicked.
    list->setCurrentRow(2);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Review notes"));
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(hide->isChecked());
    EXPECT_TRUE(ControlOf<QRadioButton>(&page, Link::eIDC_ICON_IMAGE)->isChecked());
    ControlOf<QRadioButton>(&page, Link::eIDC_ICON_TEXT)->click();
    // A click toggles the box and does not set it, so the 0 expected below depends on the switch
    // having started checked.
    hide->click();
    ControlOf<QCheckBox>(&page, Link::eIDC_VISIBLE)->click();
    ASSERT_EQ(page.OnKillActive(), 1);
    // Leaving the page empties the list; the settings stay in the record.
    EXPECT_EQ(list->count(), 0);
    LcOpHyperlinkProps out;
    page.GetValues(&out);
    // The name is reference counted: Ref holds it across the lookup and Unref gives it up
    // afterwards. The cast passes the UTF-16 literal as the unsigned short text that the
    // constructor takes.
    LcOaName *name =
        new LcOaName("TestOptionsComments", reinterpret_cast<const unsigned short *>(u"Review notes"));
    name->Ref();
    const LcOpHyperlinkCategoryProp *prop = out.m_categories.FindProp(name);
    name->Unref();
    ASSERT_NE(prop, nullptr);
    // Type 0 is what a click on the text button stores; the image button was the one checked at
    // the start.
    EXPECT_EQ(prop->m_icon_type, 0);
    EXPECT_EQ(prop->m_visible, 0);
    EXPECT_EQ(prop->m_hide_icons_without_comments, 0);
    // Coming back lists it again with what was chosen.
    page.OnSetActive();
    ASSERT_EQ(list->count(), 3);
    // The list was emptied and filled again, so row 2 has to be selected once more before the
    // controls show its settings.
    list->setCurrentRow(2);
    EXPECT_TRUE(ControlOf<QRadioButton>(&page, Link::eIDC_ICON_TEXT)->isChecked());
    EXPECT_FALSE(ControlOf<QCheckBox>(&page, Link::eIDC_VISIBLE)->isChecked());
}
