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
        // A material that is not held as an entity leaves kit null, so GetColour is not tried on
        // it and its place in the list shows "?".
        _LtMaterial *kit = material->IsEntityRep() ? material->GetMaterial() : nullptr;
        double colour[3] = {0, 0, 0};
        char red[32] = "?";
        if (kit && LcOwVistrelElement::GetColour(LiMaterialGetShader(kit, kRlColourClass), &colour))
            std::snprintf(red, sizeof red, "%g", colour[0]);
        // The separator goes by index and every material adds one item, so the n-th value here
        // belongs to the n-th material that State prints before the brackets.
        text += std::string(i ? " " : "") + red;
    }
    return text;
}

// Brick (red 1) on a, scene material Slate (red 0.25) on every instance
// of b, Oak (red 0.5) on nothing; no background, no texture space; nothing
// to undo. Colours are binary fractions: kit entity records hold single
// precision.
void Prepare(World *world)
{
    // The first pair is spelled out so that the braced list gets its element type; the other two
    // entries convert to it.
    for (auto [name, red] : {std::pair{"Brick", 1.0}, {"Slate", 0.25}, {"Oak", 0.5}}) {
        _LtEntity *entity = MaterialEntity(name, red, 0, 0);
        LcOwVistrelElement::DeltaAddMaterial(&world->kernel, entity);
        // The entity still belongs to this function after the edit and is destroyed here. What the
        // tests later print for the material therefore cannot rest on this pointer.
        LiEntityDestroy(entity);
    }
    // These changes go to the element directly instead of through deltas. The scene type shows as
    // "Slate/1" in the expected texts, while Brick and Oak, left as they were added, show "/0".
    world->Edit([&](LcOwVistrelElement *e) {
        LcOwMaterial *slate = e->FindMaterialHandle("Slate");
        slate->SetType(LcOwSerialize::eENTITY_SCENE);
        // Mapping the node covers every instance of b and prints as "b*>Slate". The next line maps
        // one path link and prints as "a>Brick", without the star.
        e->AddMaterialMapping(static_cast<const LcOaNode *>(world->model.m_b), slate);
        e->AddMaterialMapping(world->model.Link(world->model.m_a), e->FindMaterialHandle("Brick"));
    });
    // The three added materials went through the kernel, so their undo steps are dropped.
    // Otherwise a test counting undo steps, or expecting none, would meet the ones from this
    // setup.
    world->kernel.ClearUndo();
}

// Copies of the materials' kit entities, to compare with later ones.
class MaterialSnapshot
{
public:
    // Takes one copy per material, in list order, or nothing when the world has no element. The
    // copies stay valid when later edits change or remove the materials they came from.
    explicit MaterialSnapshot(const World &world)
    {
        if (const LcOwVistrelElement *e = world.Element())
            for (int i = 0; i < e->GetNumMaterials(); ++i)
                m_entities.push_back(LcOwUtil::CopyEntity(e->GetMaterial(i)->GetEntity(), nullptr));
    }
    ~MaterialSnapshot()
    {
        for (_LtEntity *entity : m_entities)
            if (entity)
                LiEntityDestroy(entity);
    }
    // The destructor destroys the entities, so a copied snapshot would destroy the same ones a
    // second time.
    MaterialSnapshot(const MaterialSnapshot &) = delete;
    MaterialSnapshot &operator=(const MaterialSnapshot &) = delete;

    // Whether the element's materials are as many and, one by one, have
    // the same shaders with the same arguments as the kit compares them.
    // (Their records are not compared byte for byte: today's form writes
    // kit entities under fresh keys.)
    bool Same(const World &world) const
    {
        const LcOwVistrelElement *e = world.Element();
        // The count is compared first because the loop below indexes m_entities by the element's
        // own material index. A world without an element is never the same, not even as an empty
        // snapshot.
        if (!e || e->GetNumMaterials() != (int)m_entities.size())
            return false;
        for (int i = 0; i < e->GetNumMaterials(); ++i)
            if (!m_entities[size_t(i)] ||
                LcOwUtil::CompareMaterial(LcOwMaterial::GetMaterial(m_entities[size_t(i)]),
                                          e->GetMaterial(i)->GetMaterial()) != 0)
                return false;
        return true;
    }

private:
    // Owned copies; index i is the material that stood at i when the snapshot was taken. An item
    // may be null.
    std::vector<_LtEntity *> m_entities;
};

std::string State(const World &world)
{
    // The whole visible state in one text, so that two moments can be compared as strings. After
    // Prepare it reads "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | none/0 | [1 0.25 0.5]". The
    // brackets hold the red parts, which the names and assignments alone would not show.
    return world.Element() ? world.Show(*world.Element()) + " [" + Reds(*world.Element()) + "]"
                           : std::string("no element");
}

} // namespace

// Every case starts from a freshly prepared world, makes its edit and then a rename, undoes both
// and redoes both. The state is taken after each stage except between the two undos, and every
// later state is held against the one it should equal.
TEST(LcOwVistrelDeltaTest, EachEditIsUndoneAndRedoneThroughTheKernelsUndoRecords)
{
    struct Case
    {
        // The edit text picks the branch below, and a text that matches no branch ends in the last
        // one, the texture space. A new case therefore needs a branch of its own before that else.
        const char *edit, *after;
    } cases[] = {
        {"add material", "Brick/0 Slate/1 Oak/0 Pine/0 | a>Brick b*>Slate | none/0 | [1 0.25 0.5 0.75]"},
        {"edit material", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | none/0 | [0.125 0.25 0.5]"},
        {"rename material", "Brick/0 Stone/0 Oak/0 | a>Brick b*>Stone | none/0 | [1 0.25 0.5]"},
        {"remove material", "Brick/0 Slate/1 | a>Brick b*>Slate | none/0 | [1 0.25]"},
        // A scene material assigned by the review becomes the review's.
        {"add assignment", "Brick/0 Slate/0 Oak/0 | a>Brick b*>Slate c>Slate | none/0 | [1 0.25 0.5]"},
        // A scene material's assignment leaves one to nothing.
        {"remove assignment", "Brick/0 Slate/1 Oak/0 | a>Brick b*>- | none/0 | [1 0.25 0.5]"},
        // The first background: its undo is a change to none.
        {"change background", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | (0 0 1)/0 | [1 0.25 0.5]"},
        {"texture space", "Brick/0 Slate/1 Oak/0 | a>Brick b*>Slate | none/0 | g:3/0 [1 0.25 0.5]"},
    };
    const std::string answer = RunWithElement([&] {
        std::string text;
        for (const Case &c : cases) {
            World world;
            Prepare(&world);
            LcOpState *state = &world.kernel;
            const std::string before = State(world);
            // Taken before the edit, since it is compared with the materials after both undos.
            const MaterialSnapshot materials(world);
            const std::string edit = c.edit;
            int done = 0;
            if (edit == "add material") {
                _LtEntity *pine = MaterialEntity("Pine", 0.75, 0, 0);
                done = LcOwVistrelElement::DeltaAddMaterial(state, pine);
                LiEntityDestroy(pine);
            } else if (edit == "edit material") {
                _LtEntity *darker = MaterialEntity("Brick", 0.125, 0, 0);
                // The material is found by name and its entity replaced, so Brick keeps its place
                // and a's assignment, and just its red part goes from 1 to 0.125.
                done = LcOwVistrelElement::DeltaEditMaterial(state, "Brick", darker);
                LiEntityDestroy(darker);
            } else if (edit == "rename material") {
                // Renaming a scene material also makes it the review's: Slate/1 becomes Stone/0,
                // and b's assignment follows the new name. Undo has to bring back the type as well
                // as the name, or the comparison with the earlier state fails.
                done = LcOwVistrelElement::DeltaRenameMaterial(state, "Slate", "Stone");
            } else if (edit == "remove material") {
                // Removal takes an entity, not a name, and here it is the one the element itself
                // holds. Oak is assigned to nothing, so the assignments in the expected text stay
                // as they were.
                done = LcOwVistrelElement::DeltaRemoveMaterial(
                    state, world.Element()->FindMaterialHandle("Oak")->GetEntity());
            } else if (edit == "add assignment") {
                // Slate goes on one path of c, so c prints without a star. Besides the new
                // assignment the expected text shows Slate/1 turned into Slate/0, and the undo
                // must reverse both.
                done = LcOwVistrelElement::DeltaAddMapping(state, "Slate", world.model.Link(world.model.m_c));
            } else if (edit == "remove assignment") {
                // The entry for b does not vanish: it stays in the table without a material and
                // prints as "b*>-".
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
            // The first undo takes back Clay, the second the case's own edit. With an answer of 1
            // from each the sum is 2.
            const int undone = world.kernel.Undo() + world.kernel.Undo();
            const std::string back = State(world);
            // State prints just names, types and red parts. This comparison also catches an undo
            // that brings back a material with other shader arguments.
            const bool sameMaterials = materials.Same(world);
            // The redos are split so that the state can be read between them: after the first it
            // must equal the state after the case's edit, after the second the state with Clay.
            int redone = world.kernel.Redo();
            const std::string again = State(world);
            redone += world.kernel.Redo();
            // Mismatches are spelled out only when they occur, so a good case gives just its name,
            // four digits and the state after the edit. For "remove material" that is "remove
            // material: 1122 Brick/0 Slate/1 | a>Brick b*>Slate | none/0 | [1 0.25]".
            text += edit + ": " + std::to_string(done) + std::to_string(followed) + std::to_string(undone) +
                    std::to_string(redone) + " " + after + (back == before ? "" : " undo gave " + back) +
                    (sameMaterials ? "" : " undo changed a material's shaders") +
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

TEST(LcOwVistrelDeltaTest, EditsThatCannotBeMadeAnswerNothingAndChangeNothing)
{
    const std::string answer = RunWithElement([] {
        std::string text;
        // This entity serves as an argument to refused edits and does not reach an element's
        // printed colours, so its red part need not be a binary fraction.
        _LtEntity *oak = MaterialEntity("Oak", 0.6, 0, 0);
        {
            // Without the element only the edits that may make it go through.
            World world;
            LcOpState *state = &world.kernel;
            const LcOaPathLink *a = world.model.Link(world.model.m_a);
            // The five answers print as "00000". The "no element" after them shows that a refused
            // edit does not leave an empty element behind.
            const int refused[] = {LcOwVistrelElement::DeltaRemoveMaterial(state, oak),
                                   LcOwVistrelElement::DeltaEditMaterial(state, "Oak", oak),
                                   LcOwVistrelElement::DeltaRenameMaterial(state, "Oak", "Elm"),
                                   LcOwVistrelElement::DeltaAddMapping(state, "Oak", a),
                                   LcOwVistrelElement::DeltaRemoveMapping(state, "Oak", a)};
            for (int done : refused)
                text += std::to_string(done);
            text += " " + State(world) + "; ";
            // A texture space needs no material, so this edit creates the element in the same
            // world that refused the five before it. The state then shows g:2/0 and an empty
            // material list.
            const int fitted =
                LcOwVistrelElement::DeltaAddTextureSpaceMapping(state, world.Geometry(), 2, nullptr);
            text += std::to_string(fitted) + " " + State(world) + "; ";
        }
        {
            World world;
            // Even a change to no background answers 1 and creates the element, which then shows
            // "none/0" and nothing else.
            const int changed = LcOwVistrelElement::DeltaChangeBackground(&world.kernel, nullptr);
            text += std::to_string(changed) + " " + State(world) + "; ";
        }
        {
            // A name no material has assigns nothing.
            World world;
            Prepare(&world);
            // The flags are cleared after the setup, so the 0 read from IsModified below speaks
            // for the refused assignment alone. Prepare has already emptied the undo list, so the
            // last 0 likewise means that no step was recorded.
            world.kernel.ClearModifiedFlags();
            const std::string before = State(world);
            const int done =
                LcOwVistrelElement::DeltaAddMapping(&world.kernel, "Nope", world.model.Link(world.model.m_c));
            text += std::to_string(done) + (State(world) == before ? " same " : " changed ") +
                    std::to_string(world.kernel.IsModified()) + " " +
                    std::to_string(world.kernel.GetNextUndo(nullptr));
        }
        // Destroyed after the blocks above have ended, since the first of them passes it to two of
        // its edits.
        LiEntityDestroy(oak);
        return text;
    });
    EXPECT_EQ(answer, "00000 no element; 1 | | none/0 | g:2/0 []; 1 | | none/0 | []; 0 same 0 0");
}

TEST(LcOwVistrelDeltaTest, AnEditMarksTheReviewModifiedAndTheElementSavesWithIt)
{
    const std::string answer = RunWithElement([] {
        std::string text;
        World world;
        Prepare(&world);
        world.kernel.ClearModifiedFlags();
        const int index = LcOwVistrelElement::GetClassIndex();
        // The review's flag and the element's flag are read as a pair, before and after the edit:
        // "00" and then "11".
        text +=
            std::to_string(world.kernel.IsModified()) + std::to_string(world.kernel.IsElementModified(index));
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "Oak", world.model.Link(world.model.m_c));
        text += std::to_string(world.kernel.IsModified()) +
                std::to_string(world.kernel.IsElementModified(index)) + " ";
        // Saved as a file set, the review is no longer modified.
        ScratchDir folder;
        // Expected to give "10": the save answers 1 and the modified flag is back to 0.
        const int saved = world.kernel.SaveFile(W(U16(folder / "review.tkf")), nullptr);
        text += std::to_string(saved) + std::to_string(world.kernel.IsModified()) + " ";
        // The element as the kernel's document writer and reader take it.
        LcOwVistrelElement read;
        // Slate and b's assignment to it are missing from what reads back: Slate is a scene
        // material, and the file-set form leaves out both. Oak, the review's own, comes back with
        // its new assignment to c.
        const int error = world.Read(&read, world.Bytes(*world.Element(), 72, kFileSet), kFileSet);
        text += std::to_string(error) + " " + world.Show(read);
        return text;
    });
    EXPECT_EQ(answer, "0011 10 0 Brick/0 Oak/0 | a>Brick c>Oak | none/0 |");
}

namespace
{

// "kind type name>new key entity mapping" of a delta read back.
std::string Describe(const LcOwVistrelDelta &d, const World &world)
{
    // A missing name prints as "-". The first good record below gives "1 1 Brick>- - Brick 0":
    // kind 1, type 1, name Brick without a new name, no key, an entity called Brick, mapping 0.
    std::string text = std::to_string(d.GetKind()) + " " + std::to_string(d.GetEntityType()) + " " +
                       (d.GetName() ? d.GetName() : "-") + ">" + (d.GetNewName() ? d.GetNewName() : "-") +
                       " ";
    // The key is the path when there is one, else the node. The world's geometry prints as "g",
    // and a node gets a star, so b reads "b*" where a's path reads "a".
    const void *key = d.GetPath() ? static_cast<const void *>(d.GetPath()) : d.GetNode();
    text += key == world.Geometry() ? "g" : key ? world.model.NameOf(key) + (d.GetNode() ? "*" : "") : "-";
    char *entity = d.GetEntity() ? LcOwMaterial::GetName(d.GetEntity()) : nullptr;
    text += std::string(" ") + (d.GetEntity() ? (entity ? entity : "entity") : "none") + " " +
            std::to_string(d.GetMapping());
    // GetName hands out a kit string that the caller has to destroy. This comes last because the
    // text above copies from it.
    if (entity)
        LiGStringDestroy(entity);
    return text;
}

} // namespace

TEST(LcOwVistrelDeltaTest, DeltaRecordsReadBackAndDamagedOnesFailWithTheParseError)
{
    const std::string answer = RunWithElement([] {
        std::string text;
        World world;
        using D = LcOwVistrelDelta;
        // Sets every field, used or not, so the read-back shows which of them a record of that
        // kind carries.
        auto make = [&](D::Kind kind, LcOwSerialize::EntityType type, const char *name, const char *newName,
                        const LcOaPathLink *path, const LcOaNode *node, _LtEntity *entity, int mapping) {
            auto *d = new D;
            d->SetKind(kind);
            d->SetEntityType(type);
            d->SetName(name);
            d->SetNewName(newName);
            d->SetKey(path, node);
            // Nothing in this test destroys the entity afterwards, unlike the entities passed to
            // the Delta calls: the delta takes it over.
            d->TakeEntity(entity);
            d->SetMapping(mapping);
            return d;
        };
        const LcOaPathLink *a = world.model.Link(world.model.m_a);
        const LcOaNode *b = world.model.m_b;
        std::unique_ptr<D> deltas[] = {
            std::unique_ptr<D>(make(D::eADD_MATERIAL, LcOwSerialize::eENTITY_SCENE, "Brick", nullptr, nullptr,
                                    nullptr, MaterialEntity("Brick", 1, 0, 0), 0)),
            std::unique_ptr<D>(make(D::eRENAME_MATERIAL, LcOwSerialize::eENTITY_SCENE, "Slate", "Stone",
                                    nullptr, nullptr, nullptr, 0)),
            std::unique_ptr<D>(
                make(D::eADD_MAPPING, LcOwSerialize::eENTITY_USER, "Brick", nullptr, a, nullptr, nullptr, 0)),
            std::unique_ptr<D>(make(D::eREMOVE_MAPPING, LcOwSerialize::eENTITY_STUB, "Slate", nullptr,
                                    nullptr, b, nullptr, 0)),
            std::unique_ptr<D>(make(D::eCHANGE_BACKGROUND, LcOwSerialize::eENTITY_USER, nullptr, nullptr,
                                    nullptr, nullptr, BackgroundEntity(0, 0, 1), 0)),
            // The inverse of a first background: no entity, the type kept.
            std::unique_ptr<D>(make(D::eCHANGE_BACKGROUND, LcOwSerialize::eENTITY_SCENE, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, 0)),
            std::unique_ptr<D>(make(D::eSET_TEXTURE_SPACE, LcOwSerialize::eENTITY_USER, nullptr, nullptr,
                                    nullptr, world.Geometry(), nullptr, 5)),
            std::unique_ptr<D>(
                make(D::eNONE, LcOwSerialize::eENTITY_USER, nullptr, nullptr, nullptr, nullptr, nullptr, 0)),
        };
        for (const auto &d : deltas) {
            const std::string bytes = world.model.Write(
                72, kDo, [&](LcOpElementWriteContext *context) { d->WriteContents(context); });
            // Every record is read into a new delta, so a value left from the record before cannot
            // hide a field that was not read. An error of -1 means that nothing was written, and 0
            // that the record was read.
            D read;
            const int error =
                bytes.empty() ? -1 : world.model.Read(bytes, kDo, [&](LcOpElementReadContext *context) {
                    read.ReadContents(context);
                });
            text += std::to_string(error) + " " + Describe(read, world) + "\n";
        }
        // Damaged records.
        using Out = LcUWriteStream;
        // These writers put the values on the stream themselves, since a delta's own WriteContents
        // is not meant to yield such records. Each starts with a real kind, so reading fails on
        // what follows it.
        const std::function<void(Out *, LcOpElementWriteContext *)> damaged[] = {
            // An entity type no record has.
            [](Out *out, LcOpElementWriteContext *) {
                out->WriteEnum(D::eCHANGE_BACKGROUND);
                out->WriteEnum(9);
            },
            [](Out *out, LcOpElementWriteContext *) {
                // The good background record without an entity, written above with the scene type,
                // reads back. Here kNoEntity also stands where such a type is due, and reading
                // fails.
                out->WriteEnum(D::eCHANGE_BACKGROUND);
                out->WriteEnum(D::kNoEntity);
                out->WriteEnum(D::kNoEntity);
            },
            // A mapping outside 0 to 5.
            [&](Out *out, LcOpElementWriteContext *context) {
                out->WriteEnum(D::eSET_TEXTURE_SPACE);
                // 6 is the first value past the range; the good record above uses 5, the last one
                // inside it. The node is the real geometry, so the mapping is what is wrong.
                out->WriteEnum(6);
                context->GetPathLinkMap()->WriteNode(out, world.Geometry());
                out->WriteBoolean(0);
            },
            // A texture space on a group.
            [&](Out *out, LcOpElementWriteContext *context) {
                out->WriteEnum(D::eSET_TEXTURE_SPACE);
                // The mapping is in range this time, so the error comes from the node, which is
                // the group b instead of the geometry.
                out->WriteEnum(3);
                context->GetPathLinkMap()->WriteNode(out, b);
                out->WriteBoolean(0);
            },
            // A path the document does not number.
            [](Out *out, LcOpElementWriteContext *) {
                out->WriteEnum(D::eADD_MAPPING);
                out->WriteString("Brick");
                out->WriteEnum(0);
                out->WriteBoolean(1);
                out->WriteNat32(0x7FFFFFF0);
            },
            // No path at all.
            [](Out *out, LcOpElementWriteContext *) {
                out->WriteEnum(D::eREMOVE_MAPPING);
                out->WriteString("Brick");
                out->WriteEnum(0);
                out->WriteBoolean(0);
                out->WriteNat32(LcOaPathLinkMap::kNullId);
            },
            // Bytes that are no kit entity.
            [](Out *out, LcOpElementWriteContext *) {
                out->WriteEnum(D::eEDIT_MATERIAL);
                for (int i = 0; i < 16; ++i)
                    out->WriteNat32(0xDEADBEEF);
            },
            // A record cut short.
            [](Out *out, LcOpElementWriteContext *) {
                out->WriteEnum(D::eRENAME_MATERIAL);
                // A rename carries two names, as in Slate>Stone above, and the second is missing
                // here. Running out of data gives 18, the last number expected, where the seven
                // damaged records before it give 16.
                out->WriteString("Brick");
            },
        };
        for (const auto &write : damaged) {
            const std::string bytes = world.model.Write(
                72, kDo, [&](LcOpElementWriteContext *context) { write(context->GetStream(), context); });
            D read;
            const int error = world.model.Read(
                bytes, kDo, [&](LcOpElementReadContext *context) { read.ReadContents(context); });
            text += std::to_string(error) + " ";
        }
        return text;
    });
    EXPECT_EQ(answer, "0 1 1 Brick>- - Brick 0\n"
                      "0 3 1 Slate>Stone - none 0\n"
                      "0 5 0 Brick>- a none 0\n"
                      "0 6 2 Slate>- b* none 0\n"
                      "0 7 0 ->- - Background 0\n"
                      "0 7 1 ->- - none 0\n"
                      "0 8 0 ->- g none 5\n"
                      "0 0 0 ->- - none 0\n"
                      "16 16 16 16 16 16 16 18 ");
}

// What the scripts' mapping collection asks of the materials element, over
// the element itself: the collection reaches it through this interface.
TEST(LcOwVistrelDeltaTest, TheMappingInterfaceListsAddsAndRemovesTheElementsAssignments)
{
    const std::string answer = RunWithElement([] {
        std::string text;
        World world;
        LcOpState *state = &world.kernel;
        // The reds are not printed in this test, so they need not be binary fractions. The
        // additions must come first, because they create the element that is fetched below.
        for (auto [name, red] : {std::pair{"Steel", 0.7}, {"Glass", 0.9}}) {
            _LtEntity *entity = MaterialEntity(name, red, 0, 0);
            LcOwVistrelElement::DeltaAddMaterial(state, entity);
            LiEntityDestroy(entity);
        }
        // The pointer is fetched once and list reads through it after every edit, so the test also
        // relies on edits changing this element in place.
        auto *element = const_cast<LcOwVistrelElement *>(world.Element());
        LcOwMaterialMappingElement *mappings = element;
        auto list = [&] {
            std::vector<std::unique_ptr<LcOwMaterialMapping>> out;
            mappings->GetMappings(&out);
            std::string shown = std::to_string(mappings->GetNumMappings()) + ":";
            for (const auto &m : out) {
                LcUStringBuffer name;
                mappings->GetMaterialName(m->GetMaterial(), &name);
                // The star comes from the mapping's own answer, while the name comes from
                // whichever of path or node it holds.
                shown += std::string(" ") +
                         world.model.NameOf(m->GetPath() ? (const void *)m->GetPath() : m->GetNode()) +
                         (m->IsAllInstances() ? "*" : "") + ">" + (name.IsNull() ? "?" : name.GetString());
            }
            return shown + "; ";
        };
        // The edit's answer, then the table after it.
        auto step = [&](int done) { return std::to_string(done) + " " + list(); };
        const LcOaPathLink *a = world.model.Link(world.model.m_a);
        const LcOaNode *b = world.model.m_b;
        text += std::to_string(mappings->GetMappingElement() == element) + " ";
        // The target is either a path or a node, with null for the other. This call gives a path,
        // so the table shows "a>Steel" without a star.
        text += step(mappings->DeltaAddMappingImpl(state, "Steel", a, nullptr));
        // The same target takes the other material; a node maps every instance.
        text += step(mappings->DeltaAddMappingImpl(state, "Glass", a, nullptr));
        text += step(mappings->DeltaAddMappingImpl(state, "Steel", nullptr, b));
        text += step(mappings->DeltaAddMappingImpl(state, "Brass", nullptr, b));
        std::vector<std::unique_ptr<LcOwMaterialMapping>> out;
        mappings->GetMappings(&out);
        // The first item listed is a's, now on Glass, and the list is fetched again after the
        // edits so that it matches the table. Removing it leaves "1: b*>Steel".
        text += step(mappings->DeltaRemoveMapping(state, "Glass", *out[0]));
        {
            // Edit needs the lock, so it lives in a block of its own and is released before the
            // table is listed. This clears the table directly on the element, not through a delta.
            LcOpAutoLock lock(LcOwVistrelElement::GetClass(), state, 0);
            LcOwVistrelElement::Edit(state, lock)->RemoveAllMappings();
        }
        text += list();
        // Clearing the assignments leaves the materials, so Glass is still found. Brass is missed:
        // the refused assignment above did not create a material of that name.
        text += std::string(mappings->FindMaterialHandle("Glass") ? "found" : "missed") + " " +
                (mappings->FindMaterialHandle("Brass") ? "found" : "missed");
        return text;
    });
    EXPECT_EQ(answer, "1 1 1: a>Steel; 1 1: a>Glass; 1 2: a>Glass b*>Steel; 0 2: a>Glass b*>Steel; "
                      "1 1: b*>Steel; 0:; found missed");
}
