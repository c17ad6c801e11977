// The texture-space editor of widget type 62: the session's texture-space
// list above a texture-space shader editor, made also without a session,
// and its place among the registered types.
#include "ShaderEditorFixture.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "DbgFw/LcWidgetInternal.h"
#include "Widgets/LfEditorPageParts.h"
#include "Widgets/LcTexSpEditor.h"
#include "Widgets/LcWidgetListCtrl.h"

namespace
{
class TexSpEditor : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        parent.resize(300, 400);
        parent.show();
    }
    void TearDown() override
    {
        // The window goes before the base class tears down. A test may already have deleted it, as
        // the first one does, so this relies on GetWindow() answering null by then, and deleting
        // null does nothing.
        delete widget.GetWindow();
        WidgetLibTest::TearDown();
    }
    SeParent parent;
    LcWidgetInternal widget{62};
};

TEST_F(TexSpEditor, TypeSixtyTwoMakesTheListAboveATextureSpaceShaderEditor)
{
    ASSERT_EQ(widget.Create(&parent, "texture spaces", 0x261), 0u);
    auto *editor = dynamic_cast<LcTexSpEditor *>(widget.GetWindow());
    ASSERT_NE(editor, nullptr);
    editor->resize(300, 400);
    widget.SetActive(1, 0);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("texture spaces"));
    // Masking first asks that every bit of kFrameworkStyle is set while leaving other style bits
    // free.
    EXPECT_EQ(editor->Style() & LcTexSpEditor::kFrameworkStyle, LcTexSpEditor::kFrameworkStyle);
    ASSERT_NE(editor->List(), nullptr);
    ASSERT_NE(editor->Editor(), nullptr);
    EXPECT_EQ(editor->List()->Title(), QStringLiteral("Current file Texture Spaces"));
    // The list keeps to the session's texture spaces.
    EXPECT_FALSE(editor->List()->GetStyle() & 0x40);
    LcShaderEditor *shaderEditor = LfShaderEditorWindow(editor->Editor());
    ASSERT_NE(shaderEditor, nullptr);
    EXPECT_EQ(shaderEditor->m_wantedClass, 0x50005u);
    QWidget *list = editor->List()->GetWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_LT(list->y(), shaderEditor->y());
    EXPECT_GT(shaderEditor->height(), 0);

    // A texture space given to the editor is shown in it.
    LtShader layout = LiShaderCreate(0x50005, "st layout");
    _LtEntity *space = LiEntityCreateTextureSpace("texture space", layout);
    ASSERT_EQ(editor->Editor()->SetEntity(space, 1), 0u);
    EXPECT_EQ(shaderEditor->GetEntity(), space);
    EXPECT_EQ(shaderEditor->Shader(), space);
    // The editor still shows the texture space at this point, so its window is deleted before the
    // entity is destroyed.
    delete widget.GetWindow();
    LiEntityDestroy(space);
}

TEST_F(TexSpEditor, WithoutASessionBothWidgetsAreStillMade)
{
    LtData directory{};
    // The answer counts as a session only when the failure bit 2 is clear and the pointer is set.
    // It is read at run time, so the expectation on Directory() holds whether or not a session is
    // current when the test starts.
    const bool session = !(LiEntityGetVariable(nullptr, 0xC0840D, &directory) & 2) && directory.value.ptr;
    ASSERT_EQ(widget.Create(&parent, "", 0x261), 0u);
    auto *editor = dynamic_cast<LcTexSpEditor *>(widget.GetWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Directory() != nullptr, session);
    EXPECT_TRUE(editor->List()->HasWindow());
    EXPECT_TRUE(editor->Editor()->HasWindow());
    // A missing widget is refused with an error code even though the parent is valid.
    EXPECT_EQ(LcTexSpEditor::CreateForWidget(nullptr, &parent, "", 0, 0, 1), 0x40000002);
}

TEST_F(TexSpEditor, TheTypeTableGivesItACreateRoutine)
{
    // The bar's Editors menu lists the types that have one.
    unsigned count = 0;
    // The call fills count, which bounds the loop below, so it has to come first.
    const LtWidgetLibType *types = LfWidgetLibTypes(&count);
    bool found = false;
    for (unsigned i = 0; i < count; ++i)
        if (types[i].type == 62) {
            found = true;
            EXPECT_NE(types[i].create, nullptr);
        }
    // Without this check, a table with no entry for type 62 would pass, because the loop would
    // then expect nothing.
    EXPECT_TRUE(found);
    // Asserted rather than expected, because the next two lines call through the pointer.
    ASSERT_NE(LfApp(), nullptr);
    EXPECT_NE(LfApp()->GetCreateObjectFunc(LcFw::kWidgetRegister, 62), nullptr);
    EXPECT_STREQ(LfApp()->GetObjectClassName(LcFw::kWidgetRegister, 62), "Texture Space Editor");
}
} // namespace
