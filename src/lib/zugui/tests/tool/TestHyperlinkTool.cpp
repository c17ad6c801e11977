// The hyperlink tool on a real desktop kernel: every link of an item is
// read with its attachment points, labels are projected and sorted nearest
// first, the nearer of two overlapping labels wins the hit test and the
// status bar, and a right press during a measurement cancels it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../kernel/Win32KernelFixture.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "hyperlink/LcOaURLDef.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "plugindb/LcOpDB.h"
#include "standard/LcOpSelectionElement.h"
#include "selection/LcOpSelection.h"
#include "../TestQtApplication.h"
#include "TkTestDisplay.h"
#include <QAction>
#include <QMenu>
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "text/LcOm2dGLWndContext.h"
#include "tool/LcOmWin32HyperlinkTool.h"
#include "tool/LcOmWin32HyperlinkViewerData.h"
#include "tool/LcOmWin32MeasureTool.h"

namespace
{

using kerneltest::HeadlessViewer;
using kerneltest::Win32KernelFixture;

// Views the char16_t literal as the kernel's 16-bit character type without copying it, so the
// pointer is good for as long as the text passed in. Both types are 16 bits wide here.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Gives the point a form that gtest can compare whole and print when it differs. The comparison is
// exact, which suits the small whole numbers used below.
std::vector<double> Coords(const LcLPos3f &p)
{
    return {p[0], p[1], p[2]};
}

// A buffer without a string reads as empty text, so a comparison with u"" cannot tell a null
// string from an empty one.
std::u16string Text(const LcUWideStringBuffer &text)
{
    return text.GetString() ? std::u16string(reinterpret_cast<const char16_t *>(text.GetString())) : u"";
}

// Each test gets its own kernel, headless viewer and model. The model is a partition holding one
// item with three links, and the tool under test is the one the kernel itself created.
class HyperlinkToolTest : public Win32KernelFixture
{
protected:
    // The viewer is attached before the tools are created, and the tool can be fetched only after
    // that. The model is built completely before it becomes the kernel's root partition.
    void SetUp() override
    {
        Win32KernelFixture::SetUp();
        m_kernel = std::make_unique<LcOmWin32KernelEx>();
        m_viewer = std::make_unique<HeadlessViewer>(m_kernel.get());
        m_kernel->SetViewer(m_viewer.get());
        m_kernel->CreateTools();
        m_tool = dynamic_cast<LcOmWin32HyperlinkTool *>(m_kernel->EditHyperLinkTool());
        // A failure here skips the test body, but gtest still runs TearDown, with m_partition
        // still null.
        ASSERT_NE(m_tool, nullptr);

        m_partition = new LcOaPartition;
        // This reference belongs to the fixture and is given back by the Unref in TearDown. The
        // item and its attribute are not released here; they are reached through the partition.
        m_partition->Ref();
        m_item = new LcOaExGroup;
        auto *links = new LcOaExURLAttribute;
        links->AddURL(W(u"First"), W(u"http://a.example/1"), nullptr);
        // The empty name is deliberate: the tool has to put its default text in its place.
        links->AddURL(W(u""), W(u"http://a.example/2"), nullptr);
        links->AddURL(W(u"Third"), W(u"http://a.example/3"), nullptr);
        // The second link carries seven coordinates: two points and a stray.
        LcOaURLDef *second = links->EditURLs()->Get(1);
        second->AddAttachmentPoint(LcLPos3f(1, 2, 3));
        second->AddAttachmentPoint(LcLPos3f(4, 5, 6));
        m_item->AddAttribute(links);
        // All three links are added in the same way, so the category test uses the first link's
        // category as the key for settings that it expects to act on all three.
        m_category = links->GetURLs().Get(0)->GetCategory();
        m_partition->AddChild(m_item);
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
        m_kernel->SetRootPartition(m_partition);
    }
    // Undoes SetUp from the outside in: the tools go first, then the kernel lets go of the model
    // and the viewer. The viewer is destroyed before the kernel it was constructed with. From the
    // first call on, m_tool must not be used.
    void TearDown() override
    {
        m_kernel->DestroyTools();
        m_kernel->SetRootPartition(nullptr);
        m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        m_kernel.reset();
        // Null when SetUp stopped before the model was made.
        if (m_partition)
            m_partition->Unref();
        Win32KernelFixture::TearDown();
    }

    // A link at a world point, labelled with the tool's first icon.
    void AddLink(const char16_t *name, const LcLPos3f &at)
    {
        auto link = std::make_unique<LcOmWin32Hyperlink>();
        link->m_name = W(name);
        link->m_target = W(name);
        link->m_anchor = at;
        link->m_icon = m_tool->GetImages()[0].get();
        m_tool->AddLink(std::move(link));
    }

    // Declared before the viewer, so that even without TearDown the viewer, which was given a
    // pointer to this kernel, would be destroyed first.
    std::unique_ptr<LcOmWin32KernelEx> m_kernel;
    std::unique_ptr<HeadlessViewer> m_viewer;
    // Borrowed from the kernel and valid until DestroyTools.
    LcOmWin32HyperlinkTool *m_tool = nullptr;
    LcOaPartition *m_partition = nullptr;
    LcOaExGroup *m_item = nullptr;
    LcOaName *m_category = nullptr;
};

// Follows the three URLs of the fixture's item into the tool's list. The list keeps the order in
// which they were added, so index 1 is the nameless link with the attachment points.
TEST_F(HyperlinkToolTest, EveryLinkOfAnItemIsReadWithItsAttachmentPoints)
{
    EXPECT_EQ(m_tool->GetLinks().size(), 0u) << "nothing is gathered while links are off";
    m_tool->SetHyperlinksEnabled(1);
    // Gathering happens in this call, after links have been enabled, and it leaves the data marked
    // valid.
    m_tool->RecalculateData();
    EXPECT_EQ(m_tool->IsDataInvalid(), 0);
    ASSERT_EQ(m_tool->GetLinks().size(), 3u) << "the links after the first are read too";
    const LcOmWin32Hyperlink &first = *m_tool->GetLinks()[0];
    const LcOmWin32Hyperlink &second = *m_tool->GetLinks()[1];
    const LcOmWin32Hyperlink &third = *m_tool->GetLinks()[2];
    EXPECT_EQ(Text(first.m_name), u"First");
    EXPECT_EQ(Text(first.m_target), u"http://a.example/1");
    EXPECT_EQ(Text(second.m_name), u"<<Hyperlink>>") << "an empty name takes the default text";
    EXPECT_EQ(Text(third.m_target), u"http://a.example/3");
    // A link refers to the item's instance path and not to the group node; the selection command
    // relies on the same path later.
    EXPECT_EQ(first.m_item, m_item->GetFirstInstance());
    EXPECT_EQ(first.m_extra_anchors.size(), 0u);
    // Two complete points: the first is the anchor, the second an extra one.
    EXPECT_EQ(Coords(second.m_anchor), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(second.m_extra_anchors.size(), 1u);
    EXPECT_EQ(Coords(second.m_extra_anchors[0]), (std::vector<double>{4, 5, 6}));
    for (const auto &link : m_tool->GetLinks()) {
        EXPECT_EQ(link->m_kind, LcOmWin32Hyperlink::eHYPERLINK);
        // Compares addresses: a link points at an image in the tool's own list and does not hold a
        // copy.
        EXPECT_EQ(link->m_icon, m_tool->GetImages()[0].get()) << "no pattern matches: icon 0";
    }
}

TEST_F(HyperlinkToolTest, TheNearerOfTwoOverlappingLabelsWinsAndTheStatusBarFollows)
{
    m_tool->SetHyperlinksEnabled(1);
    m_tool->RecalculateData();
    // Two links whose labels overlap: same place on screen, different
    // distances from the eye.
    LcNvCamera camera;
    // An orthographic view puts points on the same line of sight at the same place on screen,
    // whatever their depth. The links at z -50 and z -5 therefore both land in the middle of the
    // window, and both depths lie between the near and far distances of 1 and 100.
    camera.SetProjection(LcNvCamera::eORTHOGRAPHIC);
    camera.SetPosition(LcLPos3f(0.0, 0.0, 0.0));
    camera.SetHeightField(2.0);
    camera.SetAspectRatio(64.0 / 48.0);
    camera.SetNear(1.0);
    camera.SetFar(100.0);
    LcOpHyperlinkProps props = m_tool->GetLinkProps();
    for (int anti : {0, 1}) {
        props.m_anti_collision = anti;
        // The setting is kept in two places, the local props handed to the context and to
        // ChooseDrawn, and the kernel's global options. Both are changed so that they agree within
        // a pass.
        m_kernel->EditOmGlobalProps().m_hyperlinks.m_anti_collision = anti;
        LcOm2dGLWndContext context(camera, 64, 48, 0.0, props);
        // A new tool for each pass keeps the links and drawn labels of one setting out of the
        // next. It dies at the end of the pass together with its links.
        LcOmWin32HyperlinkTool fresh(m_kernel.get());
        fresh.SetHyperlinksEnabled(1);
        // Only the two links below: the model's own are not gathered.
        fresh.SetDataValid();
        auto add = [&](const char16_t *name, const LcLPos3f &at) {
            auto link = std::make_unique<LcOmWin32Hyperlink>();
            link->m_name = W(name);
            link->m_target = W(name);
            link->m_anchor = at;
            link->m_icon = fresh.GetImages()[0].get();
            fresh.AddLink(std::move(link));
        };
        // The far link is added first, so the expected order near, far can come only from sorting
        // and not from the order of insertion.
        add(u"far", LcLPos3f(0.0, 0.0, -50.0));
        add(u"near", LcLPos3f(0.0, 0.0, -5.0));
        // Fills in which links are on screen and sorts the list, so it has to run before the list
        // is read and before ChooseDrawn picks labels from it.
        fresh.ReorderData(context, nullptr);
        // Sorted nearest first.
        std::vector<std::u16string> onScreen;
        for (const auto &link : fresh.GetLinks())
            if (link->m_on_screen)
                onScreen.push_back(Text(link->m_name));
        ASSERT_EQ(onScreen, (std::vector<std::u16string>{u"near", u"far"})) << "anti-collision " << anti;
        fresh.ChooseDrawn(props);
        // With anti-collision off both labels are drawn although they overlap; with it on, the
        // near one takes the place and one label remains.
        ASSERT_EQ(fresh.GetDrawn().size(), anti ? 1u : 2u) << "anti-collision leaves out the farther label";
        EXPECT_EQ(Text(fresh.GetDrawn()[0]->m_name), u"near");
        // Drawing comes before the rectangle and the hit test are used; the label's rectangle is
        // checked to be non-empty right after it.
        fresh.DoOpenGLDraw2(m_viewer.get());
        LcOmWin32HyperlinkViewerData *data = m_viewer->GetHyperlinkData();
        ASSERT_NE(data, nullptr);
        QRect rect = fresh.GetDrawn()[0]->GetRect();
        ASSERT_FALSE(rect.isEmpty());
        LcOmWin32Hyperlink *hit = fresh.HitTest(m_viewer.get(), rect.center(), !anti);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(Text(hit->m_name), u"near") << "anti-collision " << anti;
        // The pointer over the label (viewer y runs upwards) names the target.
        int viewerY = 48 - rect.center().y() - 1;
        // The move returns 0 even over a label. What it found shows in IsOverLink, the status text
        // and the cursor.
        EXPECT_EQ(fresh.MouseMove(m_viewer.get(), 0, rect.center().x(), viewerY, 0.0), 0);
        EXPECT_EQ(fresh.IsOverLink(), 1);
        EXPECT_EQ(m_viewer->m_status, u"near");
        EXPECT_EQ(fresh.GetCursor(m_viewer.get(), 0), LcOpInputEnum::Cursor(13));
        // The link tooltip follows the pointer.
        data->GetLinkTip().RelayMouseMove(rect.center());
        EXPECT_EQ(data->GetLinkTip().GetCurrentText(), QString("near"));
        // Viewer position (0, 0) is a corner of the window away from the centred labels, so
        // leaving a label must also empty the status text.
        EXPECT_EQ(fresh.MouseMove(m_viewer.get(), 0, 0, 0, 0.0), 0);
        EXPECT_EQ(fresh.IsOverLink(), 0);
        EXPECT_EQ(m_viewer->m_status, u"");
        // The hits kept with the viewer point at links owned by the tool of this pass, and the
        // viewer outlives that tool.
        data->EditHits().clear();
    }
}

TEST_F(HyperlinkToolTest, ACategorysSettingsHideItsLinksOrShowThemAsText)
{
    ASSERT_NE(m_category, nullptr);
    // Icon type 0 asks for text and 1 for an icon. A hidden category yields no links and reports
    // no text, whatever its icon type.
    const struct
    {
        int iconType, visible;
        size_t links;
        int showText;
    } cases[] = {{1, 0, 0u, 0}, {0, 1, 3u, 1}, {1, 1, 3u, 0}};
    for (const auto &c : cases) {
        // Each pass enters settings for the same category again, so the later ones have to take
        // the place of the earlier ones. The new object is handed over and not deleted here.
        m_kernel->EditOmGlobalProps().m_hyperlinks.m_categories.EnterProp(
            m_category, new LcOpHyperlinkCategoryProp(c.iconType, c.visible, 1));
        // Starts at a value that no case expects, which proves that IsLinkVisible writes its
        // result even when the category is hidden.
        int showText = -1;
        EXPECT_EQ(m_tool->IsLinkVisible(m_category, showText), c.visible);
        EXPECT_EQ(showText, c.showText);
        m_tool->SetHyperlinksEnabled(1);
        m_tool->RecalculateData();
        ASSERT_EQ(m_tool->GetLinks().size(), c.links)
            << "icon type " << c.iconType << " visible " << c.visible;
        for (const auto &link : m_tool->GetLinks())
            EXPECT_EQ(link->m_show_text, c.showText);
    }
    int showText = -1;
    EXPECT_EQ(m_tool->IsLinkVisible(nullptr, showText), 0) << "no category: hidden";
    EXPECT_EQ(showText, 0);
}

TEST_F(HyperlinkToolTest, TheContextMenuOffersTheLinksCommandsAndSelectsTheItem)
{
    ASSERT_TRUE(TkTestDisplay::GetName()[0]) << "no X display for the menu";
    TestQtApplication();
    m_tool->SetHyperlinksEnabled(1);
    m_tool->RecalculateData();
    ASSERT_EQ(m_tool->GetLinks().size(), 3u);
    LcOmWin32Hyperlink *link = m_tool->GetLinks()[0].get();
    // The caller owns the menu; the reset further down deletes this one when the second is built.
    std::unique_ptr<QMenu> menu(m_tool->MakeContextMenu(link));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    // The order matters as well as the set: each action carries its command id as data, and the
    // ids are compared position by position.
    const int ids[] = {LcOmWin32HyperlinkTool::eCMD_HYPERLINK_EXECUTE,
                       LcOmWin32HyperlinkTool::eCMD_HYPERLINK_EDIT2,
                       LcOmWin32HyperlinkTool::eCMD_HYPERLINK_EDIT};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(menu->actions()[i]->data().toInt(), ids[i]);
    EXPECT_EQ(menu->actions()[0]->text(), QString("<<Follow Hyperlink>>"));
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(menu->actions()[1]->isEnabled(), !LcOpDB::GetActiveXMode());

    // An empty target grays "follow".
    link->m_target.SetFromUTF8String("");
    // The menu has to be built again, because whether an action is enabled is decided while the
    // menu is made.
    menu.reset(m_tool->MakeContextMenu(link));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(m_tool->MakeContextMenu(nullptr), nullptr);

    // A right press on the label makes the link the menu's; the selection
    // command replaces the selection by the link's item.
    EXPECT_EQ(m_tool->OnCommand(LcOmWin32HyperlinkTool::eCMD_HYPERLINK_EDIT), 1)
        << "ours, even without a link";
    // An id that is not one of the tool's commands returns 0, so 1 means that the command was
    // taken, not that something was done.
    EXPECT_EQ(m_tool->OnCommand(12345), 0);
    LcOmWin32HyperlinkViewerData *data = LcOmWin32HyperlinkViewerData::Get(m_viewer.get());
    ASSERT_NE(data, nullptr);
    // Nothing is drawn in this test, so the label's area is entered by hand. It covers 0 to 9 in
    // both directions: the press at (20, 20) misses it and the one at (5, 5) hits.
    data->EditHits().push_back(LcOmWin32LinkHit{QRect(0, 0, 10, 10), link});
    EXPECT_EQ(m_tool->OnRButtonDown(m_viewer.get(), 0, 20, 20), 0);
    EXPECT_EQ(m_tool->GetContextLink(), nullptr);
    EXPECT_EQ(m_tool->OnRButtonDown(m_viewer.get(), 0, 5, 5), 1);
    EXPECT_EQ(m_tool->GetContextLink(), link);
    // The same command as before, but now there is a context link, so the selection becomes
    // exactly that link's item.
    EXPECT_EQ(m_tool->OnCommand(LcOmWin32HyperlinkTool::eCMD_HYPERLINK_EDIT), 1);
    const LcOpSelectionElement *selection = LcOpSelectionElement::Get(m_kernel.get());
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->Get().GetNumPaths(), 1);
    EXPECT_EQ(selection->Get().GetPath(0), m_item->GetFirstInstance());
    // The entry holds a plain pointer to a link of the tool, and TearDown destroys the tools
    // before the viewer.
    data->EditHits().clear();
}

TEST_F(HyperlinkToolTest, ARightPressDuringAMeasurementCancelsItAndKeepsTheMenuAway)
{
    auto *measure = dynamic_cast<LcOmWin32MeasureTool *>(m_kernel->EditMeasureTool());
    ASSERT_NE(measure, nullptr);
    // Outside the measure modes both pass on.
    EXPECT_EQ(measure->IsActive(), 0);
    // A result of 0 means that the event is passed on to others, and 1 that it is consumed. The
    // viewer's own handler gives the same answer below.
    EXPECT_EQ(measure->OnRButtonDown(m_viewer.get(), 0, 5, 5), 0);
    EXPECT_EQ(measure->OnContextMenu(m_viewer.get(), nullptr, 5, 5), 0);
    EXPECT_EQ(m_viewer->OnContextMenu(nullptr, 5, 5), 0);
    // Without a window the pointer cannot be read or moved.
    int x = -7, y = -7;
    EXPECT_EQ(measure->GetCursorPos(m_viewer.get(), &x, &y), 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(measure->SetCursorPos(m_viewer.get(), 1, 1), 0);

    // In a measure mode the right press resets the measurement and the
    // context menu is consumed, through the viewer's handler list too.
    m_kernel->SetTool(LcOpKernelTool::Tool(300), nullptr);
    ASSERT_EQ(measure->IsActive(), 1);
    // Sent through the viewer this time, so the measure tool must be reached by way of the handler
    // list and its result must come back to the caller.
    EXPECT_EQ(m_viewer->OnRButtonDown(0, 5, 5), 1);
    EXPECT_EQ(measure->GetAnchorList().Size(), 0);
    EXPECT_EQ(measure->GetAnchorTool(), -1);
    EXPECT_EQ(m_viewer->OnContextMenu(nullptr, 5, 5), 1);
}

} // namespace
