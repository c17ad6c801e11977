// The hand-out table against the order plug-in shader libraries bind the
// shading API by: every code from 0x50001 to 0x5070C, the function (or
// installed hook) it hands out, and the codes that hand out nothing.
#include "si_entry_list.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace
{

// Runs of consecutive codes, each from its first code, names separated by
// blanks; "hook:field" is the hook installed in that field.
struct Run
{
    // Code of the first name in the run. The others follow by position, so the name at index n,
    // counted from zero, belongs to first + n. The run at 0x50564 holds three names and so covers
    // 0x50564 to 0x50566, which leaves 0x50567 outside it; the next run starts at 0x50568.
    LtNat32 first;
    // The compiler joins adjacent string literals with nothing between them, so a literal that is
    // followed by another has to end in its own blank. Without that blank two names fuse into one,
    // the run comes out one name short, and each later name in it slides down to the code before
    // its own.
    const char *names;
};
// A gap in the codes can only be expressed by starting a new run. The first run's five names end
// at 0x50005 and the next run begins at 0x50008, so 0x50006 and 0x50007 are expected to hand out
// nothing. Other neighbours join up without a gap: sixteen names from 0x50400 end at 0x5040F, just
// before 0x50410. Adding or removing a name inside a run moves the code of every name after it in
// that run, but leaves the other runs alone. The same name may stand under two codes.
const Run kExpected[] = {
    {0x50001, "RlMaterialGetClassShader RlMaterialSetClassShader RlMaterialDefaultGetClassShader "
              "RlMaterialDefaultSetClassShader hook:polygonSetUpHook"},
    {0x50008, "hook:rayTraceHook"},
    {0x5000F, "hook:lightShadingBeginHook hook:emptyPixelShadeHook hook:materialNameHook "
              "hook:shadowMapSampleHook LiTextureInfoCreate LiTextureInfoDestroy LiTextureInfoGet "
              "LiTextureInfoSet LiTextureGetSourceImage LiBumpGetSourceImage hook:imageReduceHook "
              "hook:reducedImageReleaseHook"},
    {0x50400,
     "LiShadingEvalPatchColour LiTextureDataSize LiTextureDataIsLinked LiTextureDataLink "
     "LiTextureDataFree LiTextureDataUnlink LiTextureDataGet LiShadingSTRangeExtended LiShadingSTRange "
     "LiModelStateObjectGetItem LiModelStateObjectSetItem LiModelStateObjectSetClassId "
     "LiModelStateObjectGetClassId LiModelStateObjectSetId LiModelStateObjectGetId "
     "LiModelStateObjectGetCallBack"},
    {0x50410,
     "LiModelStateObjectSetCallBack LiModelStateObjectDestroyInstance LiModelStateObjectCreateInstance "
     "LiModelStateClassGetObject LiModelStateClassRemoveObject LiModelStateClassAddObject "
     "LiModelStateClassSetInstanceId LiModelStateClassGetInstanceId LiModelStateClassGetNextObject "
     "LiModelStateClassGetFirstObject LiModelStateClassSetId LiModelStateClassGetId "
     "LiModelStateClassGetCallBack LiModelStateClassSetCallBack LiModelStateClassDestroyInstance "
     "LiModelStateClassDestroy"},
    {0x50420,
     "LiModelStateClassCreateInstance LiModelStateClassCreate LiModelStateGetClass "
     "LiModelStateRemoveClass LiModelStateAddClass LiModelStateGetNextClass LiModelStateGetFirstClass "
     "LiModelStateClassSetObjectSize LiModelStateClassGetObjectSize LiModelStateMemory "
     "LiModelStateSetId LiModelStateGetId LiModelStateGetCallBack LiModelStateSetCallBack "
     "LiModelStateEnquire LiModelStateUpdate"},
    {0x50430, "LiModelStateCompare LiModelStateStore LiModelStateDestroy LiModelStateCreate "
              "LiPixelSaturationValue LiEventSignal LiEventHandlerUnregister LiEventHandlerRegister "
              "LiEventHandlerDestructorSet LiEventHandlerDataGet LiEventHandlerCallBackGet "
              "LiEventHandlerDataSet LiEventHandlerCallBackSet LiEventHandlerDestroy LiEventHandlerCreate "
              "LiShadowMapToImage"},
    {0x50440,
     "LiTextureSpace2DFilter LiTextureSpace2DTransform LiTextureSpace2DGetArg LiTextureSpace2DSetArg "
     "LiTextureSpace2DReset LiTextureSpace2DCopy LiTextureSpace2DDestroy LiTextureSpace2DCreate "
     "LiPatternSampleArea LiPatternSamplePoint LiPatternGetArg LiPatternSetArg LiPatternReset "
     "LiPatternCopy LiPatternDestroy LiPatternCreate"},
    {0x50450, "LiPixelPrimitiveGet LiPixelPolygonGet LiPixelPolygonAvailable LiTexturePropertyGet "
              "LiTexturePropertySet LiShaderEvaluateShadeableColour LiShaderLazyEvaluateShadeableColour "
              "LiPrimitiveGetTextureSpace LiPrimitiveSetTextureSpace LiPrimitiveGetMaterial "
              "LiPrimitiveSetMaterial LiBumpSampleArea LiBumpSamplePoint LiBumpDestroy LiBumpTileRead "
              "LiBumpRead"},
    {0x50460, "LiBumpTileCreate LiBumpCreate LiTextureToImage LiTextureSampleArea LiTextureSamplePoint "
              "LiTextureDestroy LiTextureRead LiTextureCreate LiSurfaceCurvature LiAASampleGlobalEnvironment "
              "LiAAEnvironmentSample LiSampleGlobalEnvironment LiEnvironmentSample LiRayTraceAlpha "
              "LiRayTraceReflected LiRayTraceRefracted"},
    {0x50470,
     "LiRayTrace LiTranslucentTerm LiShadowTerm LiSpecularTermWithNormal LiDiffuseTermWithNormal "
     "LiFresnelReflectCoeff LiSpecularDiffuseSchlickTerm LiMicroFacetSchlick "
     "LiSpecularSolidFresnelTerm LiSpecularFresnelTerm LiSpecularSolidTerm LiSpecularTerm LiPhongTerm "
     "LiDiffuseTerm LiAmbientTerm LiReverseNormals"},
    {0x50480, "LiClampNormal LiCalculateNormal3D LiCalculateNormal2D LiFresnelSolidReflect LiFresnelReflect "
              "LiRefract LiReflect LiSplinePoint LiSplineColour LiSplineFloat LiRectWaveIntegration "
              "LiSmoothStep LiTurbulence3SparseConv LiNoise3SparseConv LiTurbulence2SparseConv "
              "LiNoise2SparseConv"},
    {0x50490, "LiTurbulence1SparseConv LiNoise1SparseConv LiTurbulence3Perlin LiNoise3Perlin "
              "LiTurbulence2Perlin LiNoise2Perlin LiTurbulence1Perlin LiNoise1Perlin LiTurbulence3Classic "
              "LiNoise3Classic LiTurbulence2Classic LiNoise2Classic LiTurbulence1Classic LiNoise1Classic "
              "LiTurbulence3 LiNoise3"},
    {0x504A0, "LiTurbulence2 LiNoise2 LiTurbulence1 LiNoise1 LiShadeContextSetBi LiShadeContextGetBi "
              "LiShadeContextSetBo LiShadeContextGetBo LiShadeContextSetFHeight LiShadeContextGetFHeight "
              "LiShadeContextSetFWidth LiShadeContextGetFWidth LiShadeContextSetYf LiShadeContextGetYf "
              "LiShadeContextSetXf LiShadeContextGetXf"},
    {0x504B0, "LiShadeContextSetKMax LiShadeContextGetKMax LiShadeContextSetKMin LiShadeContextGetKMin "
              "LiShadeContextSetKAbs LiShadeContextGetKAbs LiShadeContextSetKMean LiShadeContextGetKMean "
              "LiShadeContextSetKGauss LiShadeContextGetKGauss LiShadeContextSetSpecularPower "
              "LiShadeContextGetSpecularPower LiShadeContextSetPhongPower LiShadeContextGetPhongPower "
              "LiShadeContextSetDt LiShadeContextGetDt"},
    {0x504C0, "LiShadeContextSetDs LiShadeContextGetDs LiShadeContextSetDv LiShadeContextGetDv "
              "LiShadeContextSetDu LiShadeContextGetDu LiShadeContextSetdPdv LiShadeContextGetdPdv "
              "LiShadeContextSetdPdu LiShadeContextGetdPdu LiShadeContextGetV LiShadeContextSetV "
              "LiShadeContextGetU LiShadeContextSetU LiShadeContextSetAlpha LiShadeContextGetAlpha"},
    {0x504D0, "LiShadeContextSetReverse LiShadeContextGetReverse LiShadeContextSetYp LiShadeContextGetYp "
              "LiShadeContextSetXp LiShadeContextGetXp LiShadeContextSetYi LiShadeContextGetYi "
              "LiShadeContextSetXi LiShadeContextGetXi LiShadeContextSetdPdt LiShadeContextGetdPdt "
              "LiShadeContextSetdPds LiShadeContextGetdPds LiShadeContextSetE LiShadeContextGetE"},
    {0x504E0, "LiShadeContextSetTo LiShadeContextGetTo LiShadeContextSetTi LiShadeContextGetTi "
              "LiShadeContextSetCb LiShadeContextGetCb LiShadeContextSetCi LiShadeContextGetCi "
              "LiShadeContextSetT LiShadeContextGetT LiShadeContextSetS LiShadeContextGetS "
              "LiShadeContextSetModI LiShadeContextGetModI LiShadeContextSetI LiShadeContextGetI"},
    {0x504F0, "LiShadeContextSetCo LiShadeContextGetCo LiShadeContextSetN LiShadeContextGetN "
              "LiShadeContextGetDisplacedN LiShadeContextSetNg LiShadeContextGetNg LiShadeContextSetUnitI "
              "LiShadeContextGetUnitI LiShadeContextSetP LiShadeContextGetP LiShadeContextSetPw "
              "LiShadeContextGetPw LiShadeContextSetYo LiShadeContextGetYo LiShadeContextSetXo"},
    {0x50500, "LiShadeContextGetXo LiShadeContextSetVert LiShadeContextGetVert LiShadeContextSetPrim "
              "LiShadeContextGetPrim LiShadeContextPointInTexturePolygon LiShadeContextPointInWorldPolygon "
              "LiShadeContextPointInOffsetPolygon LiShadeContextPolygonDestroy LiShadeContextSetTexValid "
              "LiShadeContextClear LiShadeContextPolygonCreate LiShadeContextReferenceDestroy "
              "LiShadeContextReferenceCreate LiShadeContextDestroy LiShadeContextCreate"},
    {0x50510, "LiShaderContextGetsample_type LiShaderContextGetglob_kt LiShaderContextGetinside_shadow "
              "LiShaderContextGetinside_solid LiShaderContextGetBo LiShaderContextGetBi "
              "LiShaderContextGetFheight LiShaderContextGetFwidth LiShaderContextGetyf LiShaderContextGetxf "
              "LiShaderContextGetkmax LiShaderContextGetkmin LiShaderContextGetkabs LiShaderContextGetkmean "
              "LiShaderContextGetkgauss LiShaderContextGetspecular_power"},
    {0x50520, "LiShaderContextGetphong_power LiShaderContextGetdt LiShaderContextGetds LiShaderContextGetdv "
              "LiShaderContextGetdu LiShaderContextGetdPdv LiShaderContextGetdPdu LiShaderContextGetv "
              "LiShaderContextGetu LiShaderContextGetalpha LiShaderContextGetreverse LiShaderContextGetmodI "
              "LiShaderContextGetunitI LiShaderContextGetyp LiShaderContextGetxp LiShaderContextGetys"},
    {0x50530, "LiShaderContextGetxs LiShaderContextGetyi LiShaderContextGetxi LiShaderContextGetdPdt "
              "LiShaderContextGetdPds LiShaderContextGett LiShaderContextGets LiShaderContextGetI "
              "LiShaderContextGetN LiShaderContextGetNg LiShaderContextGetE LiShaderContextGetP "
              "LiShaderContextGetPw LiShaderContextGetTo LiShaderContextGetTi LiShaderContextGetCb"},
    {0x50540, "LiShaderContextGetCo LiShaderContextGetCi LiShaderClassCreate"},
    {0x50544,
     "LiShaderExecuteEntry LiShaderPopEnvironment LiShaderPushEnvironment LiShaderFindGlobalAddress "
     "LiShaderFindGlobalOffset LiShaderAddGlobal LiShaderGetImage LiMaterialGetFlags LiShaderGetFlags "
     "LiMaterialGetWrappedResolution LiShaderGetWrappedResolution LiShaderEvaluateInverseTone "
     "LiShaderEvaluateTone LiShaderEvaluateAll LiShaderEvaluateTextureCoordinates "
     "LiShaderEvaluateBackground"},
    {0x50554,
     "LiShaderEvaluateTransparency LiShaderEvaluateColour LiShaderGetAverageBackground "
     "LiShaderGetAverageTransparency LiShaderGetAverageColour LiShaderCreateBackgroundTextureMap "
     "LiShaderCreateTransparencyTextureMap LiShaderCreateColourTextureMap LiShadingRequiresUVGlobals "
     "LiScanSampleMethod LiApplyVertexShading LiEmptyPixelShade LiEyeRayShade LiRayShade "
     "LiEyeVertexShade LiVertexShade"},
    {0x50564, "LiShaderExecute LiShadingSetMethod LiShadingInitialisePoint"},
    {0x50568, "LiShadingInitLightsShadingPoint LiShadingTerminateLights LiShadingInitialiseLights "
              "LiShadingTerminateThread LiShadingInitialiseThread LiShadingTerminateImage "
              "LiShadingInitialiseImage LiEnvironmentDestroy LiEnvironmentGet LiEnvironmentSet "
              "LiEnvironmentCreateFixedCube LiEnvironmentCreateCube LiEnvironmentRenderCube "
              "LiShaderAutoSetupPostProcess LiShaderAutoSetupResetBuffer LiShaderAutoSetupSetBuffer"},
    {0x50578,
     "LiShaderAutoSetupGet LiShaderAutoSetupGetArg LiShaderAutoSetupSetArg LiShaderAutoSetupDestroy "
     "LiShaderAutoSetupCreate LiToneListAutoSetup LiInverseToneShade LiToneShade LiToneInverseListGet "
     "LiToneListGet LiToneListSet LiForegroundGet LiForegroundSet LiBackgroundGet LiBackgroundSet "
     "LiLightExtendedInverseFallOff"},
    {0x50588,
     "LiLightExtendedFallOff LiLightInverseFallOff LiLightFallOff LiShadowBoundsReset "
     "LiShadowBoundsGet LiShadowBoundsSet LiLightGetIntensity LiLightGetPrimitive LiLightEvaluatePower "
     "LiLightSampleShadow LiLightListDestroyShadows LiLightListCreateShadows LiLightDestroyShadow "
     "LiLightCreateShadow LiLightListGet LiLightListSet"},
    {0x50598, "LiShaderListCreate LiShaderReferenceCopy LiShaderReferenceRemove LiShaderReferenceAppend "
              "LiShaderReferenceDestroy LiShaderReferenceCreate"},
    {0x5059F,
     "LiMaterialSupportsPatchProps LiMaterialGetId LiMaterialSetId LiMaterialSpecularTransmission "
     "LiMaterialDiffuseReflectance LiMaterialGetGenericPtr LiMaterialSetGenericPtr LiMaterialSetColour "
     "LiMaterialGetAverageColour LiMaterialGetShader LiMaterialSetShaderByPrototype "
     "LiMaterialSetShader LiMaterialGetTextureSpace LiMaterialSetTextureSpace "
     "LiMaterialDecrementReferenceCount LiMaterialIncrementReferenceCount"},
    {0x505AF,
     "LiMaterialReset LiMaterialIsOpaque LiMaterialCompare LiMaterialDestroy LiMaterialCopy "
     "LiMaterialCreate LiShaderGetGlobalUse LiShaderSetGlobalUse LiShaderUseGlobal LiShaderGetGlobals "
     "LiShaderGetEntry LiShaderSetEntry LiShaderPrototypeCommit LiShaderPrototypeCreate "
     "LiStringTableRead LiStringTableCreate"},
    {0x505BF, "LiShaderDecrementReferenceCount LiShaderIncrementReferenceCount LiShaderGetId LiShaderSetId "
              "LiShaderGlobalsReset LiDataDictionaryDestroy LiDataDictionaryAdd LiDataDictionaryFindHistory "
              "LiDataDictionaryFindDefinition LiDataDictionaryGet LiShaderSetColour LiShaderGetPredefinedArg "
              "LiShaderSetPredefinedArg LiShaderGetArgById LiShaderSetArgById LiShaderGetArg"},
    {0x505CF,
     "LiShaderSetArg LiShaderArgFindFromName LiShaderPrototypeOverride LiShaderPrototypeEnquire "
     "LiShaderGetShaderPrototype LiShaderPrototypeFindFromName LiShaderParameterEnquire "
     "LiShaderEnquire LiShaderAutoSetup LiShaderInverse LiShaderAliasPostrender LiShaderAliasPrerender "
     "LiShaderPostrender LiShaderPrerender LiShaderReset LiShaderCompare"},
    {0x505DF, "LiShaderCopy LiShaderDestroy LiShaderReplace LiShaderCreate LiShaderGetPrototypes "
              "LiShadingDebugDump LiShaderPrototypeCreateInstance LiShaderPrototypeDestroyInstance "
              "LiShaderPrototypeSetArg LiShaderPrototypeGetArg LiShaderPrototypeGetEntryCode "
              "LiShaderPrototypeSetEntryCode LiShaderPrototypeRegister LiShaderPrototypeUnregister "
              "LiShaderAutoSetupSet LiShaderAutoSetupSetBuffer"},
    {0x505EF, "RlShaderPrototypeLatestVersionGet LiLightSetMethod LiLightShadowMapDestroy "
              "LiLightOmniShadowMapCreate LiLightOmniIlluminateRay LiLightOmniShadowMapValidate "
              "LiLightShadowMapSetSampling LiLightPointEvaluateColour LiLightCalculateShadowType "
              "LiLightGenericRayDataCreate LiLightGenericRayDataDestroy LiPipelineBegin LiPipelineEnd "
              "LiPipelineHasTransparency LiPipelineExecuteColour LiPipelineExecuteDisplacement"},
    {0x505FF, "LiPipelineExecuteTextureSpace LiPipelineExecuteTransparency LiPipelineExecuteForeground "
              "LiPipelineExecuteReflectance LiPipelineExecuteMaterialTextureSpace "
              "LiPipelineInitialiseTransparency LiPipelineSetVertexData LiPipelineGetVertexData"},
    {0x5060E, "LiPhotonEmittersDestroy LiPhotonEmitterWeight LiPhotonEmitterEmit LiPhotonEmittersCreate "
              "LiLightIrradianceAtPoint LiLightGroupReferenceCopy LiLightGroupReferenceRemove "
              "LiLightGroupReferenceAppend LiLightGroupReferenceDestroy LiLightGroupReferenceListCreate "
              "LiLightGroupReferenceCreate LiLightGroupListGet LiLightGroupListSet "
              "LiShadingInitialiseLightsFromLightGroup LiLightGroupGetArg LiLightGroupSetArg"},
    {0x5061E, "LiLightGroupGetId LiLightGroupSetId LiLightGroupGetLights LiLightGroupAddLights "
              "LiLightGroupDestroy LiLightGroupCopy LiLightGroupCreate LiReflectanceClassGetMethod "
              "LiReflectanceClassSetMethod LiReflectanceClassSetData LiReflectanceClassGetData "
              "LiReflectanceClassGetId LiReflectanceClassThreadData LiReflectanceClassFindById "
              "LiReflectanceClassGetNextId LiReflectanceClassDestroy"},
    {0x5062E,
     "LiReflectanceClassCreate LiMaterialPluginLightGetData LiMaterialPluginLightSetData "
     "LiMaterialPluginLightListGet LiMaterialPluginLightIsAttached LiMaterialPluginLightDetach "
     "LiMaterialPluginLightAttach LiShadingPluginLightListSet LiShadingPluginLightListGet "
     "LiShadingPluginLightIsRegistered LiShadingPluginLightUnregister "
     "LiShadingPluginLightRegisterAsFirst LiShadingPluginLightRegister LiShadingPluginLightCallBackGet "
     "LiShadingPluginLightCallBackSet LiShadingPluginLightGetData"},
    {0x5063E, "LiShadingPluginLightSetData LiShadingPluginLightDestroy LiShadingPluginLightCreate "
              "LiPluginLightListRemove LiPluginLightListCopy LiPluginLightReferenceCopy "
              "LiPluginLightReferenceRemove LiPluginLightReferenceAppend LiPluginLightListDestroy "
              "LiPluginLightReferenceDestroy LiPluginLightReferenceCreate LiLightDistantIlluminateRay "
              "LiLightSpotIlluminateRay LiLightIlluminateRay LiLightRayDataDestroy LiLightRayDataCreate"},
    {0x5064E,
     "LiRayClipToSphere LiRayClipToCone LiRayClipToBounds LiLightMediumShaderDensity "
     "LiLightMediumDestroy LiLightMediumCreate LiLightDistantEvaluateColour "
     "LiLightApproximateHardShadow LiLightEvaluateTransparentHardShadow "
     "LiLightEvaluateTransparentSoftShadow LiLightEvaluateHardShadow LiLightEvaluateSoftShadow "
     "LiLightPointToPointTransparentHardShadow LiLightPointToPointHardShadow LiLightGetShadowDistance "
     "LiLightPointToPointSoftShadow"},
    {0x5065E,
     "LiLightAreaShadowMapValidate LiLightAreaShadowMapCreate LiLightOrthoShadowMapValidate "
     "LiLightOrthoShadowMapCreate LiLightDistantShadowMapValidate LiLightDistantShadowMapCreate "
     "LiLightSpotShadowMapValidate LiLightSpotShadowMapCreate LiLightShadowMapGetValid "
     "LiLightShadowMapSetValid LiLightCalculateUpVector LiLightCalculateScreen LiLightSampleListCreate "
     "LiLightSampleVisibleListCreate LiLightSampleVisibleRemove LiLightSampleVisibleAppend"},
    {0x5066E, "LiLightSampleReferenceRemove LiLightSampleReferenceAppend LiLightSampleReferenceDestroy "
              "LiLightSampleReferenceCreate LiLightSampleCopy LiLightSampleDestroy LiLightSampleCreate "
              "LiLightContextDestroy LiLightContextFill LiLightContextCreate LiLightSetFallOffData "
              "LiLightGetFallOffData LiLightGetMethod LiLightAliasGetLight LiLightAliasDestroy "
              "LiLightAliasCreate"},
    {0x5067E, "LiLightGenericLightInitialise LiLightGenericLightDestroy LiLightGenericLightCreate "
              "LiShadingGetVisibleSamples LiLightIlluminatePoint LiGenericReflectanceTerm "
              "LiLightShadingTerminate LiLightShadingInitialise LiLightShadingThreadEnd "
              "LiLightShadingThreadBegin LiLightShadingEnd LiLightShadingBegin LiEnvironmentCreateCross "
              "LiEnvironmentCreateSphere LiEnvironmentCreateFixedCross LiAAContextScnReset"},
    {0x5068E,
     "LiAAContextPwReset LiAAContextStReset LiAAContextPolygonInitialise LiAAContextVertexShadeEnd "
     "LiAAContextVertexShadeBegin LiAAContextTermThread LiAAContextInitThread LiAAContextFilteringEnd "
     "LiAAContextFilteringBegin LiAAContextSecondaryRayEnd LiAAContextSecondaryRayBegin "
     "LiAAContextRefractedRayEnd LiAAContextRefractedRayBegin LiAAContextReflectedRayEnd "
     "LiAAContextReflectedRayBegin LiAAContextShadowEnd"},
    {0x5069E, "LiAAContextShadowBegin LiAAContextLightsEnd LiAAContextLightsBegin LiAAContextBackSampleEnd "
              "LiAAContextBackSampleBegin LiAAContextFrontSampleEnd LiAAContextFrontSampleBegin "
              "LiAAContextGetSPPCoordsPwN LiAAContextGetSPPCoordsPw LiAAContextGetSPPCoordsP "
              "LiAAContextGetDecomposedSTArea LiAAContextGetPPAreaPoly LiAAContextGetSTAreaPoly "
              "LiAAContextViewReset LiAAContextPReset LiAAContextUpdateForShadowTest"},
    {0x506AE,
     "LiAAContextUpdateForUndefSecondaryRay LiAAContextUpdateForRefractedRay "
     "LiAAContextUpdateForReflectedRay LiAAContextUpdateForFiltering LiAAContextSetForScreenSample "
     "LiAAContextPop LiAAContextPush LiAAContextGetEnabled LiAAContextSetEnabled LiAAContextSet "
     "LiAAContextGet LiAAContextSetDefaults LiAAContextGetShadingContext LiAAContextSetShadingContext "
     "LiAAContextSetSoftness LiAAContextSTSetArg"},
    {0x506BE, "LiAAContextPPSetArg LiAAContextSTGetArg LiAAContextPPGetArg LiAAContextSTConfigure "
              "LiAAContextPPConfigure LiAAContextCopy LiAAContextDestroy LiAAContextCreate "
              "LiShaderPrepareVertex LiEnvironmentCreate LiEnvironmentDetectMapType"},
    {0x50708, "LiLightClippedSpotShadowMapCreate LiLightClippedSpotShadowMapValidate "
              "LiLightClippedOrthoShadowMapCreate LiLightClippedOrthoShadowMapValidate "
              "LiLightConfinedDistantIlluminateRay"},
};

// Expands the runs into one entry per code. The code is the key, not the name, because a name can
// occur under more than one code, while a code hands out one thing at most. A code that no run
// covers gets no entry, and the test below reads that absence as "hands out nothing".
std::map<LtNat32, std::string> Expected()
{
    // Assigning through the index operator overwrites silently, so if two runs overlapped, the
    // later one in the array would win. The map would then hold fewer entries than there are
    // names, which the caller's check of the size brings to light.
    std::map<LtNat32, std::string> byCode;
    for (const Run &run : kExpected) {
        // Extraction from the stream splits on whitespace and skips repeats of it, so a trailing
        // blank or a double one between names does not yield an empty name or use up a code.
        std::istringstream names(run.names);
        // The counter starts afresh from each run's own first code and does not carry over from
        // the previous run. That is what lets the runs leave gaps between them.
        LtNat32 code = run.first;
        // The extraction is the loop's condition, so the body runs only once a name has been read,
        // and the code advances only after that name is stored. For the run at 0x50540 this stores
        // 0x50540, 0x50541 and 0x50542; the fourth read fails and 0x50543 stays without an entry.
        for (std::string name; names >> name; ++code)
            byCode[code] = name;
    }
    return byCode;
}

} // namespace

// Walks the whole code range through the lookup function and compares each answer with the
// expanded runs, then looks at the table itself for its order and its two ends. Names are what is
// compared here; the test after this one looks at a function's address.
TEST(HandOutTable, EveryCodeHandsOutWhatTheBindingOrderSays)
{
    // Expanded once and kept for the whole test, since it is searched for each code in the loop
    // below.
    const std::map<LtNat32, std::string> expected = Expected();
    // Guards the expectation itself before anything is measured against it. The three runs below
    // 0x50400 give 5 + 1 + 12 = 18 codes, those from 0x50400 to 0x506C8 give 713 less 10 gaps =
    // 703, and the last run gives 5, which makes 726. Overlapping runs or two names fused by a
    // lost blank lower the total. When a code is added or withdrawn, this number and the one
    // compared with the answered count have to change with it.
    ASSERT_EQ(expected.size(), 726u);
    // Filled in by the call below through its address. Starting from zero means that a count left
    // unset fails the comparison with 726 and is not read as an arbitrary value.
    size_t count = 0;
    const RlHandOutEntry *table = RlHandOutTable(&count);
    // An assertion that ends the test, because the count later serves as the bound for indexing
    // the table. Once it holds, the count is 726, so both the first and the last element exist.
    ASSERT_EQ(count, expected.size());
    // Counts the codes in the walk that the runs expect to answer, not the entries the lookup
    // returned. It shows afterwards whether the walk reached every expected code.
    size_t answered = 0;
    // Goes one step past the last code, so the lookup is also asked about 0x5070D, just beyond the
    // end, where it has to return null. With 1804 codes in the range this makes 1805 lookups, of
    // which 726 should find an entry and 1079 should not.
    for (LtNat32 code = kRlHandOutFirst; code <= kRlHandOutLast + 1; ++code) {
        // The lookup is asked before it is known whether the code is expected, so gaps and filled
        // codes take the same path, and only the judgement of the answer differs.
        const RlHandOutEntry *entry = RlHandOutFind(code);
        auto wanted = expected.find(code);
        // In a gap the lookup must return no entry at all; an entry with an empty function would
        // not do.
        if (wanted == expected.end()) {
            // This check does not stop the test, so a single run of the test lists all the gaps
            // that answer wrongly. The code is printed in hexadecimal to match the way the runs
            // are written.
            EXPECT_EQ(entry, nullptr) << std::hex << code;
            // Needed because the iterator is at the end of the map here, and the lines below read
            // the expected name through it.
            continue;
        }
        // Raised ahead of the checks on the entry, so it depends only on the expected codes and
        // the bounds of the walk, not on what the entry contains.
        ++answered;
        // Stops the test when an expected code has no entry, since the next lines read through the
        // pointer. The message carries the expected name, because there is no entry to take one
        // from.
        ASSERT_NE(entry, nullptr) << std::hex << code << " " << wanted->second;
        // Rebuilds the notation of the runs from the entry. The prefix makes the kind of entry
        // part of the comparison: a plain function entry called rayTraceHook gives "rayTraceHook"
        // and does not match the "hook:rayTraceHook" expected at 0x50008, even though the stored
        // name is the same.
        const std::string name = entry->hook ? std::string("hook:") + entry->name : entry->name;
        EXPECT_EQ(name, wanted->second) << std::hex << code;
        // An entry marked as a hook names a field and must not carry a function of its own as
        // well, so that what it stands for is never ambiguous.
        if (entry->hook) {
            EXPECT_EQ(entry->function, nullptr) << entry->name;
        }
    }
    // Differs from the size check above in what it proves: that one counts the expected codes,
    // this one counts those the walk came across. A run with a mistyped first code far outside the
    // range would still add up to 726 names, but its codes would never be visited and this count
    // would fall short.
    EXPECT_EQ(answered, 726u);
    // The walk takes its bounds from these two constants, so a narrowed range would quietly leave
    // codes untested. The width comes from the codes themselves: 0x5070C - 0x50001 + 1 is 0x70C,
    // or 1804, made up of 726 filled codes and 1078 gaps.
    EXPECT_EQ(kRlHandOutLast - kRlHandOutFirst + 1, 1804u);
    // In code order, each code once.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(table[i - 1].code, table[i].code) << i;
    // Together with the strictly rising order checked just above, the two end comparisons confine
    // every entry of the table to the range. The first and last codes must therefore themselves be
    // filled, not merely be limits.
    EXPECT_EQ(table[0].code, kRlHandOutFirst);
    EXPECT_EQ(table[count - 1].code, kRlHandOutLast);
}

// A plug-in library may bind this function by either code and has to reach the same one. The walk
// above compares names alone, so it would not notice two entries with equal names that lead to
// different functions.
TEST(HandOutTable, TheSameFunctionUnderTwoCodesIsOneAddress)
{
    // Each of these codes is the last of sixteen in its run: 0x505DF + 15 is 0x505EE, and 0x50568
    // + 15 is 0x50577. Both positions hold the same name in the runs, so a shift in either run has
    // to be followed here.
    const RlHandOutEntry *a = RlHandOutFind(0x505EE), *b = RlHandOutFind(0x50577);
    // Both pointers are checked with assertions that end the test, because the comparisons below
    // read through them.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compares the characters, since the names are C strings and a plain equality check would
    // compare their addresses. Confirming both names first also shows that the two codes still
    // refer to the intended function, so that a mismatch in the next check concerns the address
    // alone.
    EXPECT_STREQ(a->name, "LiShaderAutoSetupSetBuffer");
    EXPECT_STREQ(b->name, "LiShaderAutoSetupSetBuffer");
    // Compares the addresses themselves, so two separate wrappers with the same behaviour would
    // fail here.
    EXPECT_EQ(a->function, b->function);
}
