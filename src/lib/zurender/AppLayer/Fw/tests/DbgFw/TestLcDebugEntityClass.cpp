// The debug entities of the framework's windows: which windows get one,
// the children the kit lists under them, and how an entity leads back to
// its window only while that window lives and only through its own class.
#include "FwTestSupport.h"

#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcWidget.h"
#include "DbgFw/LfDialogEntity.h"
#include "DbgFw/LfFrameEntity.h"
#include "DbgFw/LfWidgetEntity.h"
#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"
#include "lisesman.h"
#include "sn_api.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Builds framework windows on the kit's entity calls and checks the entities tied to them. A test
// creates window handles, takes the entity each holds from GetEntityRep, and compares what the kit
// says about it through NameOf and Children. The way back, from entity to window, is asked of the
// three entity classes with WindowFromEntity. The tests share the framework instance behind
// LfApp(), so a window's state there decides whether its entity still leads anywhere.
constexpr LtNat32 kName = 0x8001, kEverything = 0x1000000;

// Answers "?" for a null entity, for a status with bit 2 set and for a null string, so a missing
// name shows up as a mismatch instead of building a std::string from a null pointer.
std::string NameOf(_LtEntity *entity)
{
    LtData name{};
    if (!entity || LiEntityGetVariable(entity, kName, &name) & 2 || !name.value.str)
        return "?";
    return name.value.str;
}

// The names of the children the kit lists under entity, sorted; "failed"
// when the kit refuses.
std::vector<std::string> Children(_LtEntity *entity)
{
    _LtEntityRef *list = nullptr;
    const int count = LiEntityGetChildren(entity, nullptr, kEverything, &list);
    std::vector<std::string> names;
    // A negative count is a refusal. It becomes the one name "failed", which keeps it apart from
    // the empty vector of an entity without children.
    if (count < 0)
        return {"failed"};
    for (_LtEntityRef *cell = list; cell; cell = cell->next)
        names.push_back(NameOf(cell->entity));
    // The names are already copied into strings, so the list can go while the entities it referred
    // to stay.
    LiEntityRefDestroy(list);
    // Sorting frees the expected lists from the order in which the kit returns the children.
    std::sort(names.begin(), names.end());
    // The count returned must match the cells walked, so every test that lists children also
    // checks the length of the chain.
    EXPECT_EQ(static_cast<int>(names.size()), count);
    return names;
}

class DebugEntityTest : public FwTest
{
protected:
    // Deletions still waiting for the event loop are run first, so those windows are gone before
    // the base fixture tears down.
    void TearDown() override
    {
        FlushDeletes();
        FwTest::TearDown();
    }
};
} // namespace

TEST_F(DebugEntityTest, TheClassesLiveWhileTheFrameworkRuns)
{
    struct Case
    {
        // A reference, so the same three objects are asked before and after LfTerminate.
        LcDebugEntityClass &entityClass;
        const char *name;
    };
    const Case cases[] = {
        {LfWidgetEntity(), "Widget"}, {LfFrameEntity(), "Frame"}, {LfDialogEntity(), "Dialog"}};
    for (const Case &c : cases) {
        EXPECT_STREQ(c.entityClass.Name(), c.name);
        EXPECT_NE(c.entityClass.Class(), nullptr) << c.name;
    }
    ASSERT_EQ(LfTerminate(), 0u);
    for (const Case &c : cases) {
        EXPECT_EQ(c.entityClass.Class(), nullptr) << c.name;
        EXPECT_EQ(c.entityClass.CreateEntity(nullptr), nullptr) << c.name;
        // Releasing a class that is already gone must still report success.
        EXPECT_EQ(c.entityClass.Release(), 0u) << c.name;
    }
    // The loop above passed a null window, which could explain a null entity by itself. With a
    // real window only the missing class can.
    QWidget window;
    EXPECT_EQ(LfWidgetEntity().CreateEntity(&window), nullptr) << "no class, no entity";
}

TEST_F(DebugEntityTest, AWindowListsTheEntitiesOfItsWidgets)
{
    LcDialogWindow lonely, holder;
    ASSERT_EQ(lonely.Create(nullptr, "Lonely", LcDialogWindow::kModeless), 0u);
    ASSERT_EQ(holder.Create(nullptr, "Holder", LcDialogWindow::kModeless), 0u);
    ASSERT_NE(lonely.GetEntityRep(), nullptr);
    EXPECT_EQ(NameOf(lonely.GetEntityRep()), "Lonely");
    EXPECT_EQ(Children(lonely.GetEntityRep()), std::vector<std::string>{}) << "a window without widgets";

    // Three plain widgets in the holder; one has lost its entity, and one
    // stands inside a plain window of the dialog.
    LcWidget first{11}, second{11}, third{11};
    // A plain Qt window between the dialog and the third widget. "Third" is still expected under
    // the holder, so the listing has to look through windows that are not the framework's.
    auto *inner = new QWidget(holder.GetWindow());
    ASSERT_EQ(first.Create(holder.GetWindow(), "First", 0), 0u);
    ASSERT_EQ(second.Create(holder.GetWindow(), "Second", 0), 0u);
    ASSERT_EQ(third.Create(inner, "Third", 0), 0u);
    EXPECT_EQ(NameOf(first.GetEntityRep()), "First");
    LiEntityDestroy(second.GetEntityRep());
    // The handle must forget the entity just destroyed, or it would keep a dangling pointer. The
    // widget itself lives on, yet drops out of the holder's list.
    second.SetEntityRep(nullptr);
    EXPECT_EQ(Children(holder.GetEntityRep()), (std::vector<std::string>{"First", "Third"}));
    // A widget inside a widget is its parent's child, not the dialog's.
    LcWidget nested{11};
    ASSERT_EQ(nested.Create(first.GetWindow(), "Nested", 0), 0u);
    EXPECT_EQ(Children(first.GetEntityRep()), std::vector<std::string>{"Nested"});
    EXPECT_EQ(Children(holder.GetEntityRep()), (std::vector<std::string>{"First", "Third"}));
    // The nested widget comes first, so it is destroyed before the widget it stands in.
    for (LcWidget *w : {&nested, &first, &second, &third})
        LfApp()->DestroyWidget(w);
}

TEST_F(DebugEntityTest, AnEntityLeadsToItsWindowOnlyThroughItsOwnClass)
{
    LcFrameWindow frame;
    LcDialogWindow dialog;
    ASSERT_EQ(frame.Create(nullptr, "Frame A", 0), 0u);
    ASSERT_EQ(dialog.Create(nullptr, "Dialog A", LcDialogWindow::kModeless), 0u);
    QWidget parent;
    LcWidget widget{11};
    ASSERT_EQ(widget.Create(&parent, "Widget A", 0), 0u);
    struct Case
    {
        const char *what;
        _LtEntity *entity;
        // The window each of the three classes should give for the entity. A row has at most one
        // that is not null.
        QWidget *asWidget, *asFrame, *asDialog;
    };
    const Case cases[] = {
        {"frame", frame.GetEntityRep(), nullptr, frame.GetWindow(), nullptr},
        {"dialog", dialog.GetEntityRep(), nullptr, nullptr, dialog.GetWindow()},
        {"widget", widget.GetEntityRep(), widget.GetWindow(), nullptr, nullptr},
        {"application", LfApp()->GetEntityRep(), nullptr, nullptr, nullptr},
        {"null", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        // A null entity is accepted in the "null" row alone. Without this check the "application"
        // row would pass with no entity at all, since it expects null from all three classes.
        if (c.entity != nullptr || std::string(c.what) == "null") {
            EXPECT_EQ(LfWidgetEntity().WindowFromEntity(c.entity), c.asWidget) << c.what;
            EXPECT_EQ(LfFrameEntity().WindowFromEntity(c.entity), c.asFrame) << c.what;
            EXPECT_EQ(LfDialogEntity().WindowFromEntity(c.entity), c.asDialog) << c.what;
        } else {
            ADD_FAILURE() << c.what << " has no entity";
        }
    }
    EXPECT_EQ(NameOf(frame.GetEntityRep()), "Frame A");
    EXPECT_EQ(NameOf(widget.GetEntityRep()), "Widget A");
    LfApp()->DestroyWidget(&widget);
}

TEST_F(DebugEntityTest, AnEntityOfAClosedWindowLeadsNowhere)
{
    // The browser may still hold an entity when its window closes.
    auto *dialog = new LcDialogWindow;
    ASSERT_EQ(dialog->Create(nullptr, "Closing", LcDialogWindow::kModeless), 0u);
    // This entity belongs to the test, which destroys it at the end; closing the dialog does not
    // take it away.
    _LtEntity *held = LfDialogEntity().CreateEntity(dialog->GetWindow());
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(LfDialogEntity().WindowFromEntity(held), dialog->GetWindow());
    ASSERT_EQ(LfApp()->DestroyDialog(dialog), 0u);
    // The window waits for the event loop, but is no live dialog any more.
    EXPECT_EQ(LfDialogEntity().WindowFromEntity(held), nullptr);
    EXPECT_EQ(Children(held), std::vector<std::string>{});
    delete dialog;
    // Up to here the window object could still exist. After the flush, a lookup that read through
    // the entity to its old window would touch freed memory, so both questions are asked again.
    FlushDeletes();
    EXPECT_EQ(LfDialogEntity().WindowFromEntity(held), nullptr);
    EXPECT_EQ(Children(held), std::vector<std::string>{});
    LiEntityDestroy(held);
}

TEST_F(DebugEntityTest, TheApplicationListsItsTopLevelWindows)
{
    LcFrameWindow frame;
    LcDialogWindow dialog;
    ASSERT_EQ(frame.Create(nullptr, "Top Frame", 0), 0u);
    ASSERT_EQ(dialog.Create(nullptr, "Top Dialog", LcDialogWindow::kModeless), 0u);
    // Not a framework window, so it is not listed itself, and the widget in it counts as top
    // level.
    QWidget plain;
    LcWidget loose{11}, inside{11};
    ASSERT_EQ(loose.Create(&plain, "Loose", 0), 0u);
    ASSERT_EQ(inside.Create(dialog.GetWindow(), "Inside", 0), 0u);
    // "Inside" is missing here because it stands in a framework dialog and is listed there.
    EXPECT_EQ(Children(LfApp()->GetEntityRep()),
              (std::vector<std::string>{"Loose", "Top Dialog", "Top Frame"}));
    EXPECT_EQ(Children(dialog.GetEntityRep()), std::vector<std::string>{"Inside"});
    LfApp()->DestroyWidget(&loose);
    LfApp()->DestroyWidget(&inside);
}

TEST_F(DebugEntityTest, AWrappedWindowGetsAWidgetEntity)
{
    QWidget window;
    window.setWindowTitle("Wrapped");
    LcWidget wrapper{LcBaseWindow::kAnyWindowType};
    EXPECT_EQ(wrapper.ModifyControl(LcBaseWindow::kWrappedWindowControl, &window, 0), 0u);
    ASSERT_NE(wrapper.GetEntityRep(), nullptr);
    EXPECT_EQ(NameOf(wrapper.GetEntityRep()), "Wrapped");
    // Wrapping null lets go of the window, and the entity made for it goes too.
    EXPECT_EQ(wrapper.ModifyControl(LcBaseWindow::kWrappedWindowControl, nullptr, 0), 0u);
    EXPECT_EQ(wrapper.GetEntityRep(), nullptr);
}

TEST_F(DebugEntityTest, AModalDialogGetsItsEntityWhenItRuns)
{
    RecordingDialog dialog;
    ASSERT_EQ(dialog.Create(nullptr, "Modal Caption", 0), 0u);
    EXPECT_EQ(dialog.GetEntityRep(), nullptr) << "not before it runs";
    // OnInitDialog is called on the window class itself, which lets the test go through the start
    // of a modal run without entering its event loop.
    auto *window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
    ASSERT_NE(window, nullptr);
    // What the modal run does before its event loop.
    EXPECT_EQ(window->OnInitDialog(), 0u);
    ASSERT_NE(dialog.GetEntityRep(), nullptr);
    EXPECT_EQ(NameOf(dialog.GetEntityRep()), "Modal Caption");
    EXPECT_EQ(LfDialogEntity().WindowFromEntity(dialog.GetEntityRep()), window);
    // RecordingDialog gives its widgets their windows with SetWindow and never calls Create on
    // them, so an empty list is right even with both in place.
    EXPECT_EQ(Children(dialog.GetEntityRep()), std::vector<std::string>{})
        << "its two widgets are no framework widgets";
}
