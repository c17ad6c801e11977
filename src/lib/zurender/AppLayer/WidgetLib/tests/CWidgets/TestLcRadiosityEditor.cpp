// The radiosity editors over a real session and the kit's radiosity
// module: position 0 destroys the scene's refinement, another position
// makes a new one with that criterion and the default levels, a typed
// level is capped at 10, a change of the session's current reference is
// picked up, and the type-80 container holds one dialog.
// The kit host's start brings the driver header, which comes before Qt's
// ("slots").
#include "KitHost.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcRadiosityEditor.h"
#include "CWidgets/LcRadiosityEditorBasic.h"
#include "Misc/LcBar.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetRadiosityEditor.h"
#include "Widgets/LcWidgetRadiosityEditorBasic.h"
#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

LI_EXPORT LtStatus LiEntryRadiosity(LtNat32, LtData *);

namespace
{
using Editor = LcRadiosityEditorBasic;
// Whether the kit makes radiosity references (only with its radiosity
// module).
bool RadiosityPresent()
{
    _LtEntity *reference =
        LiEntityCreateRadiosityRef("probe", LiInterfaceCreate(0x8C0002, "radiosity refinement"));
    if (!reference)
        return false;
    LiEntityDestroy(reference);
    return true;
}

// The kit as the module starts it holds the radiosity module; the library's
// test kit does not, so the tests that need it install it.
bool InstallRadiosity()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        LiInstallModule(LiEntryRadiosity);
        LiSystemStart();
    }
    return RadiosityPresent();
}

class RadiosityEditor : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        ASSERT_TRUE(InstallRadiosity());
        session = LiEntityCreateSession("radiosity", nullptr);
        ASSERT_NE(session, nullptr);
        widget = std::make_unique<LcWidgetRadiosityEditorBasic>();
        ASSERT_EQ(widget->Create(&parent, "Basic Radiosity Editor", 0), 0u);
        editor = dynamic_cast<Editor *>(widget->GetWindow());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        widget.reset();
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    static unsigned Value(_LtEntity *reference, unsigned code)
    {
        LtData d{};
        return (LiEntityGetVariable(reference, code, &d) & 2) ? 0xFFFFFFFFu : d.value.n32;
    }
    void Choose(int position)
    {
        auto *combo = static_cast<QComboBox *>(LfControl(editor, Editor::kCriterion));
        combo->setCurrentIndex(position);
        editor->OnCriterionSelected();
    }
    static _LtEntity *Scene()
    {
        LtData d{};
        LiEntityGetVariable(nullptr, Editor::kCurrentScene, &d);
        return static_cast<_LtEntity *>(d.value.ptr);
    }
    _LtEntity *session = nullptr;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetRadiosityEditorBasic> widget;
    Editor *editor = nullptr;
};
} // namespace

TEST_F(RadiosityEditor, PositionZeroDestroysTheRefinementAndAnotherMakesANewOne)
{
    ASSERT_NE(Scene(), nullptr) << "the session's current scene";
    EXPECT_EQ(editor->Reference(), nullptr);
    EXPECT_FALSE(LfControl(editor, Editor::kFirstSlider)->isEnabled()) << "no reference: levels off";
    Choose(3);
    _LtEntity *first = editor->Reference();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LfEntityParent(first), Scene()) << "attached to the current scene";
    EXPECT_EQ(Value(first, Editor::kCriterionVariable), 2u);
    EXPECT_EQ(Value(first, Editor::kFirstLevelVariable), 3u);
    EXPECT_EQ(Value(first, Editor::kSecondLevelVariable), 3u);
    EXPECT_TRUE(LfControl(editor, Editor::kFirstSlider)->isEnabled());

    Choose(0);
    EXPECT_EQ(editor->Reference(), nullptr);
    LtNat32 link = 0;
    EXPECT_EQ(LiEntityGetType(first, &link), 0u) << "the scene's refinement is destroyed";
    const std::vector<_LtEntity *> left = LfEntityChildren(Scene());
    EXPECT_EQ(std::find(left.begin(), left.end(), first), left.end()) << "and gone from the scene";
    EXPECT_FALSE(LfControl(editor, Editor::kSecondEdit)->isEnabled());

    Choose(3);
    _LtEntity *second = editor->Reference();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Value(second, Editor::kCriterionVariable), 2u);
    EXPECT_EQ(Value(second, Editor::kFirstLevelVariable), 3u);
    EXPECT_EQ(Value(second, Editor::kSecondLevelVariable), 3u);
}

TEST_F(RadiosityEditor, ATypedLevelIsCappedAtTen)
{
    Choose(1);
    ASSERT_NE(editor->Reference(), nullptr);
    const struct
    {
        int level;
        const char *typed;
        unsigned written;
    } cases[] = {{1, "25", 10}, {2, "7", 7}, {2, "10", 10}, {1, "0", 0}, {1, "x", 0}};
    for (const auto &c : cases) {
        auto *edit = static_cast<QLineEdit *>(
            LfControl(editor, c.level == 1 ? Editor::kFirstEdit : Editor::kSecondEdit));
        edit->setText(QString::fromUtf8(c.typed));
        editor->OnLevelKillFocus(c.level);
        const unsigned code = c.level == 1 ? Editor::kFirstLevelVariable : Editor::kSecondLevelVariable;
        EXPECT_EQ(Value(editor->Reference(), code), c.written) << c.typed;
        EXPECT_EQ(edit->text().toStdString(), std::to_string(c.written)) << c.typed;
    }
}

TEST_F(RadiosityEditor, AChangeOfTheCurrentReferenceIsPickedUp)
{
    // The reference takes the interface.
    _LtEntity *reference = LiEntityCreateRadiosityRef(
        "elsewhere", LiInterfaceCreate(Editor::kReferenceInterface, "radiosity refinement"));
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(LiEntitySetEntity(Scene(), reference, nullptr, 0x30000), 0u);
    const LtData criterion = RlDataNat32(4, LtTypeEnum), level = RlDataNat32(6);
    ASSERT_EQ(LiEntitySetVariable(reference, Editor::kCriterionVariable, &criterion), 0u);
    ASSERT_EQ(LiEntitySetVariable(reference, Editor::kFirstLevelVariable, &level), 0u);
    const LtData current = RlDataPointer(reference);
    LiEntitySetVariable(nullptr, Editor::kCurrentReference, &current);
    LtData d{};
    LiEntityGetVariable(nullptr, Editor::kCurrentReference, &d);
    ASSERT_EQ(d.value.ptr, reference) << "the session's current reference";
    // Other variables change nothing.
    editor->LFM_ExchangeEntity(nullptr, reference, 0xC08811);
    EXPECT_EQ(editor->Reference(), nullptr);
    editor->LFM_ExchangeEntity(nullptr, reference, Editor::kCurrentReference);
    EXPECT_EQ(editor->Reference(), reference);
    EXPECT_EQ(editor->CriterionIndex(), 5);
    EXPECT_EQ(editor->FirstLevel(), 6u);
    EXPECT_EQ(static_cast<QComboBox *>(LfControl(editor, Editor::kCriterion))->currentIndex(), 5);
}

// Without the radiosity module no reference can be made: the levels stay
// off and the combo keeps the chosen position. The kit this program
// starts holds the module, so the check runs in a child process that
// starts the kit again without it.
TEST(RadiosityEditorWithoutTheModule, NoReferenceIsMadeAndTheChoiceIsKept)
{
    EXPECT_EXIT(
        {
            LiSystemTerminate();
            const LtStatus started = StartKit(Modules::NoOpenGLNoRadiosity);
            const LtData folder = RlDataText(ZURTKIT_LIBRARY_DIR);
            LiControlSet(kSessionDataFolder, &folder);
            const unsigned framework = LfInitialise(6) | LfWidgetLibRegister();
            // The framework's questions are answered as the fixtures answer
            // them, not in a modal box.
            RecordingCallBack callBack;
            if (LfApp())
                LfApp()->SetCallBackHandler(&callBack);
            std::string out = "started " + std::to_string(started) + " framework " +
                              std::to_string(framework) + " module " +
                              std::to_string(int(RadiosityPresent()));
            _LtEntity *session = LiEntityCreateSession("no radiosity", nullptr);
            {
                RecordingWnd parent;
                LcWidgetRadiosityEditorBasic widget;
                const unsigned created = widget.Create(&parent, "Basic Radiosity Editor", 0);
                auto *editor = dynamic_cast<Editor *>(widget.GetWindow());
                out += " created " + std::to_string(created) + " editor " +
                       std::to_string(int(editor != nullptr));
                if (editor) {
                    auto *combo = static_cast<QComboBox *>(LfControl(editor, Editor::kCriterion));
                    combo->setCurrentIndex(3);
                    editor->OnCriterionSelected();
                    out += " reference " + std::to_string(int(editor->Reference() != nullptr)) +
                           " position " + std::to_string(combo->currentIndex()) + " levels " +
                           std::to_string(int(LfControl(editor, Editor::kFirstSlider)->isEnabled())) +
                           std::to_string(int(LfControl(editor, Editor::kSecondEdit)->isEnabled()));
                }
            }
            LiEntityDestroy(session);
            std::fprintf(stderr, "%s\n", out.c_str());
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "started 0 framework 0 module 0 created 0 editor 1 reference 0 position 3 levels 00");
}

using RadiosityEditorContainer = WidgetLibTest;

TEST_F(RadiosityEditorContainer, TheContainerHoldsOneDialog)
{
    {
        RecordingWnd parent;
        LcWidgetRadiosityEditor widget;
        ASSERT_EQ(widget.Create(&parent, "Radiosity Editor", 0), 0u);
        auto *container = dynamic_cast<LcRadiosityEditor *>(widget.GetWindow());
        ASSERT_NE(container, nullptr);
        ASSERT_NE(container->Held(), nullptr);
        EXPECT_NE(dynamic_cast<LcRadiosityEditorBasic *>(container->Held()->GetWindow()), nullptr);
        EXPECT_EQ(container->Held()->GetWindow()->parentWidget(), container);
    }
}

// The container carries the framework's radiosity bar above its dialog:
// compute again, the view's radiosity switch and its meshes shown, in the
// shipped order. Without a session view a refresh or a press of the
// switch enables and disables nothing.
TEST_F(RadiosityEditorContainer, TheContainerCarriesTheRadiosityBar)
{
    RecordingWnd parent;
    LcWidgetRadiosityEditor widget;
    ASSERT_EQ(widget.Create(&parent, "Radiosity Editor", 0), 0u);
    auto *container = dynamic_cast<LcRadiosityEditor *>(widget.GetWindow());
    ASSERT_NE(container, nullptr);
    auto *bar = container->findChild<LcBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(container->FindToolBar(559), bar);
    std::string buttons;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        QAction *button = bar->Button(i);
        buttons += button->isSeparator() ? std::string("-") : std::to_string(button->data().toUInt());
        buttons += i + 1 < bar->ButtonCount() ? " " : "";
    }
    EXPECT_EQ(buttons, "1102 1146 - 1101 - 1114 1149");
    EXPECT_TRUE(bar->CommandButton(1101)->isCheckable());
    const auto states = [bar] {
        std::string out;
        for (const unsigned command : {1101u, 1102u, 1114u})
            out += std::to_string(int(bar->CommandButton(command)->isEnabled()));
        return out;
    };
    const std::string before = states();
    container->UpdateToolBars(nullptr);
    EXPECT_EQ(states(), before);
    bar->CommandButton(1101)->trigger();
    EXPECT_EQ(states(), before);
    EXPECT_NE(container->Held(), nullptr) << "the dialog stays";
}
