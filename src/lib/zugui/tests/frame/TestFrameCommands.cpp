// The main frame's own commands through its router: the bar toggles and
// their check marks, the bars not built yet disabled, the kernel's
// hyperlink and smart-tag switches, the context menu's items, and adding a
// hyperlink to a selection of items with links of their own, each keeping
// its links, in one undo step.
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

#include "FrameTestKit.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"
#include "redline/LcOpRedlineTag.h"
#include "viewpoints/LcOmVPDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"
#include "views/LcOpView.h"
#include "views/LcOpFolderView.h"
#include "viewer/LcOmViewer.h"

namespace
{

using frametest::FrameFixture;

// Drives the frame by command number and checks what its bars, the document and the tools hold
// afterwards. Update asks the handlers on the router's chain for a command's state, while Route
// carries the command out and returns 1 when it was taken. The tests set the two against each
// other, so that a check mark or an enabled state is compared with the real state behind it. The
// hyperlink test at the end runs on a fixture of its own, which puts a partition with two selected
// items into the document before the frame is made. W and Text convert between the char16_t
// literals of the tests and the unsigned short strings of the library.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// A null pointer gives an empty string, so a missing name or address shows up as a failed
// comparison instead of a crash.
std::u16string Text(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : u"";
}

// Offers the command to the handlers in chain order and stops at the first that answers. When none
// does, the object comes back as it was constructed, which is why some tests also check
// m_enable_set or m_check_set: these tell an answer from an untouched value.
LcOmCmdUI Update(LcOmFrame *frame, unsigned id)
{
    LcOmCmdUI ui(id);
    for (LcOmCmdHandler *handler : frame->GetRouter()->GetChain())
        if (handler->OnUpdateCmdUI(&ui))
            break;
    return ui;
}

TEST_F(FrameFixture, TheBarTogglesShowAndHideTheirBarsAndCheckTheirItems)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    QApplication::processEvents();
    const struct
    {
        unsigned command;
        LcOmFrame::Bar bar;
    } cases[] = {
        {43084, LcOmFrame::eBAR_MODE},       {43082, LcOmFrame::eBAR_STYLE},
        {43272, LcOmFrame::eBAR_CONTROL},    {43080, LcOmFrame::eBAR_NAVIGATOR},
        {43038, LcOmFrame::eBAR_VIEWPOINTS}, {43105, LcOmFrame::eBAR_SECTION},
        {43482, LcOmFrame::eBAR_COLLAB},     {43197, LcOmFrame::eBAR_ANIM},
        {43227, LcOmFrame::eBAR_MESSAGE},
    };
    // Each row goes from shown to hidden and back, so both directions of the toggle are tested and
    // the bar is visible again when the next row starts.
    for (const auto &c : cases) {
        // A toggle has no direction of its own, so the checks below mean something only if the bar
        // starts out visible.
        ASSERT_TRUE(frame->IsBarVisible(c.bar)) << c.command;
        EXPECT_EQ(Update(frame, c.command).m_checked, 1);
        EXPECT_EQ(frame->GetRouter()->Route(c.command), 1);
        EXPECT_FALSE(frame->IsBarVisible(c.bar)) << c.command;
        const LcOmCmdUI hidden = Update(frame, c.command);
        EXPECT_TRUE(hidden.m_check_set);
        EXPECT_EQ(hidden.m_checked, 0);
        EXPECT_TRUE(hidden.m_enabled);
        EXPECT_EQ(frame->GetRouter()->Route(c.command), 1);
        EXPECT_TRUE(frame->IsBarVisible(c.bar)) << c.command;
    }
    // Commands the frame hands to work not built yet are disabled and route
    // nowhere; the redline pen's menu entry is disabled while the review has
    // no redline element.
    for (unsigned command : {43118u, 43358u}) {
        const LcOmCmdUI ui = Update(frame, command);
        EXPECT_TRUE(ui.m_enable_set) << command;
        EXPECT_FALSE(ui.m_enabled) << command;
    }
    // Being disabled does not by itself keep a command from being routed, so this is checked
    // separately: 0 means that no handler took it, against the 1 of the toggles above.
    EXPECT_EQ(frame->GetRouter()->Route(43118), 0);
    // The status panes of the download channels are enabled.
    for (unsigned pane : {59410u, 59411u})
        EXPECT_TRUE(Update(frame, pane).m_enabled);
}

TEST_F(FrameFixture, TheSavedViewpointCommandsReachTheViewpointsBar)
{
    LcOmFrame *frame = MakeFrame();
    auto *bar = dynamic_cast<LcOmVPDialogBar *>(frame->GetBar(LcOmFrame::eBAR_VIEWPOINTS));
    ASSERT_NE(bar, nullptr);
    // A new folder, then a new viewpoint inside it (the new folder is
    // current): the element and the bar's tree both hold them.
    ASSERT_EQ(frame->GetRouter()->Route(LcOmVPDialogBar::kCmdNewFolder), 1);
    ASSERT_EQ(frame->GetRouter()->Route(LcOmVPDialogBar::kCmdNewViewpoint), 1);
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(m_document.get());
    ASSERT_NE(element, nullptr);
    // Two commands ran, but the top level holds one entry, because the viewpoint went into the
    // folder. Had the new folder not become current, there would be two entries here and no child
    // in the folder.
    ASSERT_EQ(element->GetNum(), 1);
    const auto *folder = dynamic_cast<const LcOpFolderView *>(element->Get(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetNumChildren(), 1);
    ASSERT_EQ(bar->GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(bar->GetTree()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(m_document->GetCurrentSavedView(), folder->GetChild(0));
}

TEST_F(FrameFixture, TheRedlineTagCommandsReachTheViewpointsBarAndFollowItsTags)
{
    LcOmFrame *frame = MakeFrame();
    ASSERT_NE(frame->GetBar(LcOmFrame::eBAR_VIEWPOINTS), nullptr);
    // Without tags only previous and next are offered.
    EXPECT_FALSE(Update(frame, LcOmVPDialog::kCmdTagFirst).m_enabled);
    EXPECT_TRUE(Update(frame, LcOmVPDialog::kCmdTagNext).m_enabled);
    {
        // The braces end the lock's scope before InsertView is called below, and the edit ensures
        // that there is an element for Get to find.
        LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), m_document.get(), 0);
        LcOpSavedViewsElement::Edit(m_document.get(), lock);
    }
    const LcOpSavedViewsElement *element = LcOpSavedViewsElement::Get(m_document.get());
    ASSERT_NE(element, nullptr);
    // The ids run against the places on purpose: each view is inserted at the end, so place 0
    // holds tag 4 and place 1 holds tag 2.
    for (std::uint64_t id : {4u, 2u}) {
        auto *view = new LcOpView;
        view->EditRedlines()->PushBackOwn(
            new LcOpRedlineTag(id, LcLPos2f(0, 0), LcLPos2f(0.1f, 0.1f), 0, LcLPos3f(), 0, LcLBox3f()));
        ASSERT_EQ(
            LcOpSavedViewsElement::InsertView(m_document.get(), &element->Get(), element->GetNum(), view), 1);
        // Fetched again after each insert, so that the next one takes its parent and count from
        // the element the document holds now.
        element = LcOpSavedViewsElement::Get(m_document.get());
    }
    EXPECT_TRUE(Update(frame, LcOmVPDialog::kCmdTagFirst).m_enabled);
    EXPECT_FALSE(Update(frame, LcOmVPDialog::kCmdTagCurrent).m_enabled);
    // Last goes to place 1, which has the lower id 2, so the commands follow the order of the
    // views and not ascending ids. Next then wraps round from place 1 to place 0.
    ASSERT_EQ(frame->GetRouter()->Route(LcOmVPDialog::kCmdTagLast), 1);
    EXPECT_EQ(m_document->GetCurrentSavedView(), element->Get(1));
    ASSERT_EQ(frame->GetRouter()->Route(LcOmVPDialog::kCmdTagNext), 1);
    EXPECT_EQ(m_document->GetCurrentSavedView(), element->Get(0));
    // The same command was disabled before any tagged view had become current.
    EXPECT_TRUE(Update(frame, LcOmVPDialog::kCmdTagCurrent).m_enabled);
}

TEST_F(FrameFixture, TheApplicationsActivationReachesTheViewers)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The flag is static and outlives the frame, so the test sets a known start here and puts it
    // back to 1 at its end for the tests that follow in the same process.
    LcOmViewer::SetActiveApp(1);
    MakeFrame();
    // The application's state changes as the window system reports them.
    const struct
    {
        Qt::ApplicationState state;
        int active;
    } changes[] = {{Qt::ApplicationInactive, 0},
                   {Qt::ApplicationActive, 1},
                   {Qt::ApplicationHidden, 0},
                   {Qt::ApplicationActive, 1}};
    for (const auto &c : changes) {
        // The signal is emitted by hand, so the test does not depend on a window system moving the
        // focus.
        emit app->applicationStateChanged(c.state);
        EXPECT_EQ(LcOmViewer::IsActiveApp(), c.active) << c.state;
    }
    // A closed frame no longer follows the application.
    emit app->applicationStateChanged(Qt::ApplicationInactive);
    // The flag is 0 when the frame goes. If the frame's connection outlived it, the Active signal
    // that follows would turn the flag to 1.
    m_frame.reset();
    emit app->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(LcOmViewer::IsActiveApp(), 0);
    LcOmViewer::SetActiveApp(1);
}

TEST_F(FrameFixture, TheHyperlinkAndSmartTagSwitchesFollowTheirCommands)
{
    LcOmFrame *frame = MakeFrame();
    LcOpHyperlinkTool *links = m_document->EditHyperLinkTool();
    LcOpTooltipTool *tips = m_document->EditTooltipTool();
    ASSERT_NE(links, nullptr);
    ASSERT_NE(tips, nullptr);
    // The starting values are read and not assumed. Two rounds take each switch both ways,
    // whichever way it started, and leave it as it was found.
    for (int round = 0; round < 2; ++round) {
        const int linksBefore = links->GetHyperlinksEnabled();
        const int tipsBefore = tips->GetTooltipsEnabled();
        EXPECT_EQ(Update(frame, LcOmFrame::kCmdActivateHyperlinks).m_checked, linksBefore ? 1 : 0);
        EXPECT_EQ(Update(frame, LcOmFrame::kCmdActivateSmartTags).m_checked, tipsBefore ? 1 : 0);
        ASSERT_EQ(frame->GetRouter()->Route(LcOmFrame::kCmdActivateHyperlinks), 1);
        ASSERT_EQ(frame->GetRouter()->Route(LcOmFrame::kCmdActivateSmartTags), 1);
        // The getters return integers, so both sides are reduced to on or off before they are
        // compared.
        EXPECT_EQ(links->GetHyperlinksEnabled() != 0, linksBefore == 0);
        EXPECT_EQ(tips->GetTooltipsEnabled() != 0, tipsBefore == 0);
    }
}

TEST_F(FrameFixture, TheContextMenuOffersTheHostsItemsAndRunsTheChosenOne)
{
    LcOmFrame *frame = MakeFrame();
    frame->show();
    QApplication::processEvents();
    QStringList shown;
    // Queued before the event is sent, because the menu holds up sendEvent while it is open and
    // only its own event loop can run this. The ASSERT leaves just the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            shown << action->text();
        // The second item, the style toolbar's toggle, checked as it shows.
        EXPECT_TRUE(menu->actions().at(1)->isChecked());
        // Triggering the action runs the command, and closing the menu is what lets sendEvent
        // return.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), frame->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(frame, &event);
    // The list was filled while sendEvent was running; if no menu had opened in that time, it
    // would still be empty.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("&Mode toolbar"), QStringLiteral("&Style toolbar")}));
    EXPECT_FALSE(frame->IsBarVisible(LcOmFrame::eBAR_STYLE));
}

// Two items with links of their own, both selected.
class AddLink : public FrameFixture
{
protected:
    // The base goes first, since it makes the document that receives the partition and the
    // selection. The frame is made later by the test, so it meets a document that already has
    // both.
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_partition = new LcOaPartition;
        // The fixture's own reference, given back in TearDown. It keeps the partition alive after
        // the document has let go of it.
        m_partition->Ref();
        // One row for each item: item 0 has one link and item 1 has two. The unequal lists would
        // show if one item's links were copied to the other.
        const std::vector<std::vector<const char16_t *>> links = {{u"Spec"}, {u"Sheet", u"Drawing"}};
        for (const auto &names : links) {
            auto *item = new LcOaExGroup;
            auto *attribute = new LcOaExURLAttribute;
            // Each address ends in the link's name, so a test can tell from the address which link
            // it belongs to.
            for (const char16_t *name : names)
                attribute->AddURL(W(name), W((std::u16string(u"http://links.example/") + name).c_str()),
                                  nullptr);
            item->AddAttribute(attribute);
            m_partition->AddChild(item);
            m_items.push_back(item);
        }
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_document->SetRootPartition(m_partition);
        // Held to the end of SetUp, so that it covers all the changes to the selection below.
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_document.get(), 0u);
        ASSERT_TRUE(lock.IsLocked());
        LcOpSelection *selection = LcOpSelectionElement::Edit(m_document.get(), lock)->Edit();
        for (LcOaExGroup *item : m_items)
            selection->AddPath(item->GetFirstInstance());
    }
    void TearDown() override
    {
        // The frame goes while its document is still whole. Then the document drops the partition,
        // the fixture gives up its reference, and only after that does the base destroy the
        // document.
        m_frame.reset();
        if (m_document)
            m_document->SetRootPartition(nullptr);
        if (m_partition)
            m_partition->Unref();
        FrameFixture::TearDown();
    }
    // Reads an item's links through the override element and not from the attribute set in SetUp,
    // so links added by the command are seen too. The order is kept, and an item without a list
    // gives an empty vector.
    std::vector<std::u16string> Names(int item)
    {
        std::vector<std::u16string> names;
        const LcOaURLDefVector *links = LcOpHyperlinksOverrideElement::GetHyperlinks(
            m_document.get(), m_items[size_t(item)]->GetFirstInstance(), 1);
        for (int i = 0; links && i < links->Size(); ++i)
            names.push_back(Text(links->Get(i)->GetName()));
        return names;
    }

    LcOaPartition *m_partition = nullptr;
    // Plain pointers to children of m_partition, in the order of the rows in SetUp; not to be used
    // after the partition is released.
    std::vector<LcOaExGroup *> m_items;
};

TEST_F(AddLink, EachSelectedItemKeepsItsOwnLinksAndGainsTheNewOneInOneUndoStep)
{
    LcOmFrame *frame = MakeFrame();
    ASSERT_EQ(Names(0), (std::vector<std::u16string>{u"Spec"}));
    ASSERT_EQ(Names(1), (std::vector<std::u16string>{u"Sheet", u"Drawing"}));
    EXPECT_TRUE(Update(frame, LcOmFrame::kCmdAddLink).m_enabled);
    int asked = 0;
    // Takes the place of the dialog, so nothing waits for a user: it fills in the name and address
    // and returns 1 to accept. The count shows that the user is asked once for the whole
    // selection, not once for each item.
    frame->SetLinkDialog([&](LcOmFrame *, QString *name, QString *url) {
        ++asked;
        *name = QStringLiteral("Notes");
        *url = QStringLiteral("http://links.example/notes");
        return 1;
    });
    ASSERT_EQ(frame->GetRouter()->Route(LcOmFrame::kCmdAddLink), 1);
    EXPECT_EQ(asked, 1);
    // The new link comes after the old ones: item 0 goes from one link to two, item 1 from two to
    // three.
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Spec", u"Notes"}));
    EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Sheet", u"Drawing", u"Notes"}));
    const LcOaURLDefVector *second =
        LcOpHyperlinksOverrideElement::GetHyperlinks(m_document.get(), m_items[1]->GetFirstInstance(), 1);
    // Checked with an ASSERT because index 2 is read next.
    ASSERT_EQ(second->Size(), 3);
    EXPECT_EQ(Text(second->Get(2)->GetURL()), u"http://links.example/notes");
    EXPECT_EQ(Text(second->Get(0)->GetURL()), u"http://links.example/Sheet");

    // One undo step takes the link off both.
    LcUWideStringBuffer step;
    ASSERT_TRUE(m_document->GetNextUndo(&step));
    // Undo is called once only. If each item had its own step, one of them would still have the
    // Notes link below.
    ASSERT_TRUE(m_document->Undo());
    EXPECT_EQ(Names(0), (std::vector<std::u16string>{u"Spec"}));
    EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Sheet", u"Drawing"}));

    // Cancelled, or with neither name nor address, nothing changes.
    for (int answer : {0, 1}) {
        // The answer 0 cancels; the answer 1 accepts but leaves both strings as they were passed
        // in.
        frame->SetLinkDialog([answer](LcOmFrame *, QString *, QString *) { return answer; });
        // Called directly, so the check is on the links alone and does not involve what Route
        // returns.
        frame->OnAddLink();
        EXPECT_EQ(Names(1), (std::vector<std::u16string>{u"Sheet", u"Drawing"})) << answer;
    }
}

} // namespace
