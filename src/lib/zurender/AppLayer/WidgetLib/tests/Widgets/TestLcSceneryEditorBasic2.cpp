// The scenery chooser: the stock sceneries added once however often they
// are asked for, choosing a scenery copies only its kind into the current
// scenery and asks for a preview, and choosing the kind it has already
// does nothing.
#include "SceneryDialogTestKit.h"

#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSceneryEditorBasic2.h"
#include "Widgets/LcWidgetSceneryEditorBasic2.h"

namespace
{
class SceneryChooser : public SceneryDialogTest
{
protected:
    void SetUp() override
    {
        SceneryDialogTest::SetUp();
        LtData d{};
        ASSERT_EQ(LiEntityGetVariable(nullptr, LcSceneryEditorBasic2::kSceneryDirectory, &d), 0u);
        directory = static_cast<_LtEntity *>(d.value.ptr);
        ASSERT_NE(directory, nullptr);
        // The review's scenery, a box, made the session's current one.
        current = MakeScenery(2);
        const LtData pointer = RlDataPointer(current);
        ASSERT_EQ(LiEntitySetVariable(nullptr, LcSceneryEditorBasic2::kCurrentScenery, &pointer), 0u);
        widget = std::make_unique<LcWidgetSceneryEditorBasic2>();
        ASSERT_EQ(widget->Create(&parent, "Basic Scenery Editor", 0), 0u);
        chooser = dynamic_cast<LcSceneryEditorBasic2 *>(widget->GetWindow());
        ASSERT_NE(chooser, nullptr);
    }
    void TearDown() override
    {
        const LtData none = RlDataPointer(nullptr);
        LiEntitySetVariable(nullptr, LcSceneryEditorBasic2::kCurrentScenery, &none);
        delete chooser;
        widget.reset();
        SceneryDialogTest::TearDown();
    }
    int Named(const char *name)
    {
        int n = 0;
        for (_LtEntity *e : LfEntityChildren(directory))
            n += LfEntityName(e) == name ? 1 : 0;
        return n;
    }
    _LtEntity *Find(const char *name)
    {
        for (_LtEntity *e : LfEntityChildren(directory))
            if (LfEntityName(e) == name)
                return e;
        return nullptr;
    }
    SceneryDialogParent parent;
    std::unique_ptr<LcWidgetSceneryEditorBasic2> widget;
    LcSceneryEditorBasic2 *chooser = nullptr;
    _LtEntity *directory = nullptr;
    _LtEntity *current = nullptr;
};
} // namespace

TEST_F(SceneryChooser, TheStockSceneriesAreAddedOnceEach)
{
    EXPECT_EQ(Named("Cyclorama"), 0);
    EXPECT_EQ(widget->AddDefaultScenery(1), 0u);
    const size_t after = LfEntityChildren(directory).size();
    EXPECT_EQ(widget->AddDefaultScenery(1), 0u);
    EXPECT_EQ(LfEntityChildren(directory).size(), after);
    struct Case
    {
        const char *name;
        LtNat32 kind;
    } cases[] = {{"None", 1}, {"Box", 2}, {"Cyclorama", 3}, {"Spherical", 4}};
    for (const Case &c : cases) {
        EXPECT_EQ(Named(c.name), 1) << c.name;
        ASSERT_NE(Find(c.name), nullptr) << c.name;
        EXPECT_EQ(GetWord(Find(c.name), 0x908002), c.kind) << c.name;
    }
    EXPECT_TRUE(chooser->AddsStock());
    widget->AddDefaultScenery(0);
    EXPECT_FALSE(chooser->AddsStock());
}

TEST_F(SceneryChooser, ChoosingCopiesOnlyTheKindAndTheKindHeldAsksNothing)
{
    widget->AddDefaultScenery(1);
    SetVector(current, 0x90800C, {2, 3, 4});
    const LtNat32 before = GetWord(current, 0x908002);
    // The kind the current scenery has already: nothing, no preview.
    for (const char *name : {"None", "Box", "Cyclorama", "Spherical"})
        if (GetWord(Find(name), 0x908002) == before) {
            _LtEntityRef same{Find(name), nullptr};
            EXPECT_EQ(chooser->LFM_UpdateSelectEntity(&same, nullptr), 0u);
        }
    EXPECT_TRUE(parent.Of(0xC0004).empty());
    // Another kind: the current scenery takes it and keeps its size.
    const char *other = before == 3 ? "Spherical" : "Cyclorama";
    _LtEntityRef chosen{Find(other), nullptr};
    EXPECT_EQ(chooser->LFM_UpdateSetEntity(&chosen, nullptr), 0u);
    EXPECT_EQ(GetWord(current, 0x908002), GetWord(Find(other), 0x908002));
    EXPECT_EQ(GetVector(current, 0x90800C), (std::array<double, 3>{2, 3, 4}));
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
    // What is no scenery is not chosen.
    _LtEntityRef session_{session, nullptr};
    chooser->LFM_UpdateSetEntity(&session_, nullptr);
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
}
