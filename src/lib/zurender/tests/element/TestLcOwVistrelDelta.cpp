// The Vistrel element's edits in a real review kernel: each of the eight
// deltas, undone and redone through the kernel's undo records; edits that
// cannot be made; the delta record read back, and damaged records; and an
// edit that marks the review modified.
#include "VistrelElementTestKit.h"

#include "element/LcOwVistrelDelta.h"
#include "lishader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace vistreltest;

namespace
{

// The red part of each material's colour, in list order ("?" without one).
std::string Reds(const LcOwVistrelElement &e)
{
    std::string text;
    for (int i = 0; i < e.GetNumMaterials(); ++i) {
        LcOwMaterial *material = e.GetMaterial(i);
        _LtMaterial *kit = material->IsEntityRep() ? material->GetMaterial() : nullptr;
        double colour[3] = {0, 0, 0};
        char red[32] = "?";
        if (kit && LcOwVistrelElement::GetColour(LiMaterialGetShader(kit, kRlColourClass), &colour))
            std::snprintf(red, sizeof red, "%g", colour[0]);
        text += std::string(i ? " " : "") + red;
    }
    return text;
}

// Brick (red 1) on a, scene material Slate (red 0.2) on every instance of
// b, Oak (red 0.6) on nothing; no background, no texture space; nothing to
// undo.
void Prepare(World *world)
{
    for (auto [name, red] : {std::pair{"Brick", 1.0}, {"Slate", 0.2}, {"Oak", 0.6}}) {
        _LtEntity *entity = MaterialEntity(name, red, 0, 0);
        LcOwVistrelElement::DeltaAddMaterial(&world->kernel, entity);
        LiEntityDestroy(entity);
    }
    world->Edit([&](LcOwVistrelElement *e) {
        LcOwMaterial *slate = e->FindMaterialHandle("Slate");
        slate->SetType(LcOwSerialize::eENTITY_SCENE);
        e->AddMaterialMapping(static_cast<const LcOaNode *>(world->model.m_b), slate);
        e->AddMaterialMapping(world->model.Link(world->model.m_a), e->FindMaterialHandle("Brick"));
    });
    world->kernel.ClearUndo();
}

// The element's bytes in a form whose kit entities are written the same
// way every time (today's form uses fresh keys for each save), without the
// materials' thumbnails, which undo records leave out and make again.
std::string StableBytes(const World &world)
{
    if (!world.Element())
        return "no element";
    LcOwVistrelElement copy;
    copy.CopyFrom(world.Element());
    for (int i = 0; i < copy.GetNumMaterials(); ++i) {
        LtData none{};
        none.type = LtTypeGenericPtr;
        if (_LtEntity *entity = copy.GetMaterial(i)->GetEntity())
            LiEntitySetVariable(entity, LcOwVistrelDelta::kThumbnailVariable, &none);
    }
    return world.Bytes(copy, 53, kCopy);
}

std::string State(const World &world)
{
    return world.Element() ? world.Show(*world.Element()) + " [" + Reds(*world.Element()) + "]"
                           : std::string("no element");
}

} // namespace

TEST(LcOwVistrelDeltaTest, EachEditIsUndoneAndRedoneThroughTheKernelsUndoRecords)
{
    struct Case
    {
        const char *edit, *after;
    } cases[] = {
        {"add material", "Brick/0 Slate/1 Oak/0 Pine/0 | a>Brick b*>Slate | none/0 | [1 0.2 0.6 0.3]"},
        {"edit material", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | none/0 | [0.9 0.2 0.6]"},
        {"rename material", "Brick/0 Stone/0 Oak/0 | a>Brick b*>Stone | none/0 | [1 0.2 0.6]"},
        {"remove material", "Brick/0 Slate/1 | a>Brick b*>Slate | none/0 | [1 0.2]"},
        // A scene material assigned by the review becomes the review's.
        {"add assignment", "Brick/0 Slate/0 Oak/0 | a>Brick b*>Slate c>Slate | none/0 | [1 0.2 0.6]"},
        // A scene material's assignment leaves one to nothing.
        {"remove assignment", "Brick/0 Slate/1 Oak/0 | a>Brick b*>- | none/0 | [1 0.2 0.6]"},
        // The first background: its undo is a change to none.
        {"change background", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | (0 0 1)/0 | [1 0.2 0.6]"},
        {"texture space", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | none/0 | g:3/0 [1 0.2 0.6]"},
    };
    const std::string answer = RunWithElement([&] {
        std::string text;
        for (const Case &c : cases) {
            World world;
            Prepare(&world);
            LcOpState *state = &world.kernel;
            const std::string before = State(world), bytes = StableBytes(world);
            const std::string edit = c.edit;
            int done = 0;
            if (edit == "add material") {
                _LtEntity *pine = MaterialEntity("Pine", 0.3, 0, 0);
                done = LcOwVistrelElement::DeltaAddMaterial(state, pine);
                LiEntityDestroy(pine);
            } else if (edit == "edit material") {
                _LtEntity *darker = MaterialEntity("Brick", 0.9, 0, 0);
                done = LcOwVistrelElement::DeltaEditMaterial(state, "Brick", darker);
                LiEntityDestroy(darker);
            } else if (edit == "rename material") {
                done = LcOwVistrelElement::DeltaRenameMaterial(state, "Slate", "Stone");
            } else if (edit == "remove material") {
                done = LcOwVistrelElement::DeltaRemoveMaterial(
                    state, world.Element()->FindMaterialHandle("Oak")->GetEntity());
            } else if (edit == "add assignment") {
                done = LcOwVistrelElement::DeltaAddMapping(state, "Slate", world.model.Link(world.model.m_c));
            } else if (edit == "remove assignment") {
                done = LcOwVistrelElement::DeltaRemoveMapping(state, "Slate",
                                                              static_cast<const LcOaNode *>(world.model.m_b));
            } else if (edit == "change background") {
                _LtEntity *blue = BackgroundEntity(0, 0, 1);
                done = LcOwVistrelElement::DeltaChangeBackground(state, blue);
                LiEntityDestroy(blue);
            } else {
                done = LcOwVistrelElement::DeltaAddTextureSpaceMapping(state, world.Geometry(), 3, nullptr);
            }
            const std::string after = State(world);
            // A second edit: the kernel's undo record of it carries the
            // first edit's inverse, which undo and redo then read back.
            const int followed = LcOwVistrelElement::DeltaRenameMaterial(state, "Brick", "Clay");
            const std::string last = State(world);
            const int undone = world.kernel.Undo() + world.kernel.Undo();
            const std::string back = State(world), backBytes = StableBytes(world);
            int redone = world.kernel.Redo();
            const std::string again = State(world);
            redone += world.kernel.Redo();
            text += edit + ": " + std::to_string(done) + std::to_string(followed) + std::to_string(undone) +
                    std::to_string(redone) + " " + after + (back == before ? "" : " undo gave " + back) +
                    (backBytes == bytes ? "" : " undo bytes differ") +
                    (again == after ? "" : " redo gave " + again) +
                    (State(world) == last ? "" : " second redo gave " + State(world)) + "\n";
        }
        return text;
    });
    std::string expected;
    for (const Case &c : cases)
        expected += std::string(c.edit) + ": 1122 " + c.after + "\n";
    EXPECT_EQ(answer, expected);
}
