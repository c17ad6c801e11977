#pragma once
// The entity helper functions: questions about kit entities and chains
// (access rights, what may be cut, copied or deleted, children of a kind)
// and copies of chains. Rights come from the entity's access bits (1 read,
// 2 write, 8 delete); an entity whose bits cannot be read has none. A
// chain form answers 1 when some entity of the chain passes.
#include <string>
#include <vector>

struct _LtEntity;
struct _LtEntityMask;
struct _LtEntityRef;

int LfEntityHaveReadAccess(_LtEntity *entity);
int LfEntityHaveReadAccess(_LtEntityRef *chain);
int LfEntityHaveWriteAccess(_LtEntity *entity);
int LfEntityHaveWriteAccess(_LtEntityRef *chain);
int LfEntityCanDelete(_LtEntity *entity);
int LfEntityCanDelete(_LtEntityRef *chain);
// Cutting needs both the delete and the read right.
int LfEntityCanCut(_LtEntity *entity);
int LfEntityCanCut(_LtEntityRef *chain);
int LfEntityCanCopy(_LtEntity *entity);
int LfEntityCanCopy(_LtEntityRef *chain);

// A new chain for chain (null for null): how 0 names the same entities,
// 1 new references to them, 2 new copies. Nodes whose new entity could not
// be made are left out; the order is kept. Destroy with LiEntityRefDestroy.
_LtEntityRef *LfEntityRefCopy(_LtEntityRef *chain, int how);

// The first entity of the kit type under parent (null for none or a null
// parent), and whether parent holds anything of the type (0: any kind).
_LtEntity *LfEntityGetChildOfType(_LtEntity *parent, unsigned type);
int LfEntityHasChildren(_LtEntity *parent, unsigned type);
// Whether a directory or scheme holds, at any depth, an entity of the
// type; for any other entity whether it is of the type itself. Directories
// that reach themselves through references are searched once.
int LfDirectorySchemeContainsType(_LtEntity *entity, unsigned type);
// 1 when a material's flags (kit variable 0x308003) can be read and say
// one of its shaders takes a texture space (bit 0x10000).
int LfEntityMaterialUsesTextureSpace(_LtEntity *material);
// Cancels a background render, then renders the entity's thumbnail image
// again (kit action 0x8001); the kit's result.
unsigned LfEntityRegenerateImage(_LtEntity *entity);

// Small readings of an entity: its name (empty when it has none), its
// children in the kit's order, its parent, a link's target (none when
// it is no link or the target is gone), and whether its kit type is in a
// mask.
std::string LfEntityName(_LtEntity *entity);
std::vector<_LtEntity *> LfEntityChildren(_LtEntity *entity);
_LtEntity *LfEntityParent(_LtEntity *entity);
_LtEntity *LfEntityTarget(_LtEntity *link);
int LfEntityInMask(_LtEntityMask *mask, _LtEntity *entity);
// Whether the entity is an archive: the kit answers an archive's own type
// (5) beside the type of its root.
bool LfEntityIsArchive(_LtEntity *entity);
