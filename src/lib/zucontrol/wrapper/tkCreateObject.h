// The wrapper class for a kernel node or a node attribute. A node gets the
// wrapper of its most derived class among partition, group, geometry and
// plain node; an attribute gets the wrapper of its kind, tested from the
// most derived kind down, and the wrapper holds a new reference of the
// attribute (its node and index), never the attribute itself.
//
// Both belong to the scene, which a new document frees: a wrapper asked for
// under the permanent lock takes the state's writable lock instead, so a
// scene reset invalidates it before its node goes.
#pragma once

#include "base/LcAuTypes.h"

class LcOaNode;
class LcOcomLockRef;

// Makes the node's wrapper under `lock` (never owning the node) and hands
// out its IDispatch with one reference. E_FAIL for a null node or when the
// wrapper cannot be made; a node of no known class raises 500.
HRESULT CreateNodeObject(LcOaNode *node, IDispatch **out, bool own, const LcOcomLockRef &lock);

// Makes the wrapper of the attribute at zero-based `index` of `node` under
// `lock` and hands out its IDispatch with one reference. E_FAIL for an index
// outside the node's list, an attribute that cannot be read, one of no known
// kind, or when memory runs out.
HRESULT CreateAttributeObject(LcOaNode *node, int index, IDispatch **out, const LcOcomLockRef &lock);
