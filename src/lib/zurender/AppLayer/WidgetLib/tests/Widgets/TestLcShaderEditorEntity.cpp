// The shader editor over kit entities: which entities it takes, the shader
// choice, Apply and Cancel through the kit's edit state, the texture space
// of a material, a new background, read-only materials, and the question
// about pending edits when the editor goes.
#include "ShaderEditorFixture.h"

#include "Api/LfRouting.h"
#include "Misc/LcGenButton.h"
#include "SubWidgets/LcComboBox.h"
#include "Widgets/LcShaderArgEditor.h"

namespace
{
using F = ShaderArgFixture;
// These values are shader classes. The tests hand them to SetShaderEditorType and compare them
// with word 71 of an entity, which holds its class.
constexpr unsigned kColour = 0x50001, kTextureSpace = 0x50005, kBackground = 0x50007;
// Read with SeWord, the first gives a shader's index, the same number that ShaderList holds. The
// second gives its edit state, in which Modified tests bit 0x4.
constexpr LtNat32 kIndexVar = 0x8045, kEditVar = 0x8046;

// A material whose colour is the granite shader.
_LtEntity *GraniteMaterial(const char *name)
{
    // The local shaders are destroyed once they are set, and the material once the entity is made
    // from it, so the caller is left with just the entity and hands it to Keep.
    LtMaterial m = LiMaterialCreate();
    LtShader c = LiShaderCreateByIndex(0, F::kGranite);
    LtShader r = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, c);
    LiMaterialSetShader(m, r);
    LiShaderDestroy(c);
    LiShaderDestroy(r);
    _LtEntity *e = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    return e;
}

// Answers the editor's questions and keeps them.
class SePrompter : public LcPrompter
{
public:
    // Set returns the prompter it replaces, and the destructor puts that one back. Two of these
    // objects must therefore go in the reverse order of their making.
    SePrompter() { m_previous = LcPrompter::Set(this); }
    ~SePrompter() override { LcPrompter::Set(m_previous); }
    bool Question(QWidget *, const char *text, const char *caption) override
    {
        // A null text or caption is kept as an empty string, because a std::string must not be
        // built from a null pointer. Both lists grow together, so equal positions belong to the
        // same question.
        questions.emplace_back(text ? text : "");
        captions.emplace_back(caption ? caption : "");
        return answer;
    }
    // True stands for yes, which applies the pending edits; a test that wants them dropped sets it
    // to false before the question comes.
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> captions;

private:
    LcPrompter *m_previous;
};

// Adds to the plain editor fixture a granite material and a prompter that records questions, so a
// test can edit a known argument and see whether the editor asked about it.
class ShaderEditorEntity : public ShaderEditorTest
{
protected:
    void SetUp() override
    {
        ShaderEditorTest::SetUp();
        material = Keep(GraniteMaterial("granite"));
        ASSERT_NE(material, nullptr);
    }
    // Opens the colour of the material with Apply and Cancel shown.
    void OpenColour()
    {
        // The option and the class are set before the entity, because SetEntity looks for a shader
        // of the class wanted at that moment. An ASSERT that fails here leaves just this helper,
        // not the test that called it.
        widget->EnableApplyCancel(1);
        widget->SetShaderEditorType(kColour);
        ASSERT_EQ(widget->SetEntity(material, 1), 0u);
        ASSERT_NE(editor->Shader(), nullptr);
        // The shader must be the granite one, since ChangeScale and Scale use kGraniteScale, an
        // argument of that shader.
        ASSERT_EQ(SeWord(editor->Shader(), kIndexVar), F::kGranite);
    }
    // Changes the granite scale as its control does: the value into the
    // kit, then the argument editor's report.
    void ChangeScale(double value)
    {
        auto *args = ArgWindow<LcShaderArgEditor>();
        ASSERT_NE(args, nullptr);
        // The report below carries no shader of its own, so the argument editor must already show
        // the shader whose value is changed here.
        ASSERT_EQ(args->Shader(), editor->Shader());
        // Bit 0x2 of the result is taken as the sign of failure; other bits are let through.
        ASSERT_EQ(F::SetReal(editor->Shader(), F::kGraniteScale, value) & 2, 0u);
        LfSendGenMsgToWindow(args, LcShaderArgEditor::kArgumentChanged, nullptr, nullptr, nullptr, 0);
    }
    // Reads the value from the kit and not from a control, and asks for the current shader at each
    // call. The editor must be showing a shader when this is called.
    double Scale() const { return F::Get(editor->Shader(), F::kGraniteScale).value.d; }
    // Bit 0x4 means changed since editing began. A shader that is merely being edited has a word
    // other than zero without this bit, so comparing the word with zero would not do.
    bool Modified(_LtEntity *shader) const { return (SeWord(shader, kEditVar) & 0x4) != 0; }

    // As a member of the fixture it is in place before SetUp runs and stays until after TearDown,
    // so questions asked while the editor goes are recorded too.
    SePrompter prompter;
    _LtEntity *material = nullptr;
};

TEST_F(ShaderEditorEntity, TakesTheEntitiesOfItsClassOnly)
{
    _LtEntity *unreadable = Keep(GraniteMaterial("hidden"));
    // Without these modes the material cannot be read, and SetEntity refuses it even though it
    // does have a colour shader.
    SeClearModes(unreadable, 0x49);
    _LtEntity *texture = Keep(F::Make(F::kStLayout));
    widget->SetShaderEditorType(kColour);
    struct Case
    {
        const char *what;
        unsigned wanted;
        _LtEntity *entity;
        unsigned answer;
    };
    // The rows share one editor, so their order matters. The null row must come before a material
    // is accepted, and the last row needs the one before it. 0x40000002 is a refusal, 0x20000000
    // means nothing to do, and 0 means taken.
    const Case cases[] = {
        {"unreadable", kColour, unreadable, 0x40000002},
        {"none while none is shown", kColour, nullptr, 0x20000000},
        {"material for a background", kBackground, material, 0x40000002},
        {"shader of another class", kColour, texture, 0x40000002},
        {"material for its colour", kColour, material, 0},
        {"the same material again", kColour, material, 0x20000000},
    };
    for (const Case &c : cases) {
        widget->SetShaderEditorType(c.wanted);
        EXPECT_EQ(editor->LFM_SetEntity(c.entity, 1), c.answer) << c.what;
    }
    EXPECT_EQ(editor->GetEntity(), material);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), editor->Shader());
    // A null entity clears the editor.
    EXPECT_EQ(editor->LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1), 0u);
    // The null that answered 0x20000000 in the table answers 0 here, because this time there was
    // an entity to drop.
    EXPECT_EQ(editor->GetEntity(), nullptr);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), nullptr);
    EXPECT_FALSE(editor->Combo()->isEnabled());
}

TEST_F(ShaderEditorEntity, ChangedArgumentShowsThePendingBitmapsUntilApply)
{
    OpenColour();
    // The expected values are offsets from the scale found here, so the test does not depend on
    // the kit's default.
    const double before = Scale();
    // Editing begins when the shader is shown: its state is saved.
    EXPECT_NE(SeWord(editor->Shader(), kEditVar), 0u);
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    EXPECT_TRUE(editor->Combo()->isEnabled());
    ChangeScale(before + 1.5);
    EXPECT_TRUE(Modified(editor->Shader()));
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyPending);
    EXPECT_EQ(editor->CancelBitmap(), LcShaderEditor::kCancelPending);

    // Emptied after the edit, so that what is found below was sent by the click and not by the
    // change of the argument.
    parent.changes.clear();
    editor->ApplyButton()->click();
    EXPECT_FALSE(Modified(editor->Shader()));
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    EXPECT_EQ(editor->CancelBitmap(), LcShaderEditor::kCancelIdle);
    EXPECT_DOUBLE_EQ(Scale(), before + 1.5);
    // The parent hears of the committed entity.
    ASSERT_FALSE(parent.changes.empty());
    // The commit is reported for the material, not for the colour shader that was edited. Flag
    // 0x20 is masked out because other flags may come with it.
    EXPECT_EQ(parent.changes.back().entity, material);
    EXPECT_EQ(parent.changes.back().flags & 0x20, 0x20u);
    // With nothing pending the buttons do nothing.
    parent.changes.clear();
    editor->CancelButton()->click();
    EXPECT_TRUE(parent.changes.empty());
    EXPECT_DOUBLE_EQ(Scale(), before + 1.5);
}

TEST_F(ShaderEditorEntity, CancelRestoresTheEntity)
{
    OpenColour();
    const double before = Scale();
    // Two edits and one cancel: the scale goes to +2, then to +3, and ends at its first value.
    // Cancel returns to the state saved when editing began, not to the edit before.
    ChangeScale(before + 2);
    ChangeScale(before + 3);
    // Counted after the edits, so that a higher count below can come just from the cancel.
    const int previews = parent.previews;
    editor->CancelButton()->click();
    EXPECT_DOUBLE_EQ(Scale(), before);
    EXPECT_FALSE(Modified(editor->Shader()));
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    EXPECT_GT(parent.previews, previews);
}

TEST_F(ShaderEditorEntity, AlwaysApplyCommitsEveryChange)
{
    // OpenColour is not used here, because it would switch on the Apply and Cancel buttons that
    // this mode does without.
    widget->EnableAlwaysApplyChanges(1);
    widget->SetShaderEditorType(kColour);
    widget->SetEntity(material, 1);
    const double before = Scale();
    ChangeScale(before + 1);
    // The change was committed while its report was handled, so the modified bit is already clear
    // although nobody called Apply.
    EXPECT_FALSE(Modified(editor->Shader()));
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    // A later cancel has nothing to roll back.
    editor->LFM_Cancel(1);
    EXPECT_DOUBLE_EQ(Scale(), before + 1);
}

TEST_F(ShaderEditorEntity, ChoosingAShaderReplacesItAndTheCurrentEntryAgainDoesNothing)
{
    OpenColour();
    const int current = editor->Selection();
    ASSERT_GE(current, 0);
    // Selection is a position in ShaderList, and the entry at that position is the shader's index
    // in the kit. The two numbers must not be mixed up.
    ASSERT_EQ(editor->ShaderList()[static_cast<size_t>(current)], F::kGranite);
    const int previews = parent.previews;
    editor->Combo()->setCurrentIndex(current);
    editor->OnCommand(LcShaderEditor::kComboId, LcShaderEditor::kSelChange);
    // A replacement would raise the preview count, as it does at the end of this test, so an equal
    // count shows that the repeated choice stopped early.
    EXPECT_EQ(parent.previews, previews);
    EXPECT_EQ(SeWord(editor->Shader(), kIndexVar), F::kGranite);

    const int other = current == 0 ? 1 : 0;
    // Taken before the choice is made, so the expected index does not come from a list that the
    // choice itself may have rebuilt.
    const unsigned index = editor->ShaderList()[static_cast<size_t>(other)];
    editor->Combo()->setCurrentIndex(other);
    editor->OnCommand(LcShaderEditor::kComboId, LcShaderEditor::kSelChange);
    EXPECT_EQ(SeWord(editor->Shader(), kIndexVar), index);
    EXPECT_EQ(editor->Selection(), other);
    EXPECT_EQ(editor->Combo()->currentIndex(), other);
    // The argument editor must move to the new shader along with the shader editor; otherwise its
    // controls would go on writing to the replaced one.
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), editor->Shader());
    EXPECT_GT(parent.previews, previews);
}

TEST_F(ShaderEditorEntity, SubsetEntryZeroUnlinksTheTextureSpaceAndAShaderAttachesANewOne)
{
    LtShader layout = LiShaderCreate(kTextureSpace, "st layout");
    _LtEntity *space = LiEntityCreateTextureSpace("texture space", layout);
    LiShaderDestroy(layout);
    ASSERT_EQ(LiEntitySetEntity(material, space, nullptr, 0x30000), 0u);
    ASSERT_EQ(SeTextureSpaces(material), 1);
    // This option puts an entry for no texture space at the head of the list. Its shader index is
    // 0, so position 1 is the first that names a real shader.
    widget->ShowTextureSpaceSubset(1);
    widget->SetShaderEditorType(kTextureSpace);
    ASSERT_EQ(widget->SetEntity(material, 1), 0u);
    ASSERT_GT(editor->ShaderList().size(), 1u);
    EXPECT_EQ(editor->ShaderList()[0], 0u);
    EXPECT_EQ(editor->Combo()->itemText(0), QStringLiteral("(none)"));

    editor->Combo()->setCurrentIndex(0);
    editor->OnCommand(LcShaderEditor::kComboId, LcShaderEditor::kSelChange);
    // The link count falls from 1 to 0, while the editor remembers the choice of none and holds a
    // texture space of its own.
    EXPECT_EQ(SeTextureSpaces(material), 0);
    EXPECT_TRUE(editor->NoTextureSpaceChosen());
    EXPECT_TRUE(editor->OwnsTextureSpace());

    const unsigned index = editor->ShaderList()[1];
    editor->Combo()->setCurrentIndex(1);
    editor->OnCommand(LcShaderEditor::kComboId, LcShaderEditor::kSelChange);
    ASSERT_EQ(SeTextureSpaces(material), 1);
    EXPECT_FALSE(editor->NoTextureSpaceChosen());
    // The index is read back from the texture space found on the material, so this checks what was
    // linked and not just what the editor believes.
    EXPECT_EQ(LcShaderEditor::GetTextureSpaceIndex(LcShaderEditor::FindTextureSpace(material)), index);
}

TEST_F(ShaderEditorEntity, ABackgroundEditorOnASceneWithoutOneMakesOneFromTheChosenEntry)
{
    _LtEntity *scene = Keep(LiEntityCreateScene("scene"));
    ASSERT_EQ(LiEntityGetType(scene, nullptr), 8u);
    widget->SetShaderEditorType(kBackground);
    ASSERT_EQ(widget->SetEntity(scene, 1), 0u);
    // The background shaders are offered; the entry of index 87 is
    // preselected where the kit has one (this kit numbers its plain
    // background 88, so none is).
    const std::vector<uint16_t> &list = editor->ShaderList();
    ASSERT_FALSE(list.empty());
    const auto at87 = std::find(list.begin(), list.end(), 87);
    // With 87 in third place the expected selection would be 2, its distance from the start of the
    // list; with no such entry it is -1, nothing selected.
    EXPECT_EQ(editor->Selection(), at87 == list.end() ? -1 : static_cast<int>(at87 - list.begin()));
    EXPECT_TRUE(editor->Combo()->isEnabled());
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), nullptr);
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);

    // Choosing an entry makes a background of it under the scene.
    const auto plain = std::find(list.begin(), list.end(), 88);
    ASSERT_NE(plain, list.end());
    editor->Combo()->setCurrentIndex(static_cast<int>(plain - list.begin()));
    parent.changes.clear();
    editor->OnCommand(LcShaderEditor::kComboId, LcShaderEditor::kSelChange);
    std::vector<_LtEntity *> backgrounds;
    for (_LtEntity *child : LfEntityChildren(scene))
        if (LiEntityGetType(child, nullptr) == 19)
            backgrounds.push_back(child);
    // Counted among the scene's own children, where type 19 is a background, so a second one made
    // by mistake would show up as well.
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(SeWord(backgrounds[0], 71), kBackground);
}

TEST_F(ShaderEditorEntity, AReadOnlyMaterialIsShownAndNothingIsWrittenBack)
{
    // Listed once, the read-only material's colour is shown as it is:
    // disabled, no editing begun on it.
    _LtEntity *colour = nullptr;
    // Found by its class and not by its position, and before the modes are cleared. Having listed
    // the children while the material is writable is what sets this half apart from the second
    // one.
    for (_LtEntity *child : LfEntityChildren(material))
        if (SeWord(child, 71) == kColour)
            colour = child;
    ASSERT_NE(colour, nullptr);
    // Remembered before the editor sees the material; the same word afterwards proves that no
    // editing was begun on the shader.
    const unsigned state = SeWord(colour, kEditVar);
    // Clearing 0x92 leaves the material readable, so SetEntity still takes it, unlike the 0x49 of
    // the first test, which makes it refuse.
    SeClearModes(material, 0x92);
    widget->SetShaderEditorType(kColour);
    ASSERT_EQ(widget->SetEntity(material, 1), 0u);
    ASSERT_EQ(editor->Shader(), colour);
    auto *args = ArgWindow<LcShaderArgEditor>();
    EXPECT_EQ(args->Shader(), colour);
    EXPECT_EQ(args->IsWritable(), 0);
    EXPECT_FALSE(editor->Combo()->isEnabled());
    EXPECT_EQ(editor->ShaderList()[static_cast<size_t>(editor->Combo()->currentIndex())], F::kGranite);
    EXPECT_EQ(SeWord(colour, kEditVar), state);
    EXPECT_EQ(editor->CopiedEntity(), nullptr);

    // A read-only material that lists no shader of the class is shown
    // through a copy of the editor's own, made again at every refresh;
    // the material keeps its children.
    _LtEntity *locked = Keep(GraniteMaterial("locked"));
    SeClearModes(locked, 0x92);
    // Here the children are listed after the modes are cleared, the reverse of the first half. The
    // count is kept to show that the editor's copy is not added to the material.
    const size_t children = LfEntityChildren(locked).size();
    ASSERT_EQ(widget->SetEntity(locked, 1), 0u);
    EXPECT_EQ(editor->Shader(), nullptr);
    _LtEntity *copy = editor->CopiedEntity();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, locked);
    EXPECT_FALSE(editor->Combo()->isEnabled());
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    editor->LFM_Apply(1);
    editor->Refresh();
    // Compared with null and not with the earlier pointer, because the refresh replaces the copy;
    // the old pointer must not be used from here on.
    EXPECT_NE(editor->CopiedEntity(), nullptr);
    EXPECT_EQ(LfEntityChildren(locked).size(), children);
}

TEST_F(ShaderEditorEntity, CloseRequestAsksWhileTheEditorIsWhole)
{
    struct Case
    {
        bool yes;
        bool kept;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.yes);
        // Each pass ends with Close, which leaves no editor, so the second pass has to open a new
        // one. The material is the same in both.
        if (!editor)
            Open();
        OpenColour();
        // The pointer is kept because the editor cannot be asked for its shader once it has
        // closed, while the material still holds it.
        _LtEntity *shader = editor->Shader();
        const double before = Scale();
        ChangeScale(before + 4);
        prompter.answer = c.yes;
        prompter.questions.clear();
        parent.changes.clear();
        editor->close();
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.questions[0], "The Colour has been changed.\nDo you want to apply the changes?");
        EXPECT_EQ(prompter.captions[0], "Unsaved Changes");
        // After yes the scale stays at +4, after no it is back at its first value. In both cases
        // the modified bit must be clear, as nothing may stay pending.
        EXPECT_DOUBLE_EQ(F::Get(shader, F::kGraniteScale).value.d, c.kept ? before + 4 : before);
        EXPECT_FALSE(Modified(shader));
        // Editing ends bracketed for the parent.
        const std::vector<unsigned> brackets = parent.Brackets();
        // The last two brackets are checked as a pair, 0x20000000 to open and 0x40000000 to close;
        // earlier ones may stand before them.
        ASSERT_GE(brackets.size(), 2u);
        EXPECT_EQ(brackets[brackets.size() - 2], 0x20000000u);
        EXPECT_EQ(brackets.back(), 0x40000000u);
        // The teardown after it asks nothing more.
        Close();
        EXPECT_EQ(prompter.questions.size(), 1u);
        // Puts the scale back on the shared material, since the pass answered with yes leaves it
        // at +4.
        F::SetReal(shader, F::kGraniteScale, before);
    }
}

TEST_F(ShaderEditorEntity, ATeardownWithoutACloseRequestAppliesWithoutAsking)
{
    OpenColour();
    _LtEntity *shader = editor->Shader();
    const double before = Scale();
    ChangeScale(before + 4);
    parent.changes.clear();
    Close();
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_DOUBLE_EQ(F::Get(shader, F::kGraniteScale).value.d, before + 4);
    EXPECT_FALSE(Modified(shader));
    // The whole list is searched because the commit need not be the last thing reported while the
    // editor goes.
    bool committed = false;
    for (const SeParent::Change &c : parent.changes)
        committed |= c.entity == material && (c.flags & 0x20);
    EXPECT_TRUE(committed);
}

TEST_F(ShaderEditorEntity, ADeletedEntityLeavesTheEditorEmpty)
{
    OpenColour();
    _LtEntity *other = Keep(GraniteMaterial("other"));
    EXPECT_EQ(editor->LFM_DeleteEntity(other, "other"), 0u);
    EXPECT_EQ(editor->GetEntity(), material);
    // Just the message is sent and the material itself still exists. The answer is 0 for the other
    // entity as well, so GetEntity is what tells whether the editor reacted.
    EXPECT_EQ(editor->LFM_DeleteEntity(material, "granite"), 0u);
    EXPECT_EQ(editor->GetEntity(), nullptr);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), nullptr);
    EXPECT_FALSE(editor->Combo()->isEnabled());
}
} // namespace

namespace
{
TEST_F(ShaderEditorEntity, FollowsChangesMadeElsewhere)
{
    OpenColour();
    // An argument changed by another control shows as pending.
    const double before = Scale();
    // Written straight into the kit without the argument editor's report, so LFM_EntityChanged is
    // the one thing that can tell the editor about it.
    F::SetReal(editor->Shader(), F::kGraniteScale, before + 1);
    editor->LFM_EntityChanged(editor->Shader(), 0x20);
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyPending);
    // A change without the argument flag is not the editor's business.
    editor->LFM_Apply(1);
    // The Apply before this made the buttons idle, so if the editor did react to flag 0x1, the
    // pending bitmap would give it away.
    F::SetReal(editor->Shader(), F::kGraniteScale, before + 2);
    editor->LFM_EntityChanged(editor->Shader(), 0x1);
    EXPECT_EQ(editor->ApplyBitmap(), LcShaderEditor::kApplyIdle);
    editor->LFM_Cancel(1);

    // An exchange of the current material puts the new one in its place,
    // the pending edits of the old one applied first.
    _LtEntity *other = Keep(GraniteMaterial("other"));
    ChangeScale(before + 3);
    // Kept before the exchange, because afterwards the editor returns the shader of the new
    // material and the old one could not be checked.
    _LtEntity *oldShader = editor->Shader();
    EXPECT_EQ(editor->LFM_ExchangeEntity(material, other, 0x800), 0u);
    EXPECT_EQ(editor->GetEntity(), other);
    EXPECT_NE(editor->Shader(), oldShader);
    EXPECT_FALSE(Modified(oldShader));
    EXPECT_DOUBLE_EQ(F::Get(oldShader, F::kGraniteScale).value.d, before + 3);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), editor->Shader());
    // An exchange that concerns something else leaves it.
    EXPECT_EQ(editor->LFM_ExchangeEntity(material, other, 0x800), 0u);
    // The same call a second time names a material that is no longer shown, so the editor keeps
    // the one it has.
    EXPECT_EQ(editor->GetEntity(), other);

    // The current material taken out of its parent clears the editor.
    EXPECT_EQ(editor->LFM_RemoveEntity(nullptr, other), 0u);
    EXPECT_EQ(editor->GetEntity(), nullptr);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), nullptr);
}
} // namespace

namespace
{
TEST_F(ShaderEditorEntity, OnlyAMaterialThatWantsATextureSpaceGetsADefaultOne)
{
    _LtEntity *floor = Keep(SeMaterial("floor", "wrapped oak floor"));
    // Bit 0x10000 of this word says that a material wants a texture space. The oak floor has it
    // and the granite does not, which the table below relies on.
    ASSERT_TRUE(SeWord(floor, 0x308003) & 0x10000);
    ASSERT_FALSE(SeWord(material, 0x308003) & 0x10000);
    widget->SetShaderEditorType(kTextureSpace);
    struct Case
    {
        _LtEntity *entity;
        int autoGenerate;
        bool made;
    };
    // A default is made just when the material wants one and the option is on; the first two rows
    // each lack one of these conditions.
    for (const Case c : {Case{material, 1, false}, Case{floor, 0, false}, Case{floor, 1, true}}) {
        SCOPED_TRACE(testing::Message() << LiEntityGetType(c.entity, nullptr) << c.autoGenerate);
        // The floor comes twice in a row. Without this reset its second SetEntity would answer
        // 0x20000000, nothing to do, and the option would go untested.
        widget->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
        widget->EnableAutoGenerateTextureSpace(c.autoGenerate);
        ASSERT_EQ(widget->SetEntity(c.entity, 1), 0u);
        EXPECT_EQ(editor->Shader() != nullptr, c.made);
        // A default texture space is the editor's until an edit links it.
        EXPECT_EQ(SeTextureSpaces(c.entity), 0);
        if (c.made) {
            EXPECT_EQ(LiEntityGetType(editor->Shader(), nullptr), 13u);
            EXPECT_TRUE(editor->OwnsTextureSpace());
        }
    }
}

TEST_F(ShaderEditorEntity, ChangesReachTheParentMarkedWhenNoButtonsAreShown)
{
    struct Case
    {
        int applyCancel;
        unsigned marked;
    };
    // With the buttons shown bit 0x1 of the change is clear, and without them it is set. A parent
    // can tell a pending change from a final one by it.
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.applyCancel);
        widget->EnableApplyCancel(c.applyCancel);
        widget->SetShaderEditorType(kColour);
        widget->SetEntity(material, 1);
        parent.changes.clear();
        ChangeScale(Scale() + 1);
        bool heard = false;
        for (const SeParent::Change &change : parent.changes)
            if (change.entity == editor->Shader() && (change.flags & 0x20)) {
                // Without this flag the test would pass if no matching change came, since the
                // check of the mark would not run.
                heard = true;
                EXPECT_EQ(change.flags & 1, c.marked);
            }
        EXPECT_TRUE(heard);
        editor->LFM_Cancel(1);
        // Drops the material, so that the next pass hands it to the editor anew under the other
        // option and is not met as a repeat.
        widget->SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    }
}
} // namespace

namespace
{
TEST_F(ShaderEditorEntity, ABackgroundAddedElsewhereIsShown)
{
    _LtEntity *scene = Keep(LiEntityCreateScene("scene"));
    widget->SetShaderEditorType(kBackground);
    ASSERT_EQ(widget->SetEntity(scene, 1), 0u);
    ASSERT_EQ(editor->Shader(), nullptr);
    LtShader plain = LiShaderCreateByIndex(kBackground, 88);
    ASSERT_NE(plain, nullptr);
    _LtEntity *background = LiEntityCreateBackground(nullptr, plain);
    ASSERT_NE(background, nullptr);
    // Linking the background does not update the editor by itself: its shader is still null until
    // LFM_AddEntity names the scene as the parent.
    ASSERT_EQ(LiEntitySetEntity(scene, background, nullptr, 0x30000), 0u);
    // Another parent's child is not the editor's business.
    _LtEntity *other = Keep(LiEntityCreateScene("other"));
    EXPECT_EQ(editor->LFM_AddEntity(other, background), 0u);
    EXPECT_EQ(editor->Shader(), nullptr);
    EXPECT_EQ(editor->LFM_AddEntity(scene, background), 0u);
    EXPECT_EQ(editor->Shader(), background);
    EXPECT_EQ(ArgWindow<LcShaderArgEditor>()->Shader(), background);
    EXPECT_EQ(editor->ShaderList()[static_cast<size_t>(editor->Selection())], 88u);
}
} // namespace

namespace
{
TEST_F(ShaderEditorEntity, ASessionEntryReplacedUnderTheEditorsEntityClearsIt)
{
    // The current studio (0xC08806) changes while the editor shows a
    // material found under the old one by its name.
    _LtEntity *studio = Keep(LiEntityCreateDirectory("studio", nullptr));
    _LtEntity *next = Keep(LiEntityCreateDirectory("next", nullptr));
    // The material must lie under the studio, because the editor looks its name up in the
    // directory that is being replaced.
    ASSERT_EQ(LiEntitySetEntity(studio, material, nullptr, 0x20000), 0u);
    OpenColour();
    const double before = Scale();
    ChangeScale(before + 2);
    _LtEntity *shader = editor->Shader();
    // Under another directory the name is not found: nothing happens.
    EXPECT_EQ(editor->LFM_ExchangeEntity(next, studio, 0xC08806), 0u);
    // The first argument is the entry that goes. Here that was the directory without the material,
    // so the entity stays; the next call names the studio and clears it.
    EXPECT_EQ(editor->GetEntity(), material);
    EXPECT_EQ(editor->LFM_ExchangeEntity(studio, next, 0xC08806), 0u);
    EXPECT_EQ(editor->GetEntity(), nullptr);
    // The pending edit was applied first.
    EXPECT_FALSE(Modified(shader));
    EXPECT_DOUBLE_EQ(F::Get(shader, F::kGraniteScale).value.d, before + 2);
}
} // namespace
