/*
 * Answers questions about kit entities (rights, children, type, name) and copies entity chains.
 * Most functions read one variable through LiEntityGetVariable and treat a failed read as no
 * right, no name or no entity. Functions that get a chain from the kit destroy it before
 * returning. The directory search also writes to the entities it visits, setting a mark that it
 * clears again.
 */
#include "Utils/LfEntityHelpers.h"
#include "Utils/LcGuiWaitScope.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <vector>

namespace
{
constexpr LtNat32 kAccessVariable = 0x8000A;
constexpr LtNat32 kRead = 1, kWrite = 2, kDelete = 8;
constexpr LtNat32 kFlagVariable = 0x8009;
// The visit mark of the directory search, set and cleared alone.
constexpr LtNat32 kSetVisitMark = 0x40001000, kClearVisitMark = 0x80001000, kVisitMark = 0x1000;
constexpr LtNat32 kDirectoryType = 1, kSchemeType = 21;
// The kit's predefined masks: nothing and every kind.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);
_LtEntityMask *const kAllKinds = reinterpret_cast<_LtEntityMask *>(5);
// Children of every kind, readable or not.
constexpr LtNat32 kAllChildren = 5;

// Reads the access bits of an entity. Null and a failed read, told by bit 2 of the kit's answer,
// both count as no rights at all.
LtNat32 Rights(_LtEntity *entity)
{
    if (!entity)
        return 0;
    LtData access{};
    if (LiEntityGetVariable(entity, kAccessVariable, &access) & 2)
        return 0;
    return access.value.n32;
}

bool Has(_LtEntity *entity, LtNat32 rights)
{
    // Every requested bit must be present: cutting asks for 8 | 1 = 9, so an entity with only 8 is
    // refused.
    return (Rights(entity) & rights) == rights;
}

// One entity that has all the rights is enough, and an empty chain gives 0. The rights are not
// added up over the chain: one entity with read and another with delete do not make a chain that
// can be cut.
int AnyHas(_LtEntityRef *chain, LtNat32 rights)
{
    for (_LtEntityRef *node = chain; node; node = node->next)
        if (Has(node->entity, rights))
            return 1;
    return 0;
}

_LtEntityMask *MaskOf(unsigned type)
{
    const LtNat32 kind = type;
    // Type 0 stands for every kind; any other type gets a mask built from the empty one.
    return type ? LiEntityMaskOperation(kEmptyMask, 0, 1, &kind) : kAllKinds;
}

// The first entity of the type below parent. The kit's find counts the
// start itself when it passes the mask, so two are asked for and the
// parent is passed over.
_LtEntity *FindUnder(_LtEntity *parent, unsigned type)
{
    _LtEntityRef *found = nullptr;
    LiEntityFind(parent, nullptr, MaskOf(type), nullptr, 0, 0, 2, &found);
    _LtEntity *child = nullptr;
    for (_LtEntityRef *node = found; node && !child; node = node->next)
        if (node->entity != parent)
            child = node->entity;
    // The child is picked out first, because the nodes cannot be read once the chain is destroyed.
    LiEntityRefDestroy(found);
    return child;
}

// An entity whose flags cannot be read counts as unmarked.
bool Marked(_LtEntity *entity)
{
    LtData flags{};
    return !(LiEntityGetVariable(entity, kFlagVariable, &flags) & 2) && (flags.value.n32 & kVisitMark);
}

void Mark(_LtEntity *entity, LtNat32 how)
{
    LtData flag{};
    flag.type = LtTypeBitfield;
    flag.value.n32 = how;
    LiEntitySetVariable(entity, kFlagVariable, &flag);
}
} // namespace

int LfEntityHaveReadAccess(_LtEntity *entity)
{
    return Has(entity, kRead);
}

int LfEntityHaveReadAccess(_LtEntityRef *chain)
{
    return AnyHas(chain, kRead);
}

int LfEntityHaveWriteAccess(_LtEntity *entity)
{
    return Has(entity, kWrite);
}

int LfEntityHaveWriteAccess(_LtEntityRef *chain)
{
    return AnyHas(chain, kWrite);
}

int LfEntityCanDelete(_LtEntity *entity)
{
    return Has(entity, kDelete);
}

int LfEntityCanDelete(_LtEntityRef *chain)
{
    return AnyHas(chain, kDelete);
}

int LfEntityCanCut(_LtEntity *entity)
{
    return Has(entity, kDelete | kRead);
}

int LfEntityCanCut(_LtEntityRef *chain)
{
    return AnyHas(chain, kDelete | kRead);
}

int LfEntityCanCopy(_LtEntity *entity)
{
    return Has(entity, kRead);
}

int LfEntityCanCopy(_LtEntityRef *chain)
{
    return AnyHas(chain, kRead);
}

// Builds a new chain from the given one: how 0 lists the same entities, 1 a new reference to each
// and 2 a copy of each. The entities are collected first and chained afterwards.
_LtEntityRef *LfEntityRefCopy(_LtEntityRef *chain, int how)
{
    LcResourceScope scope;
    std::vector<_LtEntity *> made;
    for (_LtEntityRef *node = chain; node; node = node->next) {
        _LtEntity *entity = node->entity;
        if (how == 1)
            entity = LiEntityCreateReference(nullptr, entity);
        else if (how == 2)
            entity = LiEntityCopy(entity, nullptr);
        // Entities that could not be made are left out, so the result may be shorter than the
        // input.
        if (entity)
            made.push_back(entity);
    }
    // The kit prepends: building from the back keeps the chain's order.
    _LtEntityRef *head = nullptr;
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        // If the prepend fails, the chain built so far is kept. A reference or copy made here
        // would then belong to no chain, so it is destroyed; with how 0 the entity is the caller's
        // and must stay.
        if (_LtEntityRef *longer = LiEntityRefPrepend(head, *it))
            head = longer;
        else if (how != 0)
            LiEntityDestroy(*it);
    }
    return head;
}

_LtEntity *LfEntityGetChildOfType(_LtEntity *parent, unsigned type)
{
    return parent ? FindUnder(parent, type) : nullptr;
}

int LfEntityHasChildren(_LtEntity *parent, unsigned type)
{
    return parent && FindUnder(parent, type) ? 1 : 0;
}

// Searches directories and schemes depth first for an entity of the type. An unmarked container
// answers only for its contents, so an empty directory asked for type 1 gives 0. Other entities
// answer for their own type.
int LfDirectorySchemeContainsType(_LtEntity *entity, unsigned type)
{
    if (!entity)
        return 0;
    const bool container = LiEntityIsType(entity, kDirectoryType) || LiEntityIsType(entity, kSchemeType);
    // A marked container is already being searched further up the recursion. Testing only its own
    // type here ends the loop that a cycle would cause.
    if (!container || Marked(entity))
        return LiEntityIsType(entity, type) ? 1 : 0;
    Mark(entity, kSetVisitMark);
    _LtEntityRef *children = nullptr;
    LiEntityGetChildren(entity, kAllKinds, kAllChildren, &children);
    int answer = 0;
    // The first hit ends the loop without returning, so that the clean-up below still runs.
    for (_LtEntityRef *node = children; node && !answer; node = node->next)
        answer = LfDirectorySchemeContainsType(node->entity, type);
    LiEntityRefDestroy(children);
    // A mark left behind would make the next search take this container for visited and skip its
    // contents.
    Mark(entity, kClearVisitMark);
    return answer;
}

std::string LfEntityName(_LtEntity *entity)
{
    LtData name{};
    // The type and the pointer are checked as well as the status, since building a std::string
    // from null is undefined.
    if (!entity || (LiEntityGetVariable(entity, 0x8001, &name) & 2) || name.type != LtTypeString ||
        !name.value.str)
        return {};
    return name.value.str;
}

std::vector<_LtEntity *> LfEntityChildren(_LtEntity *entity)
{
    _LtEntityRef *list = nullptr;
    if (entity)
        LiEntityGetChildren(entity, nullptr, 0, &list);
    // Copied into a vector so that the caller has no chain to destroy; a null entity gives an
    // empty one.
    std::vector<_LtEntity *> out;
    for (_LtEntityRef *n = list; n; n = n->next)
        out.push_back(n->entity);
    LiEntityRefDestroy(list);
    return out;
}

namespace
{
// Reads a variable that holds another entity; null when there is no entity or the read fails.
_LtEntity *EntityVariable(_LtEntity *entity, LtNat32 code)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, code, &value) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(value.value.ptr);
}
} // namespace

_LtEntity *LfEntityParent(_LtEntity *entity)
{
    return EntityVariable(entity, 2);
}

_LtEntity *LfEntityTarget(_LtEntity *link)
{
    return EntityVariable(link, 4);
}

bool LfEntityIsArchive(_LtEntity *entity)
{
    constexpr LtNat32 kArchiveType = 5;
    LtNat32 own = 0;
    // The kit gives two types, one returned and one through own; either may be the archive type.
    return entity && (LiEntityGetType(entity, &own) == kArchiveType || own == kArchiveType);
}

int LfEntityInMask(_LtEntityMask *mask, _LtEntity *entity)
{
    if (!entity)
        return 0;
    // The kit's answer is compared as a pointer: only the very mask passed in counts as
    // membership.
    return LiEntityMaskFlagOperation(mask, 4, LiEntityGetType(entity, nullptr)) == mask ? 1 : 0;
}

int LfEntityMaterialUsesTextureSpace(_LtEntity *material)
{
    LtData flags{};
    // Stricter than the other reads here: any nonzero status gives 0, not just bit 2.
    if (!material || LiEntityGetVariable(material, 0x308003, &flags) != 0)
        return 0;
    return (flags.value.n32 & 0x10000) ? 1 : 0;
}

unsigned LfEntityRegenerateImage(_LtEntity *entity)
{
    // A render in progress is cancelled before the image is made; without an application this step
    // is skipped.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    // The thumbnail renders here, on the caller's thread, with the kit's
    // workers: their notifications must not wait for this thread.
    LcGuiWaitScope waiting;
    // The wait scope is destroyed only after this call has returned, so it covers the whole
    // action.
    return LiEntityAction(entity, 0x8001, nullptr);
}
