// The shader editor's window: what widget type 51 makes, the layout that
// each combination of options gives, the replacement of the argument
// editor when the shader class wants another kind, and the options that
// reach later argument editors.
#include "ShaderEditorFixture.h"

#include "Api/LcApplication.h"
#include "Misc/LcGenButton.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcComboBox.h"
#include "Widgets/LcShaderArgEditor.h"
#include "Widgets/LcShaderArgMaterialEditor.h"

#include <cstring>
#include <functional>

namespace
{
constexpr unsigned kColour = 0x50001;

TEST_F(ShaderEditorTest, TypeFiftyOneMakesTheEditorWithItsChildren)
{
    EXPECT_TRUE(editor->IsCreated());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("editor"));
    EXPECT_EQ(widget->GetBaseType(), 12);
    // The children by their ids, the buttons idle, the choice disabled
    // until there is an entity.
    for (unsigned id : {LcShaderEditor::kLabelId, LcShaderEditor::kApplyId, LcShaderEditor::kCancelId,
                        LcShaderEditor::kComboId})
        EXPECT_NE(editor->findChild<QWidget *>(QStringLiteral("c%1").arg(id)), nullptr) << id;
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    EXPECT_EQ(editor->CancelBitmap(), LcShaderEditor::kCancelIdle);
    EXPECT_FALSE(editor->Combo()->isEnabled());
    EXPECT_FALSE(editor->Label()->isEnabled());
    ASSERT_NE(editor->ArgEditor(), nullptr);
    EXPECT_EQ(editor->ArgEditor()->GetType(), 67);
    EXPECT_NE(ArgWindow<LcShaderArgEditor>(), nullptr);
    // The upward messages stay in the message map, so the editor's parent
    // hears them.
    EXPECT_TRUE(editor->Style() & LcBaseWnd::kKeepUpwardMessages);
    // The four pictures differ, so the buttons show which state they are in.
    const QImage pending = editor->Bitmap(LcShaderEditor::kApplyPending).toImage();
    EXPECT_NE(pending, editor->Bitmap(LcShaderEditor::kApplyIdle).toImage());
    EXPECT_NE(editor->Bitmap(LcShaderEditor::kCancelPending).toImage(),
              editor->Bitmap(LcShaderEditor::kCancelIdle).toImage());

    EXPECT_EQ(LcShaderEditor::CreateForWidget(nullptr, &parent, "", 0, 0, 1), 0x40000002);
}

TEST_F(ShaderEditorTest, OptionsBeforeTheWindowExistAreRefused)
{
    LcWidgetShaderEditor handle;
    EXPECT_EQ(handle.EnableApplyCancel(1), 0x40000082u);
    LcShaderEditor bare;
    EXPECT_FALSE(bare.IsCreated());
    EXPECT_EQ(bare.Refresh(), 0x40000082u);
}

TEST_F(ShaderEditorTest, LayoutFollowsTheOptions)
{
    _LtEntity *material = Keep(SeMaterial("plastic", "plain"));
    ASSERT_EQ(widget->SetShaderEditorType(kColour), 0u);
    ASSERT_EQ(widget->SetEntity(material, 1), 0u);
    struct Case
    {
        int allMaterial, applyCancel, comboHidden;
        bool single, comboShown, buttonsShown;
    };
    const Case cases[] = {
        {1, 1, 0, false, false, true}, {1, 1, 1, false, false, true}, {1, 0, 0, true, false, false},
        {0, 1, 0, false, true, true},  {0, 1, 1, false, false, true}, {0, 0, 1, true, false, false},
        {0, 0, 0, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.allMaterial << c.applyCancel << c.comboHidden);
        widget->ShowAllMaterialShaders(c.allMaterial);
        widget->EnableApplyCancel(c.applyCancel);
        widget->ShowShaderCombo(!c.comboHidden);
        EXPECT_EQ(editor->UsesSingleLayout() != 0, c.single);
        EXPECT_EQ(editor->Combo()->isVisible(), c.comboShown);
        EXPECT_EQ(editor->Label()->isVisible(), c.comboShown);
        EXPECT_EQ(editor->ApplyButton()->isVisible(), c.buttonsShown);
        EXPECT_EQ(editor->CancelButton()->isVisible(), c.buttonsShown);
        QWidget *args = editor->ArgEditor()->GetWindow();
        if (c.single) {
            // The argument editor alone fills the editor.
            EXPECT_EQ(args->geometry(), editor->rect());
        } else {
            // The top row holds the choice and the buttons, the argument
            // editor the room below it.
            EXPECT_GT(args->y(), 0);
            EXPECT_EQ(args->y() + args->height(), editor->height());
            if (c.comboShown) {
                EXPECT_LT(editor->Combo()->y(), args->y());
                EXPECT_LT(editor->Label()->x(), editor->Combo()->x());
            }
        }
        if (c.applyCancel) {
            EXPECT_EQ(editor->ApplyButton()->size(), QSize(20, 20));
        }
    }
}

TEST_F(ShaderEditorTest, ButtonsKeepTheirSizeWhenOnlyTheArgumentEditorIsShown)
{
    widget->EnableApplyCancel(1);
    ASSERT_EQ(editor->ApplyButton()->size(), QSize(20, 20));
    // Hiding the combo while the buttons show keeps the row; then the
    // buttons go and the argument editor takes the window.
    widget->ShowShaderCombo(0);
    widget->EnableApplyCancel(0);
    EXPECT_EQ(editor->ApplyButton()->size(), QSize(0, 0));
    widget->ShowShaderCombo(1);
    widget->ShowShaderCombo(0);
    EXPECT_TRUE(editor->UsesSingleLayout());
    EXPECT_EQ(editor->ArgEditor()->GetWindow()->geometry(), editor->rect());
    EXPECT_EQ(editor->ApplyButton()->size(), QSize(0, 0));
}

TEST_F(ShaderEditorTest, AllMaterialModeReplacesTheArgumentEditorAtTheNextRefresh)
{
    _LtEntity *material = Keep(SeMaterial("plastic", "plain"));
    widget->SetShaderEditorType(kColour);
    widget->SetEntity(material, 1);
    ASSERT_EQ(editor->ArgEditor()->GetType(), 67);
    LcWidget *first = editor->ArgEditor();
    QPointer<QWidget> firstWindow = first->GetWindow();

    const size_t before = parent.Brackets().size();
    widget->ShowAllMaterialShaders(1);
    ASSERT_NE(editor->ArgEditor(), first);
    EXPECT_EQ(editor->ArgEditor()->GetType(), 68);
    EXPECT_NE(ArgWindow<LcShaderArgMaterialEditor>(), nullptr);
    EXPECT_FALSE(editor->Combo()->isVisible());
    // The option's own refresh, after the one of its layout that made the
    // new editor, destroys the old one; its going is bracketed for the
    // parent.
    EXPECT_EQ(editor->PendingArgEditor(), nullptr);
    EXPECT_TRUE(firstWindow.isNull());
    const std::vector<unsigned> notes = parent.Brackets();
    ASSERT_GE(notes.size(), before + 2);
    EXPECT_EQ(notes[notes.size() - 2], 0x20000000u);
    EXPECT_EQ(notes.back(), 0x40000000u);

    // The same kind again makes no new editor.
    LcWidget *second = editor->ArgEditor();
    editor->Refresh();
    EXPECT_EQ(editor->ArgEditor(), second);
    EXPECT_EQ(editor->PendingArgEditor(), nullptr);
}

TEST_F(ShaderEditorTest, ArgumentEditorKindByShaderClass)
{
    struct Case
    {
        int allMaterial;
        unsigned shaderClass;
        unsigned short type;
    };
    const Case cases[] = {
        {1, 0x50001, 68}, {1, 0x50004, 68}, {1, 0x50005, 67}, {1, 0x50008, 67}, {0, 0x50001, 67},
        {0, 0x50008, 67}, {0, 0x50000, 0},  {1, 0x50009, 0},  {0, 0x5000B, 0},
    };
    for (const Case &c : cases) {
        widget->ShowAllMaterialShaders(c.allMaterial);
        EXPECT_EQ(editor->ArgEditorTypeFor(c.shaderClass), c.type) << std::hex << c.shaderClass;
    }
}

TEST_F(ShaderEditorTest, TheSameShaderClassAgainDoesNothing)
{
    _LtEntity *material = Keep(SeMaterial("plastic", "plain"));
    widget->SetShaderEditorType(kColour);
    widget->SetEntity(material, 1);
    ASSERT_GT(editor->Combo()->count(), 1);
    const int shown = editor->Combo()->currentIndex();
    // A combo moved behind the editor's back shows whether a refresh ran.
    const int other = shown == 0 ? 1 : 0;
    {
        const QSignalBlocker block(editor->Combo());
        editor->Combo()->setCurrentIndex(other);
    }
    widget->SetShaderEditorType(kColour);
    EXPECT_EQ(editor->Combo()->currentIndex(), other);
    // Another class files the entity again and refreshes.
    widget->SetShaderEditorType(0x50002);
    EXPECT_EQ(editor->GetFoundClass(), 0x50002u);
    EXPECT_EQ(SeWord(editor->Shader(), 71), 0x50002u);
    EXPECT_EQ(editor->ArgEditor()->GetType(), 67);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), editor->Shader());
}

TEST_F(ShaderEditorTest, LevelReachesLaterArgumentEditorsThroughTheChosenControl)
{
    // A type 67 editor reads 5 through SetLevel as 3 and through
    // SetShaderArgLevel as 5, so the level it ends with shows the control
    // it was sent.
    struct Case
    {
        unsigned first;
        unsigned level;
        int editorLevel;
    };
    const Case cases[] = {{0, 5, 1}, {2, 5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        _LtEntity *material = Keep(SeMaterial("plastic", "plain"));
        widget->SetShaderEditorType(kColour);
        widget->SetLevel(static_cast<LtShaderEditorLevel>(c.first));
        EXPECT_EQ(editor->LevelIsEditorLevel(), c.first == 0 ? 1 : 0);
        // SetShaderArgLevel changes the level but keeps the choice.
        widget->SetShaderArgLevel(c.level);
        EXPECT_EQ(editor->Level(), c.level);
        EXPECT_EQ(editor->LevelIsEditorLevel(), c.editorLevel);
        widget->SetEntity(material, 1);
        widget->ShowAllMaterialShaders(1);
        widget->ShowAllMaterialShaders(0);
        ASSERT_EQ(editor->ArgEditor()->GetType(), 67);
        auto *args = ArgWindow<LcShaderArgEditor>();
        ASSERT_NE(args, nullptr);
        EXPECT_EQ(args->Level(), c.editorLevel ? 3u : 5u);
        widget->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    }
}
} // namespace

namespace
{
TEST_F(ShaderEditorTest, AnArgumentEditorAsksItsShaderEditorToLayItOutAgain)
{
    _LtEntity *material = Keep(SeMaterial("plastic", "plain"));
    widget->SetShaderEditorType(kColour);
    widget->ShowShaderCombo(0);
    widget->SetEntity(material, 1);
    ASSERT_TRUE(editor->UsesSingleLayout());
    auto *args = ArgWindow<LcShaderArgEditor>();
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->Owner(), editor);
    args->setGeometry(0, 0, 10, 10);
    args->Rebuild();
    EXPECT_EQ(args->geometry(), editor->rect());
    // An editor outside a shader editor has no owner to ask.
    LcShaderArgEditor loose(&parent);
    EXPECT_EQ(loose.Owner(), nullptr);
}

TEST_F(ShaderEditorTest, ATwoDimensionalTextureSpaceEditorShowsAPrivateTextureSpace)
{
    LtShader layout = LiShaderCreate(0x50005, "st layout");
    _LtEntity *space = Keep(LiEntityCreateTextureSpace("texture space", layout));
    ASSERT_NE(space, nullptr);
    // A placement of its own, which the private texture space takes over.
    LtData scale{};
    ASSERT_EQ(LiEntityGetVariable(space, 0xD0800A, &scale) & 2, 0u);
    widget->SetShaderEditorType(0x50005);
    widget->SetTextureSpace2DEditor(1);
    EXPECT_TRUE(editor->IsTextureSpace2DEditor());
    ASSERT_EQ(widget->SetEntity(space, 1), 0u);
    auto *args = ArgWindow<LcShaderArgEditor>();
    ASSERT_NE(args, nullptr);
    ASSERT_NE(args->PrivateTextureSpace(), nullptr);
    EXPECT_NE(args->PrivateTextureSpace(), space);
    // The real shader stays the editor's; the rows were built from the
    // private one.
    EXPECT_EQ(args->Shader(), space);
    EXPECT_FALSE(args->Shown().empty());
    LtData copied{};
    ASSERT_EQ(LiEntityGetVariable(args->PrivateTextureSpace(), 0xD0800A, &copied) & 2, 0u);
    EXPECT_EQ(copied.type, scale.type);
    EXPECT_EQ(std::memcmp(&copied.value, &scale.value, sizeof scale.value), 0);
}
} // namespace

namespace
{
TEST_F(ShaderEditorTest, OptionsThatTheArgumentEditorSharesReachIt)
{
    struct Case
    {
        const char *what;
        std::function<unsigned(LcWidgetShaderEditor &, int)> set;
        unsigned long long bit;
        bool inverted;
    };
    const Case cases[] = {
        {"add on drop", [](LcWidgetShaderEditor &w, int on) { return w.EnableAddEntityOnDrop(on); },
         LcShaderEditor::kAddOnDropBit, false},
        {"edit boxes", [](LcWidgetShaderEditor &w, int on) { return w.ShowEditBoxes(on); },
         LcShaderEditor::kHideBoxesBit, true},
        {"auto texture space",
         [](LcWidgetShaderEditor &w, int on) { return w.EnableAutoGenerateTextureSpace(on); },
         LcShaderEditor::kAutoTexSpBit, false},
        {"basic texture space",
         [](LcWidgetShaderEditor &w, int on) { return w.EnableBasicMaterialEditorTexSpArgs(on); },
         LcShaderEditor::kBasicTexSpBit, false},
    };
    for (const Case &c : cases) {
        for (int on : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.what << " " << on);
            EXPECT_EQ(c.set(*widget, on), 0u);
            const bool set = (editor->ArgEditor()->GetStyle() & c.bit) != 0;
            EXPECT_EQ(set, (on != 0) != c.inverted);
        }
    }
    // Level and spacing go to the argument editor too; the monitored
    // variable type stays with the editor's entity manager.
    EXPECT_EQ(widget->SetShaderArgLevel(2u), 0u);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Level(), 2u);
    EXPECT_EQ(widget->MonitorEntityVarType(0xC08806), 0u);
    EXPECT_EQ(editor->m_monitoredFlags, 0xC08806u);
}
} // namespace

namespace
{
TEST_F(ShaderEditorTest, AFontReachesTheChoiceTheLabelAndTheArgumentEditor)
{
    QFont font(QStringLiteral("DejaVu Sans"), 17);
    EXPECT_EQ(widget->SetFont(&font), 0u);
    EXPECT_EQ(editor->Combo()->font().pointSize(), 17);
    EXPECT_EQ(editor->Label()->font().pointSize(), 17);
    EXPECT_EQ(editor->ArgEditor()->GetWindow()->font().pointSize(), 17);
}
} // namespace

namespace
{
TEST_F(ShaderEditorTest, ApplyAndCancelTakeTheirPlacesInTheRowWhenShown)
{
    ASSERT_FALSE(editor->UsesSingleLayout());
    widget->EnableApplyCancel(1);
    QWidget *args = editor->ArgEditor()->GetWindow();
    for (QWidget *button :
         {static_cast<QWidget *>(editor->ApplyButton()), static_cast<QWidget *>(editor->CancelButton())}) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->size(), QSize(20, 20));
        EXPECT_LT(button->y(), args->y());
        EXPECT_TRUE(editor->rect().contains(button->geometry()));
    }
    EXPECT_NE(editor->ApplyButton()->x(), editor->CancelButton()->x());
    widget->EnableApplyCancel(0);
    EXPECT_FALSE(editor->ApplyButton()->isVisible());
    EXPECT_EQ(editor->ApplyButton()->size(), QSize(0, 0));
}
} // namespace
