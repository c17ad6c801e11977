// Interpreter stubs of the geometry module, in the kit's stub convention
// (ss_vmstb.h): primitives are handle keys of the program, bounds and unit
// values live in its arena.
//
// Every name of the module's table resolves; these are left out
// (registered, answering 0x20000012, and outside the kit's allow-list of
// ss_vmstb.cpp):
// - the module entry (LiEntryGeometry): it hands out host functions;
// - property declarations and callbacks, procedural classes, query
//   definitions and callbacks, subscribers and interpolation functions:
//   they install host functions or hand them out;
// - contents and surface contents: they are kit-owned host records;
// - vertices, polygons, edges, their references and surface objects: they
//   are records inside a primitive, which a key would outlive once the
//   primitive is destroyed;
// - primitive creation, copy, expansion, contraction, groups, instances,
//   lists, references, ancestors, reading and writing, geometry states,
//   elements, queries and results: they take or hand out contents, host
//   records or streams;
// - the debug dumps of host records.
// What stays: the scene bounds, a primitive's flags, sidedness, shadow and
// backdrop words, tags and bounds, and the unit scales and factors.
#include "ligeom.h"
#include "ge_vmstb.h"

#include <iterator>
#include <vector>

// The bounds and primitives are in the primitive model's files and the
// tags and ancestry in the procedural part's.
LI_EXPORT LtStatus LiBoundsGet(double *bounds);
LI_EXPORT LtStatus LiBoundsReset(void);
LI_EXPORT LtStatus LiBoundsSet(const double *bounds);
LI_EXPORT LtStatus LiPrimitiveDebug(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveDestroy(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetBackDrop(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetShadowCast(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetShadowReceive(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetSidedness(LtPrimitive primitive);
LI_EXPORT LtNat32 LiPrimitiveGetTag(LtPrimitive primitive);
LI_EXPORT LtStatus LiPrimitiveGetBounds(LtPrimitive primitive, double *bounds);
LI_EXPORT LtStatus LiPrimitiveSetBounds(LtPrimitive primitive, const double *bounds);
LI_EXPORT LtStatus LiPrimitiveIsAncestor(LtPrimitive candidate, LtPrimitive primitive, LtNat32 *result);
LI_EXPORT LtStatus LiPrimitiveSetBackDrop(LtPrimitive primitive, LtNat32 backdrop);
LI_EXPORT LtStatus LiPrimitiveSetFlags(LtPrimitive primitive, LtNat32 flags);
LI_EXPORT LtStatus LiPrimitiveSetShadowCast(LtPrimitive primitive, LtNat32 casts);
LI_EXPORT LtStatus LiPrimitiveSetShadowReceive(LtPrimitive primitive, LtNat32 receives);
LI_EXPORT LtStatus LiPrimitiveSetSidedness(LtPrimitive primitive, LtNat32 twoSided);
LI_EXPORT LtStatus LiPrimitiveSetTag(LtPrimitive primitive, LtNat32 tag);
LI_EXPORT LtNat32 LiPrimitiveTagGenerate(void);
LI_EXPORT LtStatus LiPrimitiveTagReset(void);
LI_EXPORT LtStatus LiPrimitiveTagSetSeed(LtNat32 seed);

namespace
{

using namespace rlvm;

LtStatus BoundsGetGuarded(double *bounds)
{
    return LiBoundsGet(bounds);
}

LtStatus BoundsResetGuarded()
{
    return LiBoundsReset();
}

LtStatus BoundsSetGuarded(const double *bounds)
{
    return LiBoundsSet(bounds);
}

LtStatus PrimitiveDebugGuarded(LtPrimitive primitive)
{
    return LiPrimitiveDebug(primitive);
}

LtStatus PrimitiveDestroyGuarded(LtPrimitive primitive)
{
    return LiPrimitiveDestroy(primitive);
}

LtNat32 PrimitiveGetBackDropGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetBackDrop(primitive);
}

LtNat32 PrimitiveGetFlagsGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetFlags ? LiPrimitiveGetFlags(primitive) : kRlVmRefused;
}

LtNat32 PrimitiveGetShadowCastGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetShadowCast(primitive);
}

LtNat32 PrimitiveGetShadowReceiveGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetShadowReceive(primitive);
}

LtNat32 PrimitiveGetSidednessGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetSidedness(primitive);
}

LtNat32 PrimitiveGetTagGuarded(LtPrimitive primitive)
{
    return LiPrimitiveGetTag(primitive);
}

LtStatus PrimitiveGetBoundsGuarded(LtPrimitive primitive, double *bounds)
{
    return LiPrimitiveGetBounds(primitive, bounds);
}

LtStatus PrimitiveSetBoundsGuarded(LtPrimitive primitive, const double *bounds)
{
    return LiPrimitiveSetBounds(primitive, bounds);
}

LtStatus PrimitiveIsAncestorGuarded(LtPrimitive candidate, LtPrimitive primitive, LtNat32 *result)
{
    return LiPrimitiveIsAncestor(candidate, primitive, result);
}

LtStatus PrimitiveSetBackDropGuarded(LtPrimitive primitive, LtNat32 backdrop)
{
    return LiPrimitiveSetBackDrop(primitive, backdrop);
}

LtStatus PrimitiveSetFlagsGuarded(LtPrimitive primitive, LtNat32 flags)
{
    return LiPrimitiveSetFlags(primitive, flags);
}

LtStatus PrimitiveSetShadowCastGuarded(LtPrimitive primitive, LtNat32 casts)
{
    return LiPrimitiveSetShadowCast(primitive, casts);
}

LtStatus PrimitiveSetShadowReceiveGuarded(LtPrimitive primitive, LtNat32 receives)
{
    return LiPrimitiveSetShadowReceive(primitive, receives);
}

LtStatus PrimitiveSetSidednessGuarded(LtPrimitive primitive, LtNat32 twoSided)
{
    return LiPrimitiveSetSidedness(primitive, twoSided);
}

LtStatus PrimitiveSetTagGuarded(LtPrimitive primitive, LtNat32 tag)
{
    return LiPrimitiveSetTag(primitive, tag);
}

LtNat32 PrimitiveTagGenerateGuarded()
{
    return LiPrimitiveTagGenerate();
}

LtStatus PrimitiveTagResetGuarded()
{
    return LiPrimitiveTagReset();
}

LtStatus PrimitiveTagSetSeedGuarded(LtNat32 seed)
{
    return LiPrimitiveTagSetSeed(seed);
}


// The 199 names in registration order; the first is the probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiBoundsGet", RL_VM_STUB(BoundsGetGuarded, RWord, P<double, 6>)},
    {"LiBoundsReset", RL_VM_STUB(BoundsResetGuarded, RWord)},
    {"LiBoundsSet", RL_VM_STUB(BoundsSetGuarded, RWord, P<const double, 6>)},
    {"LiContentsDebug", nullptr},
    {"LiContentsFindOffset", nullptr},
    {"LiContentsGetDefault", nullptr},
    {"LiContentsGetEntitySize", nullptr},
    {"LiContentsGetId", nullptr},
    {"LiContentsGetVertexInterpolateFunc", nullptr},
    {"LiContentsIsSubset", nullptr},
    {"LiContentsMatch", nullptr},
    {"LiContentsSetDefault", nullptr},
    {"LiContentsSubtract", nullptr},
    {"LiContentsThreadMerge", nullptr},
    {"LiContentsUnion", nullptr},
    {"LiContentsUnionContents", nullptr},
    {"LiEdgeCopy", nullptr},
    {"LiEdgeCreate", nullptr},
    {"LiEdgeDebug", nullptr},
    {"LiEdgeDeclareProperty", nullptr},
    {"LiEdgeDestroy", nullptr},
    {"LiEdgeGetProperty", nullptr},
    {"LiEdgeReferenceCreate", nullptr},
    {"LiEdgeReferenceDestroy", nullptr},
    {"LiEdgeResetProperty", nullptr},
    {"LiEdgeSetProperty", nullptr},
    {"LiEntryGeometry", nullptr},
    {"LiFaceEdgeDeclareSurfProperty", nullptr},
    {"LiFaceLoopDeclareSurfProperty", nullptr},
    {"LiGeometryElementAddQuery", nullptr},
    {"LiGeometryElementCreate", nullptr},
    {"LiGeometryElementDebug", nullptr},
    {"LiGeometryElementDestroy", nullptr},
    {"LiGeometryElementGetQuery", nullptr},
    {"LiGeometryElementNotifyChange", nullptr},
    {"LiGeometryElementQuery", nullptr},
    {"LiGeometryElementQueryClear", nullptr},
    {"LiGeometryElementSetData", nullptr},
    {"LiGeometryQueryAddDependent", nullptr},
    {"LiGeometryQueryAddResult", nullptr},
    {"LiGeometryQueryClear", nullptr},
    {"LiGeometryQueryCreate", nullptr},
    {"LiGeometryQueryDebug", nullptr},
    {"LiGeometryQueryDefinitionCreate", nullptr},
    {"LiGeometryQueryDefinitionDestroy", nullptr},
    {"LiGeometryQueryDestroy", nullptr},
    {"LiGeometryQueryExecute", nullptr},
    {"LiGeometryQueryGetCallBack", nullptr},
    {"LiGeometryQueryGetResult", nullptr},
    {"LiGeometryQueryNotifyChange", nullptr},
    {"LiGeometryQueryRemoveDependent", nullptr},
    {"LiGeometryQuerySetCallBack", nullptr},
    {"LiGeometryQuerySetClass", nullptr},
    {"LiGeometryStateAddElement", nullptr},
    {"LiGeometryStateCreate", nullptr},
    {"LiGeometryStateDebug", nullptr},
    {"LiGeometryStateDestroy", nullptr},
    {"LiGeometryStateElementGetData", nullptr},
    {"LiGeometryStateElementQuery", nullptr},
    {"LiGeometryStateElementQueryClear", nullptr},
    {"LiGeometryStateElementSetData", nullptr},
    {"LiGeometryStateGet", nullptr},
    {"LiGeometryStateGetContext", nullptr},
    {"LiGeometryStateGetElement", nullptr},
    {"LiGeometryStateGetInputList", nullptr},
    {"LiGeometryStateQuery", nullptr},
    {"LiGeometryStateQueryClear", nullptr},
    {"LiGeometryStateRead", nullptr},
    {"LiGeometryStateRemoveElement", nullptr},
    {"LiGeometryStateSet", nullptr},
    {"LiGeometryStateSetContext", nullptr},
    {"LiGeometryStateSetInputList", nullptr},
    {"LiGeometryStateWrite", nullptr},
    {"LiPolygonCopy", nullptr},
    {"LiPolygonCreate", nullptr},
    {"LiPolygonDebug", nullptr},
    {"LiPolygonDeclareProperty", nullptr},
    {"LiPolygonDestroy", nullptr},
    {"LiPolygonGetProperty", nullptr},
    {"LiPolygonResetProperty", nullptr},
    {"LiPolygonSetProperty", nullptr},
    {"LiPrimTypeGetDefaultContents", nullptr},
    {"LiPrimitiveContract", nullptr},
    {"LiPrimitiveContractRetained", nullptr},
    {"LiPrimitiveCopy", nullptr},
    {"LiPrimitiveCreate", nullptr},
    {"LiPrimitiveCreateGroup", nullptr},
    {"LiPrimitiveCreateInstance", nullptr},
    {"LiPrimitiveCreateProcedural", nullptr},
    {"LiPrimitiveDebug", RL_VM_STUB(PrimitiveDebugGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveDeclareProperty", nullptr},
    {"LiPrimitiveDestroy", RL_VM_STUB(PrimitiveDestroyGuarded, RWord, KDrop<_LtPrimitive>)},
    {"LiPrimitiveExpand", nullptr},
    {"LiPrimitiveExpandBase", nullptr},
    {"LiPrimitiveExpandUpdate", nullptr},
    {"LiPrimitiveExpandUpdateProcedural", nullptr},
    {"LiPrimitiveGetAncestors", nullptr},
    {"LiPrimitiveGetBackDrop", RL_VM_STUB(PrimitiveGetBackDropGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveGetBounds", RL_VM_STUB(PrimitiveGetBoundsGuarded, RWord, K<_LtPrimitive>, P<double, 6>)},
    {"LiPrimitiveGetContents", nullptr},
    {"LiPrimitiveGetFlags", RL_VM_STUB(PrimitiveGetFlagsGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveGetProperty", nullptr},
    {"LiPrimitiveGetRootParent", nullptr},
    {"LiPrimitiveGetShadowCast", RL_VM_STUB(PrimitiveGetShadowCastGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveGetShadowReceive", RL_VM_STUB(PrimitiveGetShadowReceiveGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveGetSidedness", RL_VM_STUB(PrimitiveGetSidednessGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveGetSurfContents", nullptr},
    {"LiPrimitiveGetTag", RL_VM_STUB(PrimitiveGetTagGuarded, RWord, K<_LtPrimitive>)},
    {"LiPrimitiveIsAncestor",
     RL_VM_STUB(PrimitiveIsAncestorGuarded, RWord, K<_LtPrimitive>, K<_LtPrimitive>, P<LtNat32>)},
    {"LiPrimitiveListCreate", nullptr},
    {"LiPrimitiveListExpandBase", nullptr},
    {"LiPrimitiveListGet", nullptr},
    {"LiPrimitiveListSet", nullptr},
    {"LiPrimitiveRead", nullptr},
    {"LiPrimitiveReferenceAppend", nullptr},
    {"LiPrimitiveReferenceContract", nullptr},
    {"LiPrimitiveReferenceContractRetained", nullptr},
    {"LiPrimitiveReferenceCopy", nullptr},
    {"LiPrimitiveReferenceCreate", nullptr},
    {"LiPrimitiveReferenceDebug", nullptr},
    {"LiPrimitiveReferenceDestroy", nullptr},
    {"LiPrimitiveReferenceExpand", nullptr},
    {"LiPrimitiveReferenceRemove", nullptr},
    {"LiPrimitiveResetProperty", nullptr},
    {"LiPrimitiveSetBackDrop", RL_VM_STUB(PrimitiveSetBackDropGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveSetBounds",
     RL_VM_STUB(PrimitiveSetBoundsGuarded, RWord, K<_LtPrimitive>, P<const double, 6>)},
    {"LiPrimitiveSetContents", nullptr},
    {"LiPrimitiveSetFlags", RL_VM_STUB(PrimitiveSetFlagsGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveSetProperty", nullptr},
    {"LiPrimitiveSetShadowCast",
     RL_VM_STUB(PrimitiveSetShadowCastGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveSetShadowReceive",
     RL_VM_STUB(PrimitiveSetShadowReceiveGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveSetSidedness", RL_VM_STUB(PrimitiveSetSidednessGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveSetSurfContents", nullptr},
    {"LiPrimitiveSetTag", RL_VM_STUB(PrimitiveSetTagGuarded, RWord, K<_LtPrimitive>, W<LtNat32>)},
    {"LiPrimitiveTagGenerate", RL_VM_STUB(PrimitiveTagGenerateGuarded, RWord)},
    {"LiPrimitiveTagReset", RL_VM_STUB(PrimitiveTagResetGuarded, RWord)},
    {"LiPrimitiveTagSetSeed", RL_VM_STUB(PrimitiveTagSetSeedGuarded, RWord, W<LtNat32>)},
    {"LiPrimitiveWrite", nullptr},
    {"LiProceduralClassCreate", nullptr},
    {"LiProceduralClassDestroy", nullptr},
    {"LiProceduralClassSetCallBack", nullptr},
    {"LiProceduralClassSetName", nullptr},
    {"LiProceduralClassGetName", nullptr},
    {"LiPropertiesMatch", nullptr},
    {"LiPropertyEnquire", nullptr},
    {"LiPropertySetCallBack", nullptr},
    {"LiQueryResultAddDependent", nullptr},
    {"LiQueryResultAddSubscriber", nullptr},
    {"LiQueryResultCreate", nullptr},
    {"LiQueryResultDebug", nullptr},
    {"LiQueryResultDestroy", nullptr},
    {"LiQueryResultGetFlags", nullptr},
    {"LiQueryResultGetResult", nullptr},
    {"LiQueryResultNotifyChange", nullptr},
    {"LiQueryResultRemoveDependent", nullptr},
    {"LiQueryResultRemoveSubscriber", nullptr},
    {"LiQueryResultSetFlags", nullptr},
    {"LiQueryResultSetResult", nullptr},
    {"LiRenderPrimitiveListGet", nullptr},
    {"LiRenderPrimitiveListRelease", nullptr},
    {"LiSubscriberCreate", nullptr},
    {"LiSubscriberDebug", nullptr},
    {"LiSubscriberDestroy", nullptr},
    {"LiSubscriberNotifyChange", nullptr},
    {"LiSurfContentsDebug", nullptr},
    {"LiSurfContentsFindOffset", nullptr},
    {"LiSurfContentsMatch", nullptr},
    {"LiSurfContentsSubtract", nullptr},
    {"LiSurfContentsUnion", nullptr},
    {"LiSurfObjCreate", nullptr},
    {"LiSurfObjDebugSurfProperty", nullptr},
    {"LiSurfObjDestroy", nullptr},
    {"LiSurfObjDestroyEntityProperty", nullptr},
    {"LiSurfObjGetEntityProperty", nullptr},
    {"LiSurfObjResetSurfProperty", nullptr},
    {"LiSurfObjSetEntityProperty", nullptr},
    {"LiSurfPropertiesMatch", nullptr},
    {"LiSurfPropertyEnquire", nullptr},
    {"LiSurfPropertySetCallBack", nullptr},
    {"LiVertexAssign", nullptr},
    {"LiVertexCopy", nullptr},
    {"LiVertexCreate", nullptr},
    {"LiVertexDebug", nullptr},
    {"LiVertexDeclareProperty", nullptr},
    {"LiVertexDestroy", nullptr},
    {"LiVertexGetProperty", nullptr},
    {"LiVertexIncrement", nullptr},
    {"LiVertexInterpolate", nullptr},
    {"LiVertexReferenceAppend", nullptr},
    {"LiVertexReferenceCreate", nullptr},
    {"LiVertexReferenceDestroy", nullptr},
    {"LiVertexReferenceRemove", nullptr},
    {"LiVertexResetProperty", nullptr},
    {"LiVertexSetProperty", nullptr},
    {"LiUnitsGetArg", RL_VM_STUB(LiUnitsGetArg, RWord, W<LtNat32>, W<LtNat32>, W<LtNat32>, P<LtData>)},
    {"LiUnitsInverseLinearScale", RL_VM_STUB(LiUnitsInverseLinearScale, RNone, P<LtFloat>)},
    {"LiUnitsInverseSquareScale", RL_VM_STUB(LiUnitsInverseSquareScale, RNone, P<LtFloat>)},
    {"LiUnitsLinearScale", RL_VM_STUB(LiUnitsLinearScale, RNone, P<LtFloat>)},
    {"LiUnitsSquareScale", RL_VM_STUB(LiUnitsSquareScale, RNone, P<LtFloat>)},
};

static_assert(std::size(kStubs) == 199);

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiBoundsGet"; a name outside the kit's allow-list gets the refusing stub
// whatever its row holds.
LtStatus RlGeometryInterpreterBind()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    return RlVmRegisterTable(rows.data(), rows.size());
}

const RlVmTableRow *RlGeometryInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    return kStubs;
}
