// The scenery attributes dialog: a scenery disables both halves and shows
// its own children, a part without material shows the default's name, a
// texture space dropped on the material button is refused, and a host's
// hook answering with status 0 replaces the session chooser.
// The kit's shader header names a member "slots": before Qt's headers.
#include "lishader.h"

#include "SceneryDialogTestKit.h"

#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSEADropZone.h"
#include "Widgets/LcSceneryEditorAttributes.h"
#include "Widgets/LcWidgetSceneryEditorAttributes.h"
#include "liitface.h"

#include <QLabel>
#include <QPushButton>

namespace
{
using Dlg = LcSceneryEditorAttributes;

class HostedAttributes : public LcWidgetSceneryEditorAttributes
{
public:
    _LtEntity *OnPickTextureSpace(unsigned *status) override
    {
        ++asked;
        *status = 0;
        return answer;
    }
    _LtEntity *answer = nullptr;
    int asked = 0;
};

class SceneryAttributes : public SceneryDialogTest
{
protected:
    void SetUp() override
    {
        SceneryDialogTest::SetUp();
        widget = std::make_unique<HostedAttributes>();
        ASSERT_EQ(widget->Create(&parent, "Scenery Attributes", 0), 0u);
        dialog = dynamic_cast<Dlg *>(widget->GetWindow());
        ASSERT_NE(dialog, nullptr);
        library = LiEntityCreateDirectory("library", nullptr);
        made.push_back(library);
    }
    void TearDown() override
    {
        delete dialog;
        widget.reset();
        SceneryDialogTest::TearDown();
    }
    // Library entities, as the user picks and drags them.
    _LtEntity *Material(const char *name)
    {
        LtMaterial material = LiMaterialCreate();
        _LtEntity *m = LiEntityCreateMaterial(name, material);
        LiMaterialDestroy(material);
        EXPECT_EQ(LiEntitySetEntity(library, m, nullptr, 0x30000), 0u);
        return m;
    }
    _LtEntity *TextureSpace(const char *name)
    {
        LtShader shader = LiShaderCreate(0x50005, "auto axis");
        _LtEntity *t = LiEntityCreateTextureSpace(name, shader);
        LiShaderDestroy(shader);
        EXPECT_EQ(LiEntitySetEntity(library, t, nullptr, 0x30000), 0u);
        return t;
    }
    QString Name(unsigned id) { return static_cast<QLabel *>(LfControl(dialog, id))->text(); }
    bool Enabled(unsigned id) { return LfControl(dialog, id)->isEnabled(); }
    SceneryDialogParent parent;
    std::unique_ptr<HostedAttributes> widget;
    Dlg *dialog = nullptr;
    _LtEntity *library = nullptr;
};
} // namespace

TEST_F(SceneryAttributes, ASceneryDisablesBothHalvesAndAPartShowsItsOwnOrTheDefault)
{
    _LtEntity *s = MakeScenery(2);
    _LtEntity *part = LfEntityChildren(s).front();
    dialog->LFM_SetEntity(part, 1);
    ASSERT_EQ(dialog->Edited(), part);
    for (unsigned id : {Dlg::kMaterialButton, Dlg::kMaterialName, Dlg::kTextureSpaceButton})
        EXPECT_TRUE(Enabled(id)) << id;
    // Without a material of its own the part shows the default one.
    EXPECT_EQ(Name(Dlg::kMaterialName).toStdString(), LfEntityName(dialog->Default(Dlg::kMaterial)));
    EXPECT_EQ(Name(Dlg::kTextureSpaceName).toStdString(), LfEntityName(dialog->Default(Dlg::kTextureSpace)));
    // The scenery itself: nothing to edit.
    dialog->LFM_SetEntity(s, 1);
    EXPECT_EQ(dialog->Edited(), nullptr);
    for (unsigned id :
         {Dlg::kMaterialLabel, Dlg::kMaterialButton, Dlg::kTextureSpaceButton, Dlg::kTextureSpaceName})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Name(Dlg::kMaterialName), LfNotifyText(8657));
    // A primitive that is no scenery's part is not taken.
    dialog->LFM_SetEntity(part, 1);
    dialog->LFM_SetEntity(LiSessionGet(), 1);
    EXPECT_EQ(dialog->Edited(), part);
}

TEST_F(SceneryAttributes, DropsTakeOnlyTheirOwnKindAndTheHookReplacesTheChooser)
{
    _LtEntity *s = MakeScenery(2);
    _LtEntity *part = LfEntityChildren(s).back();
    dialog->LFM_SetEntity(part, 1);
    _LtEntity *space = TextureSpace("planar"), *stone = Material("stone");
    // A texture space on the material button: refused, nothing bound.
    EXPECT_EQ(dialog->Zone(Dlg::kMaterial)->DZHDropEntity(nullptr, space, 0), 2u);
    EXPECT_EQ(LfEntityGetChildOfType(part, 3), nullptr);
    EXPECT_EQ(LfEntityGetChildOfType(part, 13), nullptr);
    EXPECT_TRUE(parent.Of(0xC0004).empty());
    // A material is bound and shown.
    EXPECT_EQ(dialog->Zone(Dlg::kMaterial)->DZHDropEntity(nullptr, stone, 0), 0u);
    ASSERT_NE(LfEntityGetChildOfType(part, 3), nullptr);
    EXPECT_EQ(LfEntityName(LfEntityTarget(LfEntityGetChildOfType(part, 3))), "stone");
    EXPECT_EQ(Name(Dlg::kMaterialName).toStdString(), LfEntityName(LfEntityGetChildOfType(part, 3)));
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
    // The host answers the texture-space button itself.
    widget->answer = space;
    static_cast<QPushButton *>(LfControl(dialog, Dlg::kTextureSpaceButton))->click();
    EXPECT_EQ(widget->asked, 1);
    ASSERT_NE(LfEntityGetChildOfType(part, 13), nullptr);
    EXPECT_EQ(LfEntityName(LfEntityTarget(LfEntityGetChildOfType(part, 13))), "planar");
    EXPECT_EQ(parent.Of(0xC0004).size(), 2u);
}
