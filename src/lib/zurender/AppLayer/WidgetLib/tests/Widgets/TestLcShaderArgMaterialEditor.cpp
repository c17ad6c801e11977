// The material argument editor over kit materials: the slots it shows in
// their order, the basic selection and its captions, how the level turns
// basic mode on, the default texture space of a material that wants one
// and its linking on the first change, and entities it does not take.
#include "lishader.h"

#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrMaterialScale.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcShaderArgMaterialEditor.h"
#include "Widgets/LcWidgetShaderArgEditorBasic.h"

#include <algorithm>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kSpecularFactor = 44, kSpecularColour = 46, kStScale = 1211;

// A material of a colour shader by name over a plastic reflectance.
_LtEntity *Material(const char *name, const char *colour)
{
    // Both shaders are set on the material before their handles are released, and the material
    // handle goes last, once the entity exists. The caller owns the entity and must destroy it.
    LtMaterial m = LiMaterialCreate();
    LtShader c = LiShaderCreate(0x50001, colour);
    LtShader r = LiShaderCreate(0x50002, "plastic");
    LiMaterialSetShader(m, c);
    LiMaterialSetShader(m, r);
    LiShaderDestroy(c);
    LiShaderDestroy(r);
    _LtEntity *e = LiEntityCreateMaterial(name, m);
    LiMaterialDestroy(m);
    return e;
}

int TextureSpaces(_LtEntity *material)
{
    const std::vector<_LtEntity *> children = LfEntityChildren(material);
    // Type 13 is the texture space, so this counts those linked to the material. One that the
    // editor merely holds is not a child and is not counted.
    return static_cast<int>(std::count_if(children.begin(), children.end(),
                                          [](_LtEntity *c) { return LiEntityGetType(c, nullptr) == 13; }));
}

// Opens one editor with no entity set and prepares two materials: one that needs no texture space
// and one that wants it. Each test chooses which to show.
class MaterialEditor : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        parent.resize(400, 800);
        parent.show();
        plain = Material("plastic", "plain");
        wrapped = Material("floor", "wrapped oak floor");
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(wrapped, nullptr);
        ASSERT_EQ(widget.Create(&parent, "", 0), 0u);
        editor = dynamic_cast<LcShaderArgMaterialEditor *>(widget.GetWindow());
        // A fatal check in SetUp keeps the test body from running, so the tests use the editor
        // without checking it again.
        ASSERT_NE(editor, nullptr);
        editor->resize(400, 800);
    }
    void TearDown() override
    {
        // The window goes before the materials, so the editor never outlives an entity it may
        // still be showing.
        delete widget.GetWindow();
        LiEntityDestroy(plain);
        LiEntityDestroy(wrapped);
        WidgetLibTest::TearDown();
    }
    bool Shows(unsigned argument) const
    {
        // Looks at the rows as they are now, so the answer can change after a new entity, level or
        // rebuild.
        return std::find(editor->Shown().begin(), editor->Shown().end(), argument) != editor->Shown().end();
    }

    ReportingParent parent;
    _LtEntity *plain = nullptr;
    _LtEntity *wrapped = nullptr;
    LcWidgetShaderArgEditorBasic widget;
    // Points to the window made by widget, and is not deleted separately.
    LcShaderArgMaterialEditor *editor = nullptr;
};
} // namespace

TEST_F(MaterialEditor, ShowsTheSlotsInTheirOrderAndTakesOnlyMaterials)
{
    editor->LFM_SetEntity(plain, 1);
    ASSERT_EQ(editor->Material(), plain);
    ASSERT_NE(editor->Slot(0), nullptr) << "colour";
    ASSERT_NE(editor->Slot(1), nullptr) << "reflectance";
    const std::vector<uint16_t> &shown = editor->Shown();
    ASSERT_FALSE(shown.empty());
    // The plain colour's colour first, the plastic's arguments last.
    EXPECT_EQ(shown.front(), 21u);
    EXPECT_TRUE(Shows(kSpecularFactor));
    EXPECT_TRUE(Shows(kSpecularColour));
    EXPECT_EQ(editor->GeneratedTextureSpace(), nullptr) << "a plain colour wants no texture space";
    // A shader entity is no material: nothing changes.
    _LtEntity *granite = F::Make(F::kGranite);
    // Taken while the plain material is shown, to prove that the refused entity neither clears nor
    // adds rows.
    const size_t before = editor->ControlCount();
    // The refusal is not reported as an error: the call returns 0 and the material simply stays.
    EXPECT_EQ(editor->LFM_SetEntity(granite, 1), 0u);
    EXPECT_EQ(editor->Material(), plain);
    EXPECT_EQ(editor->ControlCount(), before);
    // It can go at once, because the editor did not take it and still shows the plain material.
    LiEntityDestroy(granite);
    // No entity: no rows.
    editor->LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    EXPECT_EQ(editor->ControlCount(), 0u);
}

TEST_F(MaterialEditor, BasicModeShowsTheFirstSpecularArgumentWithItsCaption)
{
    editor->LFM_SetEntity(plain, 1);
    // The bit is given in the second argument, which turns it on; the rebuild that follows applies
    // it to the rows.
    editor->LFM_ModifyStyle(0, LcShaderArgMaterialEditor::kBasicBit);
    ASSERT_EQ(editor->IsBasic(), 1);
    editor->Rebuild();
    EXPECT_TRUE(Shows(kSpecularFactor));
    EXPECT_FALSE(Shows(kSpecularColour)) << "only the first specular argument";
    // The plain colour's colour stays (one of the first two colours).
    EXPECT_TRUE(Shows(21));
    // The specular factor's control is captioned "Specular".
    bool captioned = false;
    // The factor may be shown by a slider or a thumb, so both lists are searched and one match is
    // enough.
    for (LcShdrSliderEdit *s : editor->Sliders())
        captioned |= s->GetArgument() == kSpecularFactor && s->GetLabel()->GetCaption() == "Specular";
    for (LcShdrThumbEdit *t : editor->Thumbs())
        captioned |= t->GetArgument() == kSpecularFactor && t->GetLabel()->GetCaption() == "Specular";
    EXPECT_TRUE(captioned);
}

TEST_F(MaterialEditor, TheLevelControlTurnsBasicModeOnTheRawLevelLeavesIt)
{
    editor->LFM_SetEntity(plain, 1);
    ASSERT_EQ(editor->IsBasic(), 0);
    // Changes the level to 2 and nothing else, so basic mode must still be off.
    editor->LFM_ModifyControl(LcShaderArgEditor::kRawLevelControl, reinterpret_cast<void *>(uintptr_t{2}), 0);
    EXPECT_EQ(editor->IsBasic(), 0);
    EXPECT_EQ(editor->Level(), 2u);
    editor->LFM_ModifyControl(LcShaderArgEditor::kLevelControl, reinterpret_cast<void *>(uintptr_t{3}), 0);
    EXPECT_EQ(editor->IsBasic(), 1);
    EXPECT_EQ(editor->Level(), 3u);
    // The specular colour is gone even at level 3, so it is basic mode that hides it and not the
    // level.
    EXPECT_FALSE(Shows(kSpecularColour));
}

TEST_F(MaterialEditor, AMaterialWantingATextureSpaceGetsADefaultOneLinkedOnTheFirstChange)
{
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(wrapped, LcShaderArgMaterialEditor::kMaterialFlags, &flags) & 2, 0u);
    // Checks that the material really asks for a texture space and, next, that it has none;
    // otherwise the generated one would prove nothing.
    ASSERT_TRUE(flags.value.n32 & LcShaderArgMaterialEditor::kWantsTextureSpace);
    ASSERT_EQ(TextureSpaces(wrapped), 0);
    editor->LFM_SetEntity(wrapped, 1);
    _LtEntity *generated = editor->GeneratedTextureSpace();
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(editor->GeneratedInUse(), 1);
    // Slot 4 holds the texture space. The generated one fills it for display, although the
    // material has no such child yet.
    EXPECT_EQ(editor->Slot(4), generated);
    EXPECT_TRUE(Shows(kStScale)) << "the st layout's arguments are shown";
    EXPECT_NE(editor->Scale(), nullptr) << "the floor has a scale";
    // A control's change that leaves the layout at its defaults links
    // nothing.
    editor->LFM_GenUserMsg(LcShaderArgEditor::kArgumentChanged, nullptr, nullptr, nullptr);
    EXPECT_EQ(TextureSpaces(wrapped), 0);
    // Another material: the held texture space starts from its defaults.
    ASSERT_EQ(F::SetReal(generated, kStScale, 3.5) & 2, 0u);
    editor->LFM_SetEntity(plain, 1);
    editor->LFM_SetEntity(wrapped, 1);
    ASSERT_NE(editor->GeneratedTextureSpace(), nullptr);
    EXPECT_NE(F::Get(editor->GeneratedTextureSpace(), kStScale).value.d, 3.5);
    // A change: the texture space joins the material and is no longer the
    // editor's.
    generated = editor->GeneratedTextureSpace();
    ASSERT_EQ(F::SetReal(generated, kStScale, 2.0) & 2, 0u);
    // The scale is now 2.0 and no longer the default, so the same message that linked nothing
    // before makes the texture space a child of the material.
    editor->LFM_GenUserMsg(LcShaderArgEditor::kArgumentChanged, nullptr, nullptr, nullptr);
    EXPECT_EQ(TextureSpaces(wrapped), 1);
    EXPECT_EQ(editor->GeneratedTextureSpace(), nullptr);
    EXPECT_EQ(editor->GeneratedInUse(), 0);
    editor->Rebuild();
    EXPECT_EQ(editor->GeneratedTextureSpace(), nullptr) << "the material has its own now";
    // Slot 4 now shows the material's own texture space, and 2.0 shows that the edited value
    // survived the linking.
    EXPECT_EQ(F::Get(editor->Slot(4), kStScale).value.d, 2.0);
}

TEST_F(MaterialEditor, TheEditorRefusesDropsAndRefreshesOnlyOnTheMaterialsChange)
{
    // A return of 2 is the refusal, given here before any material is set.
    EXPECT_EQ(editor->ODTAddLcObjects(nullptr, plain, 0), 2u);
    editor->LFM_SetEntity(plain, 1);
    ASSERT_FALSE(editor->Colours().empty());
    LcShdrColEdit *colour = editor->Colours().front();
    // The components start at zero, so the first value set is black, a known start before the
    // first component is raised to 1.
    LtData red{};
    red.type = 7;
    ASSERT_EQ(LfShaderArgSet(editor->Slot(0), 21, red) & 2, 0u);
    editor->LFM_EntityChanged(plain, 0x20);
    ASSERT_EQ(colour->GetColour(), 0u);
    red.value.v[0] = 1;
    ASSERT_EQ(LfShaderArgSet(editor->Slot(0), 21, red) & 2, 0u);
    // The kit already holds the new colour, but the notice names the shader in the slot, so the
    // swatch must keep showing 0.
    editor->LFM_EntityChanged(editor->Slot(0), 0x20);
    EXPECT_EQ(colour->GetColour() & 0xFF, 0u) << "a slot's own change is not the material's";
    // The same flags with the material as the entity bring the new value in, so it is the entity
    // that decides.
    editor->LFM_EntityChanged(plain, 0x20);
    EXPECT_EQ(colour->GetColour() & 0xFF, 0xFFu);
}
