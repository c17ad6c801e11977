// The entity helpers: access rights of entities and chains, chain copies,
// children of a kind and the directory search that meets itself.
#include "FwTestSupport.h"

#include "Utils/LfEntityHelpers.h"
#include "sn_api.h"

#include <string>
#include <vector>

namespace
{
// Clears mode bits of an entity's flags (0x92: every write bit, 0x49:
// every read bit).
void ClearModes(_LtEntity *entity, LtNat32 bits)
{
    // Bit 31 goes along with the modes to clear, so taking away every write bit sends 0x80000092.
    LtData flag{};
    flag.type = LtTypeBitfield;
    flag.value.n32 = 0x80000000u | bits;
    // A failed ASSERT leaves only this helper, not the test that called it; it also needs the
    // helper to return void.
    ASSERT_EQ(LiEntitySetVariable(entity, 0x8009, &flag), 0u);
}

// Flattens a chain so that length and order are compared in one step; a null chain gives an empty
// vector.
std::vector<_LtEntity *> Entities(_LtEntityRef *chain)
{
    std::vector<_LtEntity *> out;
    for (; chain; chain = chain->next)
        out.push_back(chain->entity);
    return out;
}
} // namespace

TEST_F(FwTest, AccessRightsOfEntities)
{
    _LtEntity *plain = LiEntityCreateDirectory("plain", nullptr);
    _LtEntity *readOnly = LiEntityCreateDirectory("read only", nullptr);
    _LtEntity *unreadable = LiEntityCreateDirectory("unreadable", nullptr);
    ClearModes(readOnly, 0x92);
    ClearModes(unreadable, 0x49);
    struct Case
    {
        _LtEntity *entity;
        int read, write, del, cut, copy;
    };
    // Losing the write bits costs only write access: readOnly can still be deleted, cut and
    // copied. The null row is typed as an entity, so it reaches the same functions as the others.
    const Case cases[] = {
        {plain, 1, 1, 1, 1, 1},
        {readOnly, 1, 0, 1, 1, 1},
        // Deletable but not readable: no cut.
        {unreadable, 0, 1, 1, 0, 0},
        {nullptr, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LfEntityHaveReadAccess(c.entity), c.read);
        EXPECT_EQ(LfEntityHaveWriteAccess(c.entity), c.write);
        EXPECT_EQ(LfEntityCanDelete(c.entity), c.del);
        EXPECT_EQ(LfEntityCanCut(c.entity), c.cut);
        EXPECT_EQ(LfEntityCanCopy(c.entity), c.copy);
    }
    // A chain passes when some entity does.
    _LtEntityRef second{plain, nullptr}, first{readOnly, &second}, alone{readOnly, nullptr};
    // The chain nodes live on the stack and only borrow their entities, so the end of the test
    // destroys the three entities and no chain.
    _LtEntityRef hidden{unreadable, nullptr};
    // The first node refuses and the second, plain, allows, so the answer must come from looking
    // past the head.
    EXPECT_EQ(LfEntityHaveWriteAccess(&first), 1);
    EXPECT_EQ(LfEntityHaveWriteAccess(&alone), 0);
    EXPECT_EQ(LfEntityCanCut(&hidden), 0);
    EXPECT_EQ(LfEntityCanCopy(&hidden), 0);
    EXPECT_EQ(LfEntityCanDelete(&hidden), 1);
    // The cast picks the chain version of the function; a bare nullptr would fit the entity
    // version just as well.
    EXPECT_EQ(LfEntityHaveReadAccess(static_cast<_LtEntityRef *>(nullptr)), 0);
    for (_LtEntity *e : {plain, readOnly, unreadable})
        LiEntityDestroy(e);
}

TEST_F(FwTest, ChainCopiesKeepTheOrder)
{
    _LtEntity *a = LiEntityCreateDirectory("a", nullptr);
    _LtEntity *b = LiEntityCreateDirectory("b", nullptr);
    _LtEntityRef tail{b, nullptr}, chain{a, &tail};
    EXPECT_EQ(LfEntityRefCopy(nullptr, 0), nullptr);

    // Mode 0 makes new nodes that point to the same entities, unlike modes 1 and 2 below.
    _LtEntityRef *same = LfEntityRefCopy(&chain, 0);
    EXPECT_EQ(Entities(same), (std::vector<_LtEntity *>{a, b}));
    // This frees the nodes alone: a and b are used again by the copies that follow.
    LiEntityRefDestroy(same);

    for (int how : {1, 2}) {
        _LtEntityRef *made = LfEntityRefCopy(&chain, how);
        // The entities are noted before the chain goes, because destroying the chain leaves them
        // alive and they must be destroyed one by one.
        const std::vector<_LtEntity *> entities = Entities(made);
        ASSERT_EQ(entities.size(), 2u) << how;
        EXPECT_NE(entities[0], a);
        EXPECT_NE(entities[1], b);
        for (_LtEntity *e : entities) {
            LtData name{};
            // Reading a variable from each copy shows that it is a usable entity and not just a
            // different address.
            ASSERT_EQ(LiEntityGetVariable(e, 0x8001, &name), 0u);
        }
        LiEntityRefDestroy(made);
        for (_LtEntity *e : entities)
            LiEntityDestroy(e);
    }
    LiEntityDestroy(a);
    LiEntityDestroy(b);
}

TEST_F(FwTest, DirectorySearchMeetsItselfOnce)
{
    // top holds a reference to itself and, one level down, a light studio.
    constexpr unsigned kStudio = 6, kMaterial = 3, kDirectory = 1, kAdd = 0x20000;
    _LtEntity *top = LiEntityCreateDirectory("top", nullptr);
    _LtEntity *inner = LiEntityCreateDirectory("inner", nullptr);
    _LtEntity *self = LiEntityCreateReference(nullptr, top);
    ASSERT_NE(self, nullptr);
    // Bit 2 of the result marks a failure here; other bits are let through, so the result is not
    // compared with 0.
    ASSERT_EQ(LiEntitySetEntity(top, self, nullptr, kAdd) & 2, 0u);
    // At this point top holds nothing but the reference to itself: the search has to stop there
    // and answer 0 instead of going round for ever.
    EXPECT_EQ(LfDirectorySchemeContainsType(top, kStudio), 0);
    _LtEntity *studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    ASSERT_EQ(LiEntitySetEntity(inner, studio, nullptr, kAdd) & 2, 0u);
    ASSERT_EQ(LiEntitySetEntity(top, inner, nullptr, kAdd) & 2, 0u);
    EXPECT_EQ(LfDirectorySchemeContainsType(top, kStudio), 1);
    EXPECT_EQ(LfDirectorySchemeContainsType(top, kMaterial), 0);
    // The search leaves no visit mark behind: a second one answers alike.
    EXPECT_EQ(LfDirectorySchemeContainsType(top, kStudio), 1);
    // Anything else answers for itself.
    EXPECT_EQ(LfDirectorySchemeContainsType(studio, kStudio), 1);
    EXPECT_EQ(LfDirectorySchemeContainsType(nullptr, kStudio), 0);

    // The studio sits in inner, not directly in top, so children are looked for below the first
    // level too.
    EXPECT_EQ(LfEntityHasChildren(top, kStudio), 1);
    EXPECT_EQ(LfEntityHasChildren(top, kMaterial), 0);
    // Kind 0 asks for a child of whatever kind.
    EXPECT_EQ(LfEntityHasChildren(inner, 0), 1);
    EXPECT_EQ(LfEntityHasChildren(nullptr, 0), 0);
    EXPECT_EQ(LfEntityGetChildOfType(top, kStudio), studio);
    // The start itself is no candidate: inner is a directory but holds only a studio, so null
    // comes back.
    EXPECT_EQ(LfEntityGetChildOfType(inner, kDirectory), nullptr);
    EXPECT_EQ(LfEntityGetChildOfType(nullptr, kStudio), nullptr);
    LiEntityDestroy(top);
}
