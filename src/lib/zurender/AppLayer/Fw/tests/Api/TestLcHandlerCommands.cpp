// The handler's standard commands on a real framework dialog: the states
// its standard bars and menus take from the window (the edit commands,
// automatic render, OpenGL preview, the preview's update method, preview
// size, unsaved changes, radiosity), what the menu commands and bar
// buttons do, the edit commands on entities and on a focused text edit,
// and the question about unsaved changes.
#include "CWidgets/PreviewTestSupport.h"

#include "Api/LcMenu.h"
#include "Api/LcToolBar.h"
#include "CWidgets/LcCWnd.h"
#include "DialogTestSupport.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Misc/LcBar.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LfOleDataSource.h"
#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"
#include "liview.h"
#include "sn_shdes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A child of the dialog that records the commands passed down to it.
class CommandRecorder : public LcCWnd
{
public:
    explicit CommandRecorder(QWidget *parent) : LcCWnd(parent) {}
    unsigned LFM_Refresh(unsigned what, unsigned) override
    {
        refreshes.push_back(what);
        return 0;
    }
    unsigned LFM_MenuPress(unsigned id) override
    {
        menus.push_back(id);
        return 0;
    }
    unsigned LFM_ButtonPress(LcBar *, unsigned id) override
    {
        buttons.push_back(id);
        return 0;
    }
    unsigned LFM_Apply(int) override
    {
        ++applies;
        return 0;
    }
    unsigned LFM_Cancel(int) override
    {
        ++cancels;
        return 0;
    }
    unsigned LFM_CutEntity(_LtEntity *entity) override
    {
        cuts.push_back(entity);
        return 0;
    }
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        controls.push_back({id, value});
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
    std::vector<unsigned> refreshes, menus, buttons;
    std::vector<_LtEntity *> cuts;
    std::vector<std::pair<unsigned, void *>> controls;
    int applies = 0, cancels = 0;
};

// A modeless dialog with tool bars, a real preview widget and a recorder,
// active, its handle being the handler under test.
class HandlerCommandsTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        ASSERT_TRUE(InstallWindowDriver());
        LfApp()->SetMetrics(6, 1);
        ASSERT_EQ(dialog.Create(nullptr, "Commands", LcDialogWindow::kModeless | LcBaseMgr::kToolBars), 0u);
        window = dynamic_cast<LcDialogWnd *>(dialog.GetWindow());
        ASSERT_NE(window, nullptr);
        window->resize(400, 300);
        ASSERT_EQ(preview.Create(window, "preview", 0), 0u);
        preview.SetStyle(LcWndMgr::kWidgetShown);
        ASSERT_EQ(dialog.AddWidget(&preview, nullptr, 0, 0, 0.0), 0u);
        recorder = new CommandRecorder(window);
        window->ActiveSet(1);
        for (int id : {511, 513, 544, 551, 559, 562, 570})
            ASSERT_NE(window->ShowToolBar(id, 0), nullptr) << id;
        root = LiEntityCreateDirectory("root", nullptr);
    }
    void TearDown() override
    {
        if (LfApp()->GetRenderer())
            LfApp()->WaitForRenderer();
        dialog.RemoveWidget(&preview, 0, 0);
        LfApp()->DestroyWidget(&preview);
        LiEntityDestroy(root);
        FlushDeletes();
        FwTest::TearDown();
    }
    _LtEntity *Folder(const char *name)
    {
        _LtEntity *folder = LiEntityCreateDirectory(name, nullptr);
        EXPECT_EQ(LiEntitySetEntity(root, folder, nullptr, 0x30000), 0u);
        return folder;
    }
    QAction *Button(unsigned command) const
    {
        for (int id : {511, 513, 544, 551, 559, 562, 570})
            if (LcBar *bar = window->FindToolBar(id))
                if (QAction *button = bar->CommandButton(command))
                    return button;
        return nullptr;
    }
    // Every standard bar's refresh, as the idle time runs it.
    void Refresh() { window->UpdateToolBars(nullptr); }

    LcDialogWindow dialog;
    LcDialogWnd *window = nullptr;
    LcWidgetPreview preview;
    CommandRecorder *recorder = nullptr;
    _LtEntity *root = nullptr;
};

// Answers each message-box question with the next button, recording the
// questions; it runs from the question's own event loop.
struct BoxAnswers
{
    explicit BoxAnswers(std::vector<QMessageBox::StandardButton> buttons) : buttons(std::move(buttons))
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = dynamic_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || next >= this->buttons.size())
                return;
            texts.push_back(box->text().toStdString());
            box->button(this->buttons[next++])->click();
        });
        timer.start();
    }
    std::vector<QMessageBox::StandardButton> buttons;
    std::size_t next = 0;
    std::vector<std::string> texts;
    QTimer timer;
};

// A material with a plain colour and a plastic reflectance: the kit gives
// it shader children, which carry the edit marks.
_LtEntity *Material(const char *name)
{
    LtMaterial m = LiMaterialCreate();
    LtShader colour = LiShaderCreate(0x50001, "plain");
    LtShader reflectance = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, colour);
    LiMaterialSetShader(m, reflectance);
    LiShaderDestroy(colour);
    LiShaderDestroy(reflectance);
    _LtEntity *material = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    return material;
}

// Marks the entity edited or not: a save point of its values, then one of
// them written again, which the kit counts as a change; dropping the save
// point leaves no edit state.
void MarkEdited(_LtEntity *entity, bool edited)
{
    constexpr LtNat32 kSavePoint = 0x100, kDropSavePoint = 0x400;
    const LtData request = RlDataNat32(edited ? kSavePoint : kDropSavePoint, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(entity, 0x8046, &request) & 2, 0u);
    if (!edited)
        return;
    // The first argument of a kind changed here takes another value.
    for (LtNat32 argument = 1; argument < 64; ++argument) {
        LtData value{};
        RlShaderDescArgBlock block{argument, 0x170002, &value};
        if (LiEntityAction(entity, 10, reinterpret_cast<LtData *>(&block)) & 2)
            continue;
        if (value.type == LtTypeColour || value.type == LtTypeVector || value.type == LtTypePoint)
            value.value.v[0] = value.value.v[0] > 0.5 ? 0.25 : 0.75;
        else if (value.type == LtTypeFloat || value.type == LtTypeDouble)
            value.value.d += 0.5;
        else
            continue;
        ASSERT_EQ(LiEntityAction(entity, 0x8009, reinterpret_cast<LtData *>(&block)), 0u);
        return;
    }
    FAIL() << "the shader has no argument to write";
}

_LtEntity *FirstChild(_LtEntity *entity)
{
    _LtEntityRef *children = nullptr;
    LiEntityGetChildren(entity, nullptr, 5, &children);
    _LtEntity *first = children ? children->entity : nullptr;
    LiEntityRefDestroy(children);
    return first;
}

bool Edited(_LtEntity *entity)
{
    LtData state{};
    return !(LiEntityGetVariable(entity, 0x8046, &state) & 2) && (state.value.n32 & 0x4);
}
} // namespace

TEST_F(HandlerCommandsTest, TheEditButtonsFollowTheSelectionOrTheFocusedEdit)
{
    _LtEntity *folder = Folder("folder");
    QLineEdit *edit = new QLineEdit(QStringLiteral("some text"), window);
    edit->show();
    window->show();
    QApplication::setActiveWindow(window);
    struct Case
    {
        const char *name;
        bool select, focus, selectText, readOnly;
        bool cut, copy, del;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, false},
        {"a selected folder", true, false, false, false, true, true, true},
        {"an edit with selected text", false, true, true, false, true, true, true},
        {"a read-only edit with selected text", false, true, true, true, false, true, true},
        {"an edit with no selection", false, true, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->SetSelectedEntity(c.select ? folder : nullptr);
        edit->setReadOnly(c.readOnly);
        if (c.focus) {
            QApplication::setActiveWindow(window);
            edit->setFocus(Qt::OtherFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), edit);
        } else {
            edit->clearFocus();
        }
        c.selectText ? edit->selectAll() : edit->deselect();
        Refresh();
        EXPECT_EQ(Button(1013)->isEnabled(), c.cut);
        EXPECT_EQ(Button(1014)->isEnabled(), c.copy);
        EXPECT_EQ(Button(1016)->isEnabled(), c.del);

        // The menu's items follow the same rules.
        QMenu menu;
        for (unsigned id : {1006u, 1007u, 1012u})
            menu.addAction(QString::number(id))->setData(id);
        LcMenu handle(&menu);
        ASSERT_EQ(dialog.OnInitMenu(handle), 0u);
        EXPECT_EQ(menu.actions()[0]->isEnabled(), c.cut);
        EXPECT_EQ(menu.actions()[1]->isEnabled(), c.copy);
        EXPECT_EQ(menu.actions()[2]->isEnabled(), c.del);
    }
    // A menu handle without a menu is refused; a bar handle without a bar
    // has nothing to set.
    LcMenu none(nullptr);
    EXPECT_EQ(dialog.InitStandardMenu(none), 0x40000002u);
    LcToolBar noBar(static_cast<void *>(nullptr));
    EXPECT_EQ(dialog.UpdateStandardToolBar(noBar), 0x40000000u);
}

TEST_F(HandlerCommandsTest, TheRenderAndPreviewButtonsShowTheWindowsState)
{
    Refresh();
    // A new window renders automatically, updates by the whole render at
    // full size and renders again on changes.
    EXPECT_TRUE(Button(1026)->isChecked());
    EXPECT_FALSE(Button(1032)->isChecked());
    EXPECT_TRUE(Button(1092)->isChecked());
    EXPECT_FALSE(Button(1093)->isChecked());
    EXPECT_TRUE(Button(1095)->isChecked());
    EXPECT_TRUE(Button(1115)->isChecked());
    EXPECT_FALSE(Button(1116)->isChecked());

    // The menu's automatic render, the bar's update method and switch.
    LcToolBar bar551(window->FindToolBar(551));
    EXPECT_EQ(dialog.OnMenuPress(1024), 0u);
    EXPECT_EQ(window->GetAutoRender(), 0);
    EXPECT_FALSE(Button(1026)->isChecked());
    EXPECT_EQ(dialog.OnButtonPress(bar551, 1093), 0u);
    EXPECT_EQ(preview.GetUpdateMethod(), 1u);
    EXPECT_TRUE(Button(1093)->isChecked());
    EXPECT_FALSE(Button(1092)->isChecked());
    EXPECT_EQ(dialog.OnButtonPress(bar551, 1095), 0u);
    EXPECT_EQ(window->IsUpdateRenderDisabled(), 1);
    EXPECT_FALSE(Button(1095)->isChecked());

    // Preview sizes: one button checked, the size kept by the window.
    LcToolBar bar570(window->FindToolBar(570));
    EXPECT_EQ(dialog.OnButtonPress(bar570, 1117), 0u);
    EXPECT_EQ(window->GetPreviewPercentSize(), 25u);
    EXPECT_TRUE(Button(1117)->isChecked());
    EXPECT_FALSE(Button(1115)->isChecked());
    EXPECT_EQ(dialog.OnButtonPress(bar570, 1115), 0u);
    EXPECT_EQ(window->GetPreviewPercentSize(), 100u);
    EXPECT_TRUE(Button(1115)->isChecked());

    // View and mouse modes: the pressed mode is checked, the others not.
    LcToolBar bar562(window->FindToolBar(562));
    EXPECT_EQ(dialog.OnButtonPress(bar562, 1106), 0u);
    EXPECT_EQ(preview.GetMouseAction(), 3u);
    EXPECT_TRUE(Button(1106)->isChecked());
    EXPECT_FALSE(Button(1105)->isChecked());
    EXPECT_EQ(dialog.OnButtonPress(bar562, 1109), 0u);
    EXPECT_EQ(preview.GetMouseAction(), 1u);
    EXPECT_TRUE(Button(1109)->isChecked());
    EXPECT_FALSE(Button(1104)->isChecked());
    EXPECT_EQ(dialog.OnButtonPress(bar562, 1104), 0u);
    EXPECT_TRUE(Button(1104)->isChecked());
    EXPECT_FALSE(Button(1109)->isChecked());

    // Without a session there is no session view to ask for a radiosity
    // control: the look-up's failure is answered and the buttons are left.
    LcToolBar bar559(window->FindToolBar(559));
    EXPECT_EQ(LcHandler::HandleRadiosityButtons(bar559.GetWindow()), 0x20000012u);
    EXPECT_TRUE(Button(1101)->isEnabled());
}

TEST_F(HandlerCommandsTest, MenuCommandsAndButtonsReachTheirHandlers)
{
    struct Case
    {
        bool menu;
        unsigned id;
        // What the recorder below the dialog hears: a refresh of this kind
        // (0 none) or the command passed down.
        unsigned refresh;
        bool passedDown;
    };
    const Case cases[] = {
        {true, 1025, 5, false},  {true, 1089, 5, false},  {true, 1091, 1, false}, {false, 1027, 5, false},
        {false, 1091, 1, false}, {false, 1032, 5, false}, {true, 1048, 0, false}, {false, 1028, 0, false},
        {true, 4321, 0, true},   {false, 4321, 0, true},
    };
    LcToolBar bar(window->FindToolBar(513));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + " " + std::to_string(c.id));
        recorder->refreshes.clear();
        recorder->menus.clear();
        recorder->buttons.clear();
        EXPECT_EQ(c.menu ? dialog.OnMenuPress(c.id) : dialog.OnButtonPress(bar, c.id), 0u);
        EXPECT_EQ(recorder->refreshes,
                  c.refresh ? std::vector<unsigned>{c.refresh} : std::vector<unsigned>{});
        const std::vector<unsigned> down =
            c.passedDown ? std::vector<unsigned>{c.id} : std::vector<unsigned>{};
        EXPECT_EQ(c.menu ? recorder->menus : recorder->buttons, down);
    }
    // The OpenGL button switched previewing on before it rendered.
    EXPECT_EQ(window->IsOpenGLPreviewing(), 1);
    // The update method's render follows the method: 16 for the first
    // quicker kind.
    recorder->refreshes.clear();
    EXPECT_EQ(dialog.OnMenuPress(1093), 0u);
    EXPECT_EQ(preview.GetUpdateMethod(), 1u);
    EXPECT_EQ(recorder->refreshes, std::vector<unsigned>{16});
    // Pressing the method in force again renders nothing.
    EXPECT_EQ(dialog.OnMenuPress(1093), 0u);
    EXPECT_EQ(recorder->refreshes, std::vector<unsigned>{16});
}

TEST_F(HandlerCommandsTest, ViewModeCommandsKeepOrToggleTheirBits)
{
    // A bar of the three view-mode buttons, checkable as the entity bars'.
    LcBar *bar = new LcBar(window, LcBar::kDialog, nullptr, nullptr, window);
    for (unsigned id : {1076u, 1077u, 1078u}) {
        bar->AddButton(id, QIcon());
        bar->SetButtonStyle(bar->ButtonCount() - 1, LcBar::kCheck);
    }
    LcToolBar handle(bar);
    struct Case
    {
        bool menu;
        unsigned id;
        bool optionChecked;
        unsigned before, after;
    };
    const Case cases[] = {
        {true, 1073, false, 6, 5}, {true, 1074, false, 5, 6},  {true, 1075, false, 6, 2},
        {true, 1075, false, 2, 6}, {false, 1076, true, 2, 5},  {false, 1077, false, 5, 2},
        {false, 1078, true, 2, 6}, {false, 1078, false, 5, 1}, {false, 1078, true, 1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.before));
        window->SetEntityViewMode(c.before);
        bar->CommandButton(1078)->setChecked(c.optionChecked);
        recorder->controls.clear();
        EXPECT_EQ(c.menu ? dialog.OnMenuPress(c.id) : dialog.OnButtonPress(handle, c.id), 0u);
        EXPECT_EQ(window->GetEntityViewMode(), c.after);
        ASSERT_FALSE(recorder->controls.empty());
        EXPECT_EQ(recorder->controls.back(),
                  std::make_pair(0x10006u, reinterpret_cast<void *>(std::uintptr_t{c.after})));
        if (!c.menu && c.id != 1078) {
            EXPECT_EQ(bar->CommandButton(1076)->isChecked(), c.id == 1076);
            EXPECT_EQ(bar->CommandButton(1077)->isChecked(), c.id == 1077);
        }
    }
    FlushDeletes();
}

TEST_F(HandlerCommandsTest, TheFilterButtonsHideTheKindsTheyAreClearedFor)
{
    LcToolBar bar(window->FindToolBar(544));
    // All checked: every kind is shown.
    EXPECT_EQ(dialog.OnButtonPress(bar, 1019), 0u);
    ASSERT_FALSE(recorder->controls.empty());
    EXPECT_EQ(recorder->controls.back().first, 0x10002u);
    auto *shown = static_cast<_LtEntityMask *>(recorder->controls.back().second);
    _LtEntity *material = Material("m");
    _LtEntity *light = LiEntityCreateLight("l", nullptr);
    EXPECT_TRUE(LfEntityInMask(shown, material));
    // Materials and lights cleared: neither passes the filter, a folder does.
    Button(1019)->setChecked(false);
    Button(1023)->setChecked(false);
    EXPECT_EQ(dialog.OnButtonPress(bar, 1023), 0u);
    auto *filtered = static_cast<_LtEntityMask *>(recorder->controls.back().second);
    EXPECT_FALSE(LfEntityInMask(filtered, material));
    if (light) {
        EXPECT_FALSE(LfEntityInMask(filtered, light));
        LiEntityDestroy(light);
    }
    EXPECT_TRUE(LfEntityInMask(filtered, root));
    LiEntityDestroy(material);
}

TEST_F(HandlerCommandsTest, CutCopyAndPasteMoveOrCopyEntitiesUnderTheSelection)
{
    _LtEntity *source = Folder("source");
    _LtEntity *target = Folder("target");
    _LtEntity *items[3];
    _LtEntityRef *chain = nullptr;
    for (int i = 2; i >= 0; --i) {
        items[i] = LiEntityCreateDirectory(("item " + std::to_string(i)).c_str(), nullptr);
        ASSERT_EQ(LiEntitySetEntity(source, items[i], nullptr, 0x30000), 0u);
        chain = LiEntityRefPrepend(chain, items[i]);
    }
    // Cutting three: the control that made the selection marks each.
    window->SetSelectedEntity(chain);
    window->SetSelectWindow(recorder);
    EXPECT_EQ(dialog.OnMenuPress(1006), 0u);
    EXPECT_EQ(recorder->cuts, (std::vector<_LtEntity *>{items[0], items[1], items[2]}));
    EXPECT_TRUE(LfIsClipboardCut());
    // Pasted under the target: moved there, the clipboard emptied.
    window->SetSelectedEntity(target);
    EXPECT_EQ(dialog.PasteEntity(0), 0u);
    std::vector<_LtEntity *> moved = LfEntityChildren(target);
    std::sort(moved.begin(), moved.end());
    std::vector<_LtEntity *> all(items, items + 3);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(moved, all);
    EXPECT_TRUE(LfEntityChildren(source).empty());
    EXPECT_FALSE(LfIsClipboardCut());

    // Copying one and pasting it into the source adds a copy of it there
    // and leaves the original.
    window->SetSelectedEntity(items[1]);
    EXPECT_EQ(dialog.OnMenuPress(1007), 0u);
    window->SetSelectedEntity(source);
    EXPECT_EQ(dialog.OnMenuPress(1008), 0u);
    const std::vector<_LtEntity *> copies = LfEntityChildren(source);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], items[1]);
    EXPECT_EQ(LfEntityName(copies[0]), "item 1");
    EXPECT_EQ(LfEntityParent(items[1]), target);
    LiEntityRefDestroy(chain);
}

TEST_F(HandlerCommandsTest, WithNothingSelectedTheEditCommandsAreTheFocusedEdits)
{
    QLineEdit *edit = new QLineEdit(QStringLiteral("cut me"), window);
    edit->show();
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    window->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
    edit->setSelection(0, 3);
    EXPECT_EQ(dialog.OnMenuPress(1006), 0u);
    EXPECT_EQ(edit->text(), QStringLiteral(" me"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cut"));
    // Pasting with no target puts the text back in; the keyboard's paste
    // (which forbids the edit) does not.
    edit->setCursorPosition(0);
    EXPECT_EQ(dialog.PasteEntity(1), 0u);
    EXPECT_EQ(edit->text(), QStringLiteral(" me"));
    EXPECT_EQ(dialog.PasteEntity(0), 0u);
    EXPECT_EQ(edit->text(), QStringLiteral("cut me"));
}

TEST_F(HandlerCommandsTest, AnEntityWithEditsNotAppliedIsAskedAboutBeforeTheWindowMovesOn)
{
    _LtEntity *material = Material("brass");
    ASSERT_NE(material, nullptr);
    _LtEntity *shader = FirstChild(material);
    ASSERT_NE(shader, nullptr);
    _LtEntity *light = LiEntityCreateLight("lamp", nullptr);
    _LtEntity *folder = Folder("folder");

    // Which entities count as changed.
    struct Case
    {
        const char *name;
        _LtEntity *entity;
        _LtEntity *marked;
        bool changed;
    };
    std::vector<Case> cases = {
        {"a material with an edited shader", material, shader, true},
        {"a material with none edited", material, nullptr, false},
        {"a folder, which keeps no edit state", folder, nullptr, false},
    };
    if (light) {
        cases.push_back({"an edited light", light, light, true});
        cases.push_back({"a light not edited", light, nullptr, false});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.marked)
            MarkEdited(c.marked, true);
        window->SetEntity(c.entity);
        EXPECT_EQ(window->HasEntityChanged(), c.changed ? 1 : 0);
        Refresh();
        EXPECT_EQ(Button(1030)->isEnabled(), c.changed);
        if (c.marked)
            MarkEdited(c.marked, false);
    }
    // A chain of two is never asked about; nor is anything while the check
    // is off.
    MarkEdited(shader, true);
    _LtEntityRef tail{folder, nullptr}, two{material, &tail};
    window->SetEntity(&two);
    EXPECT_EQ(window->HasEntityChanged(), 0);
    window->SetEntity(material);
    EXPECT_EQ(window->HasEntityChanged(), 1);
    window->LFM_UpdateEntityChanged(nullptr, LcBaseWnd::kCheckOff);
    EXPECT_EQ(window->HasEntityChanged(), 0);
    window->LFM_UpdateEntityChanged(nullptr, LcBaseWnd::kCheckOn);

    // Moving to another entity asks once the window has heard of a change:
    // Yes applies, No cancels.
    window->LFM_UpdateEntityChanged(material, 0x20);
    ASSERT_EQ(window->CouldEntityBeChanged(), 1);
    using B = QMessageBox::StandardButton;
    for (const B answer : {B::Yes, B::No}) {
        SCOPED_TRACE(answer == B::Yes ? "yes" : "no");
        window->SetEntity(material);
        MarkEdited(shader, true);
        recorder->applies = recorder->cancels = 0;
        BoxAnswers answers({answer});
        EXPECT_EQ(dialog.OnSetEntity(folder, nullptr), 0u);
        ASSERT_EQ(answers.next, 1u);
        EXPECT_EQ(answers.texts[0],
                  "\"brass\" has changes that are not applied yet. Do you want to apply the changes?");
        EXPECT_EQ(recorder->applies, answer == B::Yes ? 1 : 0);
        EXPECT_EQ(recorder->cancels, answer == B::No ? 1 : 0);
        ASSERT_NE(window->GetEntity(), nullptr);
        EXPECT_EQ(window->GetEntity()->entity, folder);
    }
    // Nothing changed: nothing is asked.
    MarkEdited(shader, false);
    window->SetEntity(material);
    BoxAnswers none({B::Yes});
    EXPECT_EQ(dialog.OnSetEntity(folder, nullptr), 0u);
    EXPECT_EQ(none.next, 0u);
    EXPECT_TRUE(Edited(shader) == false);
    window->SetEntity(static_cast<_LtEntity *>(nullptr));
    if (light)
        LiEntityDestroy(light);
    LiEntityDestroy(material);
}


TEST_F(HandlerCommandsTest, TheWindowForgetsADeletedEntityAndAnswersItsStateByValue)
{
    _LtEntity *folder = Folder("shown");
    _LtEntity *other = Folder("other");
    window->SetEntity(folder);
    // Another entity going changes nothing; the shown one empties the window.
    EXPECT_EQ(window->LFM_DeleteEntity(other, "other"), 0u);
    ASSERT_NE(window->GetEntity(), nullptr);
    EXPECT_EQ(window->LFM_DeleteEntity(folder, "shown"), 0u);
    EXPECT_EQ(window->GetEntity(), nullptr);
    EXPECT_EQ(window->GetSelectedEntity(), nullptr);

    // The handle reads the window's state through its values.
    _LtEntity *material = Material("steel");
    window->SetEntity(material);
    window->SetAutoRender(0);
    window->SetEntityViewMode(6);
    EXPECT_EQ(dialog.GetEntity(), window->GetEntity());
    EXPECT_EQ(dialog.GetSelectedEntity(), window->GetSelectedEntity());
    EXPECT_EQ(dialog.IsAutoRendering(), 0);
    EXPECT_EQ(dialog.GetEntityViewMode(), 6u);
    EXPECT_EQ(dialog.IsEntityModified(), 0);
    MarkEdited(FirstChild(material), true);
    EXPECT_EQ(dialog.IsEntityModified(), 1);

    // A change refreshes the bars unless it says not to.
    window->SetSelectedEntity(other);
    Button(1013)->setEnabled(false);
    EXPECT_EQ(window->LFM_EntityChanged(other, 0x20000), 0u);
    EXPECT_FALSE(Button(1013)->isEnabled());
    EXPECT_EQ(window->LFM_EntityChanged(other, 0x20), 0u);
    EXPECT_TRUE(Button(1013)->isEnabled());
    window->SetEntity(static_cast<_LtEntity *>(nullptr));
    LiEntityDestroy(material);
}

TEST_F(HandlerCommandsTest, ClickingTheEntityBarsDeleteButtonDeletesTheSelectionOnceConfirmed)
{
    _LtEntity *lamp = Folder("lamp");
    window->SetSelectedEntity(lamp);
    window->show();
    QCoreApplication::processEvents();
    Refresh();
    LcBar *bar = window->FindToolBar(511);
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->CommandButton(1016)));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // No keeps it, Yes deletes it, and the button goes grey with nothing
    // left to delete.
    using B = QMessageBox::StandardButton;
    {
        BoxAnswers answers({B::No});
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(answers.next, 1u);
        EXPECT_EQ(answers.texts[0], "Delete \"lamp\"?");
        EXPECT_EQ(LfEntityParent(lamp), root);
    }
    BoxAnswers answers({B::Yes});
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(answers.next, 1u);
    EXPECT_TRUE(LfEntityChildren(root).empty());
    EXPECT_EQ(window->GetSelectedEntity(), nullptr);
    EXPECT_FALSE(button->isEnabled());
}

namespace
{
// Picks the entry of a command in the pop-up menu that opens next.
struct PopupPick
{
    explicit PopupPick(unsigned command) : command(command)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (action->data().toUInt() == this->command) {
                    ++picked;
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
        timer.start();
    }
    unsigned command;
    int picked = 0;
    QTimer timer;
};

// The session view's view as a pinhole: eye, target and up.
std::vector<double> Pinhole(_LtEntity *view)
{
    LtData shown{};
    if ((LiEntityGetVariable(view, 0xB00027, &shown) & 2) || !shown.value.ptr)
        return {};
    double eye[3], at[3], up[3], field = 0;
    LtNat32 projection = 0;
    if (LiViewGetPinhole(static_cast<LtView>(shown.value.ptr), eye, at, up, &projection, &field) & 2)
        return {};
    return {eye[0], eye[1], eye[2], at[0], at[1], at[2], up[0], up[1], up[2]};
}
} // namespace

TEST_F(HandlerCommandsTest, ThePresetButtonsMenusSetTheSessionViewsView)
{
    _LtEntity *view = preview.GetSessionView();
    ASSERT_NE(view, nullptr);
    window->show();
    QCoreApplication::processEvents();
    LcToolBar bar(window->FindToolBar(562));
    // The camera presets: looking at the origin from -Y, then from +Z with
    // +X up.
    struct Case
    {
        unsigned command;
        std::vector<double> pinhole;
    };
    const Case cases[] = {
        {1130, {0, -1, 0, 0, 0, 0, 0, 0, 1}},
        {1131, {0, 0, 1, 0, 0, 0, 1, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        PopupPick pick(c.command);
        EXPECT_EQ(dialog.OnButtonPress(bar, 1126), 0u);
        EXPECT_EQ(pick.picked, 1);
        const std::vector<double> got = Pinhole(view);
        ASSERT_EQ(got.size(), 9u);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(got[i], c.pinhole[i], 1e-9) << i;
    }
    // A direction preset turns the up to an axis: -Y, from the view that
    // looks down from +Z.
    PopupPick pick(1122);
    EXPECT_EQ(dialog.OnButtonPress(bar, 1118), 0u);
    EXPECT_EQ(pick.picked, 1);
    const std::vector<double> got = Pinhole(view);
    ASSERT_EQ(got.size(), 9u);
    EXPECT_NEAR(got[6], 0, 1e-9);
    EXPECT_NEAR(got[7], -1, 1e-9);
    EXPECT_NEAR(got[8], 0, 1e-9);
    // A menu closed without a choice changes nothing.
    PopupPick none(4321);
    EXPECT_EQ(dialog.OnButtonPress(bar, 1118), 0u);
    EXPECT_EQ(Pinhole(view), got);
}

TEST_F(HandlerCommandsTest, TheDeleteKeyDeletesTheSelectionOnlyWithTheFocusInAFrameworkWidget)
{
    _LtEntity *lamp = Folder("lamp");
    QLineEdit *edit = new QLineEdit(window);
    edit->show();
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    constexpr unsigned kKeyDown = 0x100;
    constexpr long kDeleteKey = 0x2E;
    using B = QMessageBox::StandardButton;
    // The focus in a plain edit: the key is the edit's, nothing is asked.
    window->SetSelectedEntity(lamp);
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    {
        BoxAnswers answers({B::Yes});
        EXPECT_EQ(dialog.OnUpdateMessage(kKeyDown, kDeleteKey), 0u);
        EXPECT_EQ(answers.next, 0u);
        EXPECT_EQ(LfEntityParent(lamp), root);
    }
    // The focus in the preview widget's window: asked, then deleted.
    preview.GetWindow()->setFocusPolicy(Qt::StrongFocus);
    preview.GetWindow()->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), preview.GetWindow());
    BoxAnswers answers({B::Yes});
    EXPECT_EQ(dialog.OnUpdateMessage(kKeyDown, kDeleteKey), 0u);
    EXPECT_EQ(answers.next, 1u);
    EXPECT_TRUE(LfEntityChildren(root).empty());
}

TEST_F(HandlerCommandsTest, PasteIsOfferedWhereTheClipboardsEntitiesFitOrTheEditTakesText)
{
    _LtEntity *copied = Folder("copied");
    _LtEntity *target = Folder("target");
    _LtEntity *material = Material("chrome");
    QTreeWidget *tree = new QTreeWidget(window);
    QLineEdit *edit = new QLineEdit(window);
    tree->show();
    edit->show();
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    window->SetSelectedEntity(copied);
    ASSERT_EQ(dialog.CopyEntity(static_cast<_LtEntity *>(nullptr)), 0u);
    struct Case
    {
        const char *name;
        QWidget *focus;
        _LtEntity *selected;
        bool readOnly;
        bool paste;
    };
    const Case cases[] = {
        {"a folder selected in a tree", tree, target, false, true},
        {"a material selected in a tree, which takes no folder", tree, material, false, false},
        {"nothing selected in a tree", tree, nullptr, false, false},
        {"an edit while the clipboard holds entities, not text", edit, target, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        edit->setReadOnly(c.readOnly);
        window->SetSelectedEntity(c.selected);
        Refresh();
        EXPECT_EQ(Button(1015)->isEnabled(), c.paste);
    }
    // Text on the clipboard: a writable edit takes it, a read-only one not.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    Refresh();
    EXPECT_TRUE(Button(1015)->isEnabled());
    edit->setReadOnly(true);
    Refresh();
    EXPECT_FALSE(Button(1015)->isEnabled());
    window->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
    LiEntityDestroy(material);
}

TEST_F(HandlerCommandsTest, ThePasteStateFollowsEveryChangeOfTheClipboard)
{
    // A folder that holds only folders: a copied material does not fit.
    const LtNat32 directories = 1;
    _LtEntityMask *const empty = reinterpret_cast<_LtEntityMask *>(1);
    _LtEntity *folders = LiEntityCreateDirectory("folders", LiEntityMaskOperation(empty, 0, 1, &directories));
    ASSERT_EQ(LiEntitySetEntity(root, folders, nullptr, 0x30000), 0u);
    _LtEntity *folder = Folder("folder");
    _LtEntity *material = Material("copper");
    ASSERT_EQ(LiEntitySetEntity(root, material, nullptr, 0x30000), 0u);
    QTreeWidget *tree = new QTreeWidget(window);
    tree->show();
    window->show();
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window);
    tree->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    // The same target all along; only what is on the clipboard changes.
    window->SetSelectedEntity(folders);
    for (const auto &[copied, fits] :
         {std::pair{material, false}, std::pair{folder, true}, std::pair{material, false}}) {
        SCOPED_TRACE(LfEntityName(copied));
        _LtEntityRef one{copied, nullptr};
        ASSERT_EQ(dialog.CopyEntity(&one), 0u);
        Refresh();
        EXPECT_EQ(Button(1015)->isEnabled(), fits);
        // The same entities as another program's data: the plain bytes of
        // both formats, whose headers are read to answer.
        QByteArray full, headers;
        ASSERT_NE(LfRenderClipboardSet(false, &full), 0);
        ASSERT_NE(LfRenderClipboardSet(true, &headers), 0);
        auto *foreign = new QMimeData;
        foreign->setData(LcOleMimeData::kObjectFormat, full);
        foreign->setData(LcOleMimeData::kHeaderFormat, headers);
        QGuiApplication::clipboard()->setMimeData(foreign);
        Refresh();
        EXPECT_EQ(Button(1015)->isEnabled(), fits);
    }
    window->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
}
