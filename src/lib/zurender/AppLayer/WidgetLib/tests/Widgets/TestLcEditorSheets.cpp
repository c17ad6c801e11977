// The four sheets of ready-made editors (light, scene, scenery entity and
// texture-space edit) over a real session: their pages and what each holds
// where, the entities the scene and light editors bind and keep, the
// options of their shader editors, the page active as the sheet goes, and
// every page and placed window going with the sheet.
#include "ShaderEditorFixture.h"

#include "WidgetLibPictures.h"

#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LcPropertySheet.h"
#include "CWidgets/LcStudioDialog.h"
#include "DbgFw/LcWidgetInternal.h"
#include "Widgets/LcSceneryOptions.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetLightEditor.h"
#include "Widgets/LcWidgetLightInteractivePlan.h"
#include "Widgets/LcWidgetLightInteractiveSide.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetSceneEditor.h"
#include "Widgets/LcWidgetSceneryEditor.h"
#include "Widgets/LcWidgetSceneryEditorAttributes.h"
#include "Widgets/LcWidgetSceneryEditorConfiguration.h"
#include "Widgets/LcWidgetSceneryEditorOptions.h"
#include "Widgets/LcWidgetSceneryEntityEditor.h"
#include "Widgets/LcWidgetSceneryOptions.h"
#include "Widgets/LcWidgetStudioLightsOptions.h"
#include "Widgets/LcWidgetTextureSpaceEdit.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QFont>
#include <QPointer>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Makes each of four property sheets as a child of one shown parent, with a session alive, and
// checks the Qt windows that result against what the sheet's getters hand out. The tests go from
// the widget handle to its window, from there to the tab control, and compare tabs, pages and
// placed windows by pointer. The light and scene editors take their entity from the session's
// current variables, so a test puts a studio there before it calls Create. Handles live inside the
// test bodies, while the parent and the session belong to the fixture and are taken down
// afterwards, windows first.
constexpr unsigned long long kAllowSetEntity = 0x40;

// Reads a pointer variable through the null entity, which reaches the current session: the light
// editor test sets 0xC08806 on the session itself and reads the same pointer back here. Bit 2 of
// the answer means the read failed and gives null, which is also what the test that destroys its
// session relies on.
_LtEntity *SessionPointer(LtNat32 variable)
{
    LtData d{};
    return (LiEntityGetVariable(nullptr, variable, &d) & 2) ? nullptr : static_cast<_LtEntity *>(d.value.ptr);
}

class EditorSheets : public WidgetLibTest
{
protected:
    // A fatal assertion here keeps the test body from running, but GoogleTest still calls
    // TearDown, so TearDown has to cope with a session that was never made.
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        session = LiEntityCreateSession("sheets", nullptr);
        ASSERT_NE(session, nullptr);
        parent.resize(600, 500);
        parent.show();
    }
    // The windows go while the kit and the session are still there.
    void TearDown() override
    {
        // The list is a copy taken before the first delete, so removing children does not disturb
        // the loop. Direct children are enough, and deeper ones must stay out of the list: Qt
        // deletes them with their parent, and a second delete would follow.
        for (QWidget *w : parent.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete w;
        // The session is null when it could not be made, or when a test destroyed it itself and
        // cleared the pointer.
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // Gives null both for a handle without a window and for a window of another class, since
    // dynamic_cast passes a null pointer through.
    static QTabWidget *Tabs(const LcWidget &sheet)
    {
        auto *window = dynamic_cast<LcPropertySheet *>(sheet.GetWindow());
        return window ? window->TabControl() : nullptr;
    }
    // A sheet without a tab control gives an empty list, so the comparison with the expected
    // titles fails with a readable message and nothing is dereferenced.
    static std::vector<QString> Titles(const LcWidget &sheet)
    {
        std::vector<QString> out;
        if (QTabWidget *tabs = Tabs(sheet))
            for (int i = 0; i < tabs->count(); ++i)
                out.push_back(tabs->tabText(i));
        return out;
    }
    // The page's window is the sheet's tab and holds the widget's window.
    static void ExpectOnPage(const LcWidget &sheet, int index, const LcWidgetPropertyPage *page,
                             const LcWidget *held)
    {
        // Adds the tab index to every failure below, as the callers run this helper several times
        // in a row and the line number inside it would not tell them apart.
        SCOPED_TRACE(index);
        // These fatal checks leave this helper and not the calling test, which goes on with its
        // next expectation.
        ASSERT_NE(page, nullptr);
        ASSERT_NE(held, nullptr);
        ASSERT_NE(held->GetWindow(), nullptr);
        // Ties the page's number in the tab control to the page the sheet returns for its
        // enumerator, so a page made in the wrong order fails even when its contents are right.
        EXPECT_EQ(Tabs(sheet)->widget(index), page->GetWindow());
        // The ancestor test holds at any depth, so a window nested in further containers on the
        // page passes too. A widget does not count as its own ancestor, so the held window must be
        // a different one from the page.
        EXPECT_TRUE(page->GetWindow()->isAncestorOf(held->GetWindow()));
    }
    static LcShaderEditor *Window(const LcWidgetShaderEditor *editor) { return LfShaderEditorWindow(editor); }

    // A test that destroys the session must set this back to null, or TearDown destroys it a
    // second time.
    _LtEntity *session = nullptr;
    // Being a member, it outlives the sheets that the test bodies keep as locals, and it is still
    // there when TearDown deletes the windows left under it.
    SeParent parent;
};
} // namespace

// The studio has to be current before Create, because the options page is expected to be bound to
// it as soon as the sheet exists.
TEST_F(EditorSheets, TheLightEditorsPagesComeInOrderWithThePlanViewLeftOfTheSideView)
{
    // The session takes the studio as its current one.
    LtData current{};
    current.type = 11;
    current.value.ptr = LiEntityCreateLightStudio("current studio");
    ASSERT_NE(current.value.ptr, nullptr);
    ASSERT_EQ(LiEntitySetVariable(session, 0xC08806, &current), 0u);
    _LtEntity *studio = SessionPointer(0xC08806);
    // Shows that the session hands back the very entity that was set and not a copy, which is what
    // makes the pointer comparison with the options dialog further down meaningful.
    ASSERT_EQ(studio, current.value.ptr) << "the session's current light studio";
    LcWidgetLightEditor sheet;
    ASSERT_EQ(sheet.Create(&parent, "", 0x261), 0u);
    EXPECT_EQ(Titles(sheet), (std::vector<QString>{"Archive", "Light", "Placement", "Studio Options"}));

    using P = LcWidgetLightEditor;
    ExpectOnPage(sheet, 0, sheet.GetPage(P::eARCHIVE), sheet.GetArchiveManager());
    ExpectOnPage(sheet, 1, sheet.GetPage(P::eSHADER), sheet.GetLightEditor());
    // Both light views sit on tab 2, so the same page is checked twice with a different held
    // widget.
    ExpectOnPage(sheet, 2, sheet.GetPage(P::ePLACEMENT), sheet.GetPlanView());
    ExpectOnPage(sheet, 2, sheet.GetPage(P::ePLACEMENT), sheet.GetSideView());
    ExpectOnPage(sheet, 3, sheet.GetPage(P::eSTUDIO), sheet.GetStudioOptions());

    // Light archives at level 1, in a manager named by its type's string.
    auto *archive = dynamic_cast<LcArchiveManager *>(sheet.GetArchiveManager()->GetWindow());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->ArchiveKind(), 6u);
    EXPECT_EQ(archive->ArchiveLevel(), 1u);
    EXPECT_EQ(sheet.GetArchiveManager()->Title(), "Archive Manager");
    EXPECT_EQ(archive->geometry(), QRect(3, 3, 270, 200));

    // The light shader editor: class 0x50008, argument mode 2, with Apply
    // and Cancel.
    LcShaderEditor *light = Window(sheet.GetLightEditor());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_wantedClass, 0x50008u);
    EXPECT_EQ(light->ArgMode(), 2u);
    EXPECT_TRUE(sheet.GetLightEditor()->GetStyle() & LcShaderEditor::kApplyCancelBit);

    // Plan from 3 to 132, side from 135 to 264, both 129 high from 3.
    const QRect plan = sheet.GetPlanView()->GetWindow()->geometry();
    const QRect side = sheet.GetSideView()->GetWindow()->geometry();
    EXPECT_EQ(plan, QRect(3, 3, 129, 129));
    EXPECT_EQ(side, QRect(135, 3, 129, 129));
    // Worked through, 135 - (3 + 129) = 3. The sum uses left and width because QRect::right() is
    // left + width - 1, here 131, and would make the gap look like 4.
    EXPECT_EQ(side.left() - (plan.left() + plan.width()), 3) << "a 3-unit gap";

    // The studio options edit the current studio and keep it.
    auto *options = dynamic_cast<LcStudioDialog *>(sheet.GetStudioOptions()->GetWindow());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetStudio(), studio);
    EXPECT_EQ(options->geometry(), QRect(3, 3, 264, 170));
    // A widget bound to the current entity has bit 0x40 of its style cleared. The plan view keeps
    // the bit, so the two checks together show that the binding touches the options widget and not
    // the whole sheet.
    EXPECT_FALSE(sheet.GetStudioOptions()->GetStyle() & kAllowSetEntity);
    // The other placed widgets still take entities.
    EXPECT_TRUE(sheet.GetPlanView()->GetStyle() & kAllowSetEntity);
}

TEST_F(EditorSheets, ASceneEditorEditsTheCurrentSceneThroughItsShaderEditorsAndOptions)
{
    // The fixture sets no scene, so this relies on a new session having a current one of its own.
    _LtEntity *scene = SessionPointer(0xC08808);
    ASSERT_NE(scene, nullptr) << "the session's current scene";
    LcWidgetSceneEditor sheet;
    ASSERT_EQ(sheet.Create(&parent, "", 0x261), 0u);
    EXPECT_EQ(Titles(sheet),
              (std::vector<QString>{"Scenery", "Foreground", "Background", "Scenery Options"}));

    using P = LcWidgetSceneEditor;
    ExpectOnPage(sheet, 0, sheet.GetPage(P::eSCENERY), sheet.GetSceneryEditor());
    ExpectOnPage(sheet, 1, sheet.GetPage(P::eFOREGROUND), sheet.GetForegroundEditor());
    ExpectOnPage(sheet, 2, sheet.GetPage(P::eBACKGROUND), sheet.GetBackgroundEditor());
    ExpectOnPage(sheet, 3, sheet.GetPage(P::eOPTIONS), sheet.GetSceneryOptions());
    EXPECT_EQ(sheet.GetSceneryEditor()->GetWindow()->geometry(), QRect(3, 3, 270, 200));
    EXPECT_EQ(sheet.GetSceneryOptions()->Title(), "Scenery Options");

    // The two editors differ in shader class alone, so one loop holds the expectations they share:
    // argument mode 2, both style bits and the binding to the scene.
    const struct
    {
        const char *what;
        LcWidgetShaderEditor *editor;
        unsigned shaderClass;
    } editors[] = {{"foreground", sheet.GetForegroundEditor(), 0x50006u},
                   {"background", sheet.GetBackgroundEditor(), 0x50007u}};
    for (const auto &e : editors) {
        SCOPED_TRACE(e.what);
        LcShaderEditor *window = Window(e.editor);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_wantedClass, e.shaderClass);
        EXPECT_EQ(window->ArgMode(), 2u);
        EXPECT_TRUE(e.editor->GetStyle() & LcShaderEditor::kApplyCancelBit);
        EXPECT_TRUE(e.editor->GetStyle() & LcShaderEditor::kAddOnDropBit);
        // The cast calls GetEntity as LcEntityManager declares it. Comparing pointers shows that
        // the editor works on the session's scene itself.
        EXPECT_EQ(static_cast<LcEntityManager *>(window)->GetEntity(), scene) << "edits the current scene";
        // Qt reports a widget as disabled when any of its parents is, so this also covers the page
        // and the sheet around the editor.
        EXPECT_TRUE(window->isEnabled()) << "active";
        EXPECT_FALSE(e.editor->GetStyle() & kAllowSetEntity);
    }
    auto *options = dynamic_cast<LcSceneryOptions *>(sheet.GetSceneryOptions()->GetWindow());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Entity(), scene);
    EXPECT_TRUE(sheet.GetSceneryOptions()->GetWindow()->isEnabled());
    EXPECT_FALSE(sheet.GetSceneryOptions()->GetStyle() & kAllowSetEntity);
    // The counterpart of the cleared bits above: a binding applied to all four pages would clear
    // this one as well.
    EXPECT_TRUE(sheet.GetSceneryEditor()->GetStyle() & kAllowSetEntity) << "the scenery editor is not bound";
}

TEST_F(EditorSheets, WithoutACurrentSceneTheSceneEditorMakesItsPagesAndAnswersTwo)
{
    // The current scene goes with the session. The pointer is cleared at once because TearDown
    // would otherwise destroy the session again.
    LiEntityDestroy(session);
    session = nullptr;
    // Makes sure the precondition holds. If a scene could still be found, the sheet would bind to
    // it and the answer below would be a different one.
    ASSERT_EQ(SessionPointer(0xC08808), nullptr);
    LcWidgetSceneEditor sheet;
    // The answer has bit 2 set, the failure bit tested elsewhere in these tests, yet the window is
    // there and holds its pages. A caller that treats this answer as "no window" would leave one
    // behind.
    EXPECT_EQ(LcWidgetSceneEditor::CreateForWidget(&sheet, &parent, "", 0x261, 0, 0), 0x40000002);
    ASSERT_NE(sheet.GetWindow(), nullptr);
    EXPECT_EQ(Titles(sheet).size(), 4u) << "every page made";
    // Bit 0x40 is cleared by binding, so finding it set shows that the missing scene left the
    // editor open to an entity given later.
    EXPECT_TRUE(sheet.GetForegroundEditor()->GetStyle() & kAllowSetEntity) << "nothing bound";
    // Removes the window while its handle is still in scope, so that the handle is the last of the
    // two to go.
    delete sheet.GetWindow();
}

TEST_F(EditorSheets, TheTextureSpaceEditsLayoutEditorAloneHidesTheChoiceAndEditsInTwoDimensions)
{
    LcWidgetTextureSpaceEdit sheet;
    ASSERT_EQ(sheet.Create(&parent, "", 0x261), 0u);
    EXPECT_EQ(sheet.GetToolBarResource(), 511);
    EXPECT_EQ(sheet.GetMenuResource(), 3);
    EXPECT_EQ(Titles(sheet), (std::vector<QString>{"Texture Space", "Layout"}));
    ExpectOnPage(sheet, 0, sheet.GetEditorPage(), sheet.GetTextureSpaceEditor());
    ExpectOnPage(sheet, 1, sheet.GetLayoutPage(), sheet.GetLayoutEditor());
    // The layout flag stands for three expectations at once: the row with true wants subset 1,
    // two-dimensional 1 and the choice hidden, the row with false wants 0, 0 and the choice shown.
    const struct
    {
        const char *what;
        LcWidgetShaderEditor *editor;
        bool layout;
    } editors[] = {{"texture space", sheet.GetTextureSpaceEditor(), false},
                   {"layout", sheet.GetLayoutEditor(), true}};
    for (const auto &e : editors) {
        SCOPED_TRACE(e.what);
        LcShaderEditor *window = Window(e.editor);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_wantedClass, 0x50005u);
        EXPECT_EQ(window->Level(), 3u);
        EXPECT_EQ(window->ArgMode(), 2u);
        EXPECT_EQ(window->AppliesAlways(), 1);
        EXPECT_TRUE(e.editor->GetStyle() & LcShaderEditor::kAddOnDropBit);
        EXPECT_EQ(window->ShowsTextureSpaceSubset(), e.layout ? 1 : 0);
        EXPECT_EQ(window->IsTextureSpace2DEditor(), e.layout ? 1 : 0);
        // The masked style is the value of the bit and not 1, so it is turned into a bool before
        // it is compared with the flag.
        EXPECT_EQ(bool(e.editor->GetStyle() & LcShaderEditor::kHideComboBit), e.layout);
    }
    // Reset forgets both editors.
    sheet.Reset();
    // The table above still holds the old pointers, so the loop has to stay ahead of the Reset.
    EXPECT_EQ(sheet.GetTextureSpaceEditor(), nullptr);
    EXPECT_EQ(sheet.GetLayoutEditor(), nullptr);
}

TEST_F(EditorSheets, TheSceneryEntityEditorScrollsItsAttributesAndConfigurationInContainers)
{
    LcWidgetSceneryEntityEditor sheet;
    ASSERT_EQ(sheet.Create(&parent, "", 0x261), 0u);
    EXPECT_EQ(Titles(sheet), (std::vector<QString>{"Scenery Attributes", "Scenery Configuration",
                                                   "Scenery Editor Options"}));
    using P = LcWidgetSceneryEntityEditor;
    // The page enumerators double as tab indexes: the loop passes the same value to ExpectOnPage,
    // GetPage and GetContainer, so their order must follow the order of the tabs.
    const struct
    {
        P::Page page;
        LcWidget *held;
    } scrolling[] = {{P::eATTRIBUTES, sheet.GetAttributes()}, {P::eCONFIGURATION, sheet.GetConfiguration()}};
    for (const auto &s : scrolling) {
        SCOPED_TRACE(s.page);
        LcWidgetCWndContainer *container = sheet.GetContainer(s.page);
        // What sits directly on the page is the container. The attributes or configuration widget
        // is one level further in and is checked on its own below.
        ExpectOnPage(sheet, s.page, sheet.GetPage(s.page), container);
        ASSERT_NE(s.held->GetWindow(), nullptr);
        // Inside its container, in a scroll window while it is taller.
        EXPECT_TRUE(container->GetWindow()->isAncestorOf(s.held->GetWindow()));
        EXPECT_TRUE(container->GetStyle() & 0x2000000);
        EXPECT_EQ(s.held->GetScrollWindowWidth(), 0);
        // The height the held window's controls take.
        EXPECT_GE(s.held->GetScrollWindowHeight(), s.held->GetWindow()->childrenRect().bottom());
        // Needed beside the check above: with no visible children childrenRect() is empty and its
        // bottom is -1, so a height of 0 would pass there.
        EXPECT_GT(s.held->GetScrollWindowHeight(), 0);
        EXPECT_EQ(s.held->GetScrollWindowStep(), 10);
    }
    ExpectOnPage(sheet, P::eOPTIONS, sheet.GetPage(P::eOPTIONS), sheet.GetOptions());
    // The options are placed straight on their page, so asking for a container there must give
    // null.
    EXPECT_EQ(sheet.GetContainer(P::eOPTIONS), nullptr);
}

// Every page, every window placed on one and every window inside those
// goes when the sheet's window goes; the sheet's handle hears the page
// that was active. The handles go with the sheet's handle (the leak
// checker sees any left).
TEST_F(EditorSheets, EveryPageAndPlacedWindowGoesWithTheSheet)
{
    // Each row pairs a maker with a reader for the same concrete class. GetLastActivePage is
    // called on the concrete types, and the static_cast is valid because a reader is given nothing
    // but the object its own row made.
    const struct
    {
        const char *what;
        std::function<LcWidgetPropertySheet *()> make;
        std::function<int(const LcWidgetPropertySheet &)> lastActive;
    } sheets[] = {
        {"light", [] { return new LcWidgetLightEditor; },
         [](const LcWidgetPropertySheet &s) {
             return static_cast<const LcWidgetLightEditor &>(s).GetLastActivePage();
         }},
        {"scene", [] { return new LcWidgetSceneEditor; },
         [](const LcWidgetPropertySheet &s) {
             return static_cast<const LcWidgetSceneEditor &>(s).GetLastActivePage();
         }},
        {"scenery entity", [] { return new LcWidgetSceneryEntityEditor; },
         [](const LcWidgetPropertySheet &s) {
             return static_cast<const LcWidgetSceneryEntityEditor &>(s).GetLastActivePage();
         }},
        {"texture space", [] { return new LcWidgetTextureSpaceEdit; },
         [](const LcWidgetPropertySheet &s) {
             return static_cast<const LcWidgetTextureSpaceEdit &>(s).GetLastActivePage();
         }},
    };
    for (const auto &s : sheets) {
        SCOPED_TRACE(s.what);
        // Takes ownership of the raw pointer the maker returns. It has to outlive the window, as
        // the handle is asked about the last page after the window has gone.
        std::unique_ptr<LcWidgetPropertySheet> sheet(s.make());
        ASSERT_EQ(sheet->Create(&parent, "", 0x261), 0u);
        QWidget *window = sheet->GetWindow();
        ASSERT_NE(window, nullptr);
        // A QPointer turns null when its widget is destroyed, which a plain pointer could not
        // show.
        std::vector<QPointer<QWidget>> inside;
        // The search is recursive by default, so it gathers the pages, the windows placed on them
        // and everything inside those.
        for (QWidget *w : window->findChildren<QWidget *>())
            inside.emplace_back(w);
        // Guards against a hollow pass: with an empty list the loop after the delete would check
        // nothing.
        ASSERT_GT(inside.size(), 10u);
        // Index 1 exists on every sheet, as the smallest has two pages, and it is not the value an
        // untouched zero would give.
        ASSERT_EQ(sheet->SetActivePage(1), 0u);
        // The window is deleted directly, not through its handle, so the handle has to learn of it
        // from the window's own end.
        delete window;
        for (const QPointer<QWidget> &w : inside)
            EXPECT_TRUE(w.isNull());
        EXPECT_EQ(s.lastActive(*sheet), 1);
        EXPECT_FALSE(sheet->HasWindow());
    }
}

TEST_F(EditorSheets, APlainWidgetOfASheetTypeIsRefused)
{
    for (unsigned short type : {73, 72, 94, 87}) {
        LcWidgetInternal plain(type);
        // Masking with 2 looks at the failure bit alone, so an answer such as 0x40000002 counts as
        // a refusal just as a bare 2 does.
        EXPECT_EQ(plain.Create(&parent, "", 0x261) & 2, 2u) << type;
        EXPECT_FALSE(plain.HasWindow()) << type;
    }
}

// Each page of each sheet as drawn, against the stored pictures: a page
// out of place, a missing or moved window shows.
TEST_F(EditorSheets, EachPageOfEachSheetLooksAsStored)
{
    // Gives the light sheet's studio page an entity to show, as in the light editor test. The
    // other sheets do not depend on it here.
    LtData current{};
    current.type = 11;
    current.value.ptr = LiEntityCreateLightStudio("current studio");
    ASSERT_EQ(LiEntitySetVariable(session, 0xC08806, &current), 0u);
    // A named family and a size in pixels keep the text independent of the desktop's default font
    // and its dots per inch. It is set on the parent before the sheets exist, so their windows
    // inherit it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    parent.setFont(font);
    WidgetLibPictures pictures;
    const struct
    {
        const char *name;
        std::function<LcWidgetPropertySheet *()> make;
    } sheets[] = {
        {"light", [] { return new LcWidgetLightEditor; }},
        {"scene", [] { return new LcWidgetSceneEditor; }},
        {"scenery-entity", [] { return new LcWidgetSceneryEntityEditor; }},
        {"texture-space", [] { return new LcWidgetTextureSpaceEdit; }},
    };
    for (const auto &s : sheets) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<LcWidgetPropertySheet> sheet(s.make());
        ASSERT_EQ(sheet->Create(&parent, "", 0x261), 0u);
        QWidget *window = sheet->GetWindow();
        // Fixes the size of the grabbed image, which would otherwise follow whatever size the
        // sheet chose for itself.
        window->setGeometry(0, 0, 300, 260);
        // The count comes from the tab control, so a page added to a sheet is compared as well and
        // needs a stored picture.
        const int pages = Tabs(*sheet)->count();
        for (int page = 0; page < pages; ++page) {
            ASSERT_EQ(sheet->SetActivePage(page), 0u);
            // The page is placed once the change has gone through.
            QCoreApplication::processEvents();
            // The picture's name is built from the sheet and the page, for example
            // "sheet-light-page-0". Changing a name in the table or the order of the pages
            // therefore changes which picture is looked up.
            pictures.ExpectStored(window->grab().toImage(),
                                  std::string("sheet-") + s.name + "-page-" + std::to_string(page));
        }
        // Leaves the parent empty for the next sheet. The handle follows at the end of the pass,
        // after its window.
        delete window;
    }
}
