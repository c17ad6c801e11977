// The material and lighting editor widgets: the pages they make and the
// options of each page's shader editor, a page taken out and made again,
// the levels they pass on, and the switch between pages and a single
// editor.
#include "ShaderEditorFixture.h"

#include "CWidgets/LcPropertySheet.h"
#include "DbgFw/LcWidgetInternal.h"
#include "Managers/LcWndMgr.h"
#include "Widgets/LcWidgetLightingEditor.h"
#include "Widgets/LcWidgetLightingEditorPages.h"
#include "Widgets/LcWidgetMaterialEditor.h"
#include "Widgets/LcWidgetMaterialEditorPages.h"

#include <QTabWidget>
#include <functional>

namespace
{
using Pages = LcWidgetMaterialEditorPages;

// Gives the tests a parent window and the way from a widget handle to what it shows. A handle and
// its Qt window are separate objects: the window belongs to its Qt parent and can go while the
// handle stays, so the tests look at both. Material pages are addressed by slot, 0 to 4, or by
// shader class, 0x50001 to 0x50005, in the same order.
class EditorWidgets : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        parent.resize(500, 500);
        parent.show();
    }
    // The windows go while the kit is still there.
    void TearDown() override
    {
        // findChildren returns a list of its own, so deleting the children does not disturb the
        // loop. The handles local to a test body are already destroyed at this point.
        for (QWidget *w : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete w;
        WidgetLibTest::TearDown();
    }
    // Null both for a widget without a window and for one whose window is no property sheet.
    static QTabWidget *Tabs(const LcWidget &sheet)
    {
        auto *window = dynamic_cast<LcPropertySheet *>(sheet.GetWindow());
        return window ? window->TabControl() : nullptr;
    }
    static LcWidgetShaderEditor *Editor(const Pages &pages, int slot)
    {
        switch (slot) {
        case Pages::eCOLOUR:
            return pages.GetColourEditor();
        case Pages::eREFLECTANCE:
            return pages.GetReflectanceEditor();
        case Pages::eTRANSPARENCY:
            return pages.GetTransparencyEditor();
        case Pages::eDISPLACEMENT:
            return pages.GetDisplacementEditor();
        // Any slot not named above ends here, so a new slot needs its own case or it would be
        // checked against the texture space editor.
        default:
            return pages.GetTextureSpaceEditor();
        }
    }

    SeParent parent;
};

TEST_F(EditorWidgets, MaterialPagesGiveEveryEditorModeTwoAndAddOnDrop)
{
    Pages pages;
    ASSERT_EQ(pages.Create(&parent, "", 0x261), 0u);
    EXPECT_EQ(pages.GetToolBarResource(), 511);
    EXPECT_EQ(pages.GetMenuResource(), 3);
    QTabWidget *tabs = Tabs(pages);
    ASSERT_NE(tabs, nullptr);
    // Fatal on a mismatch, because the loop below uses the slot as index into the tabs and the
    // titles.
    ASSERT_EQ(tabs->count(), 5);
    const char *titles[] = {"Colour", "Reflectance", "Transparency", "Displacement", "Texture Space"};
    for (int slot = 0; slot < Pages::eCOUNT; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(tabs->tabText(slot), QString::fromUtf8(titles[slot]));
        LcWidgetShaderEditor *handle = Editor(pages, slot);
        ASSERT_NE(handle, nullptr);
        LcShaderEditor *editor = LfShaderEditorWindow(handle);
        ASSERT_NE(editor, nullptr);
        // The page's window is the tab itself, and the editor sits somewhere inside it.
        EXPECT_EQ(tabs->widget(slot), pages.GetPage(static_cast<Pages::Slot>(slot))->GetWindow());
        EXPECT_TRUE(tabs->widget(slot)->isAncestorOf(editor));
        // Slot 0 asks for class 0x50001 and slot 4 for 0x50005. RemovePage and AddEditorNewPage
        // take these class numbers, not the slot.
        EXPECT_EQ(editor->m_wantedClass, 0x50001u + static_cast<unsigned>(slot));
        EXPECT_EQ(editor->ArgMode(), 2u);
        EXPECT_TRUE(handle->GetStyle() & LcShaderEditor::kAddOnDropBit);
        EXPECT_EQ(editor->ShowsTextureSpaceSubset(), slot == Pages::eTEXTURE_SPACE ? 1 : 0);
    }
}

TEST_F(EditorWidgets, APlainWidgetOfAnEditorTypeIsRefused)
{
    // 71 and 97 are also the types of the two switching editors tested below. A plain widget
    // carries just the number, so Create has to fail and leave no window.
    for (unsigned short type : {95, 98, 71, 97}) {
        LcWidgetInternal plain(type);
        EXPECT_TRUE(plain.Create(&parent, "", 0x261) & 2) << type;
        EXPECT_FALSE(plain.HasWindow()) << type;
    }
}

TEST_F(EditorWidgets, RemovePageForgetsThePageAndAddEditorNewPageFillsTheSlotAgain)
{
    Pages pages;
    ASSERT_EQ(pages.Create(&parent, "", 0x261), 0u);
    // QPointer turns null when its object is deleted, which lets the test see the end of both
    // windows without touching freed memory.
    QPointer<QWidget> oldPage = pages.GetPage(Pages::eREFLECTANCE)->GetWindow();
    QPointer<QWidget> oldEditor = pages.GetReflectanceEditor()->GetWindow();
    // 0x50002 is slot 1, the reflectance page.
    ASSERT_EQ(pages.RemovePage(0x50002u), 0u);
    // The page and its editor are gone, and so are the references to them.
    EXPECT_TRUE(oldPage.isNull());
    EXPECT_TRUE(oldEditor.isNull());
    EXPECT_EQ(pages.GetReflectanceEditor(), nullptr);
    EXPECT_EQ(pages.GetPage(Pages::eREFLECTANCE), nullptr);
    EXPECT_EQ(Tabs(pages)->count(), 4);
    // The other editors still work.
    EXPECT_EQ(pages.SetShaderArgLevel(2), 0u);
    // The slot is empty now, so a second removal is refused with 2.
    EXPECT_EQ(pages.RemovePage(0x50002u), 2u);
    // The two numbers just outside the range 0x50001 to 0x50005, one at either end.
    for (unsigned shaderClass : {0x50000u, 0x50006u})
        EXPECT_EQ(pages.RemovePage(shaderClass), 2u);
    EXPECT_EQ(pages.AddEditorNewPage(0x50006u, 1), 2u);

    ASSERT_EQ(pages.AddEditorNewPage(0x50002u, 1), 0u);
    ASSERT_NE(pages.GetReflectanceEditor(), nullptr);
    ASSERT_NE(pages.GetPage(Pages::eREFLECTANCE), nullptr);
    LcShaderEditor *editor = LfShaderEditorWindow(pages.GetReflectanceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_wantedClass, 0x50002u);
    // The level comes from the call's second argument and not from the 2 set on the other editors
    // before.
    EXPECT_EQ(editor->Level(), 1u);
    EXPECT_EQ(editor->ArgMode(), 2u);
    EXPECT_EQ(Tabs(pages)->count(), 5);
    // indexOf gives -1 for a widget that is not a tab. The position is left open, so the page may
    // come back at another place.
    EXPECT_GE(Tabs(pages)->indexOf(pages.GetPage(Pages::eREFLECTANCE)->GetWindow()), 0);
    // Adding the class again replaces its page rather than leaving one
    // behind that nothing refers to.
    ASSERT_EQ(pages.AddEditorNewPage(0x50002u, 3), 0u);
    EXPECT_EQ(Tabs(pages)->count(), 5);
    // The sheet goes with every page; the widget keeps no reference into
    // it that outlives the windows.
    delete pages.GetWindow();
    pages.Reset();
    EXPECT_EQ(pages.GetColourEditor(), nullptr);
}

TEST_F(EditorWidgets, LevelsPassedOnByThePages)
{
    Pages pages;
    ASSERT_EQ(pages.Create(&parent, "", 0x261), 0u);
    // One call on the sheet reaches the editors of all five slots.
    EXPECT_EQ(pages.SetShaderArgLevel(5), 0u);
    for (int slot = 0; slot < Pages::eCOUNT; ++slot)
        EXPECT_EQ(LfShaderEditorWindow(Editor(pages, slot))->Level(), 5u) << slot;

    LcWidgetLightingEditorPages lighting;
    // Before Create there is no editor to pass the level to, and the code returned has the 2 bit
    // set.
    EXPECT_EQ(lighting.SetShaderArgLevel(5), 0x40000082u);
    ASSERT_EQ(lighting.Create(&parent, "", 0x261), 0u);
    ASSERT_EQ(Tabs(lighting)->count(), 1);
    EXPECT_EQ(Tabs(lighting)->tabText(0), QStringLiteral("Lighting Editor"));
    LcShaderEditor *light = LfShaderEditorWindow(lighting.GetShaderEditor());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(lighting.GetInteractiveEditor(), nullptr);
    EXPECT_EQ(light->m_wantedClass, 0x50008u);
    EXPECT_EQ(light->AppliesAlways(), 1);
    EXPECT_EQ(light->ArgMode(), 2u);
    // The call reports success, yet the editor stands at level 2 and not at 5. The lighting pages
    // differ in this from the material pages above.
    EXPECT_EQ(lighting.SetShaderArgLevel(5), 0u);
    EXPECT_EQ(light->Level(), 2u);
    EXPECT_EQ(light->LevelIsEditorLevel(), 0);
}

// The switching editors, material and lighting, through one table.
struct Switching
{
    unsigned short type;
    // The class made here must be the one the other functions of the row cast to, since
    // static_cast does not check it.
    std::function<std::unique_ptr<LcWidgetCWndContainer>()> make;
    std::function<unsigned(LcWidgetCWndContainer &, int)> enable;
    // This and the next one return the handle, which is there whether or not it has a window. The
    // test asks HasWindow() to see which of the two is shown.
    std::function<LcWidget *(LcWidgetCWndContainer &)> pages;
    std::function<LcWidget *(LcWidgetCWndContainer &)> shader;
};

TEST_F(EditorWidgets, SwitchingBetweenPagesAndASingleEditorLeavesOneWidget)
{
    const Switching kinds[] = {
        {71, [] { return std::make_unique<LcWidgetMaterialEditor>(); },
         [](LcWidgetCWndContainer &e, int on) {
             return static_cast<LcWidgetMaterialEditor &>(e).EnableMaterialPageEditor(on);
         },
         [](LcWidgetCWndContainer &e) -> LcWidget * {
             return static_cast<LcWidgetMaterialEditor &>(e).GetMaterialEditorPages();
         },
         [](LcWidgetCWndContainer &e) -> LcWidget * {
             return static_cast<LcWidgetMaterialEditor &>(e).GetMaterialEditorShader();
         }},
        {97, [] { return std::make_unique<LcWidgetLightingEditor>(); },
         [](LcWidgetCWndContainer &e, int on) {
             return static_cast<LcWidgetLightingEditor &>(e).EnableLightingPageEditor(on);
         },
         [](LcWidgetCWndContainer &e) -> LcWidget * {
             return static_cast<LcWidgetLightingEditor &>(e).GetLightingEditorPages();
         },
         [](LcWidgetCWndContainer &e) -> LcWidget * {
             return static_cast<LcWidgetLightingEditor &>(e).GetLightingEditorShader();
         }},
    };
    for (const Switching &k : kinds) {
        SCOPED_TRACE(k.type);
        std::unique_ptr<LcWidgetCWndContainer> editor = k.make();
        EXPECT_EQ(editor->GetType(), k.type);
        // Before creation the choice only waits.
        EXPECT_EQ(k.enable(*editor, 1), 0u);
        ASSERT_EQ(editor->Create(&parent, "", 0x261), 0u);
        auto *container = dynamic_cast<LcCWndContainer *>(editor->GetWindow());
        ASSERT_NE(container, nullptr);
        EXPECT_TRUE(container->Style() & 0x2000000);
        // Fetched once and used again after the switch, so the container has to keep the same
        // manager throughout.
        LcWndMgr *manager = container->GetWndMgr();
        EXPECT_TRUE(k.pages(*editor)->HasWindow());
        EXPECT_FALSE(k.shader(*editor)->HasWindow());
        // Asking for the state already in force is no error.
        EXPECT_EQ(k.enable(*editor, 1), 0u);

        // Watches the sheet itself: it must be deleted on the switch, not merely hidden.
        QPointer<QWidget> sheet = k.pages(*editor)->GetWindow();
        EXPECT_EQ(k.enable(*editor, 0), 0u);
        EXPECT_TRUE(sheet.isNull());
        EXPECT_FALSE(k.pages(*editor)->HasWindow());
        ASSERT_TRUE(k.shader(*editor)->HasWindow());
        // The manager has to follow the switch too, with the new widget entered and the old one
        // taken out.
        EXPECT_TRUE(manager->Contains(k.shader(*editor)));
        EXPECT_FALSE(manager->Contains(k.pages(*editor)));
        EXPECT_TRUE(k.shader(*editor)->GetWindow()->property("lcSunken").toBool());
        // The single editor fills the container.
        EXPECT_EQ(k.shader(*editor)->GetWindow()->geometry().size(), container->size());

        // The way back needs a new sheet, because the first one was deleted.
        EXPECT_EQ(k.enable(*editor, 1), 0u);
        EXPECT_TRUE(k.pages(*editor)->HasWindow());
        EXPECT_FALSE(k.shader(*editor)->HasWindow());
        // Deletes the window ahead of its handle, which goes at the end of this round, so the next
        // kind starts with an empty parent.
        delete editor->GetWindow();
    }
}
} // namespace
