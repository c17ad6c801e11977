/*
 * Turns the name of a script constant into its number by a linear search of a compiled-in array,
 * and hands out that array together with a second one that divides it into enumerations. The two
 * Lookup overloads report a miss through their result, while GetEnum narrows a script's wide
 * string, goes through the same search and throws on a miss. The groups refer to constants by
 * index and count, so the order of the constants and the numbers in the groups have to change
 * together. Both arrays are constant, so no call depends on an earlier one.
 */
#include "constants/ScriptConstantTable.h"

#include <cstring>

namespace
{
// The constants, one enumeration after another in the type library's order;
// values repeat across and within enumerations (flag sets of several
// plug-in kinds share bits).
constexpr ScriptConstant kConstants[] = {
    // tkEFileAsType
    {"eFileType_AUTO", 0},
    {"eFileType_TKC", 1},
    {"eFileType_TKD", 2},
    {"eFileType_TKF", 3},
    // tkEPublishFlags
    {"ePublishFlag_PASSWORD", 1},
    {"ePublishFlag_DISPLAY_ON_OPEN", 2},
    {"ePublishFlag_NEW", 4},
    {"ePublishFlag_EXPIRES", 16},
    {"ePublishFlag_RESAVED", 32},
    {"ePublishFlag_ALLOW_RESAVE", 64},
    {"ePublishFlag_DISPLAY_AT_PASSWORD", 128},
    // tkESearchMode
    {"eSearchMode_SELECTED_PATHS", 1},
    {"eSearchMode_BELOW_SELECTED_PATHS", 2},
    {"eSearchMode_ALL_PATHS", 3},
    // tkEURLDisplayType
    {"eURLDisplayType_TEXT", 0},
    {"eURLDisplayType_ICON", 1},
    // tkELinearUnits
    {"eLinearUnits_METRES", 0},
    {"eLinearUnits_CENTIMETRES", 1},
    {"eLinearUnits_MILLIMETRES", 2},
    {"eLinearUnits_FEET", 3},
    {"eLinearUnits_INCHES", 4},
    // tkEAngularUnits
    {"eAngularUnits_DEGREES", 0},
    {"eAngularUnits_RADIANS", 1},
    // tkEUtilObjType
    {"eUtilObjType_Reserved", 0},
    {"eUtilObjType_tkUResource", 1},
    // tkEStdName
    {"eStdName_USER_NAME", 0},
    {"eStdName_CLASS_USER_NAME", 1},
    {"eStdName_CLASS_NAME", 2},
    {"eStdName_CLASS_NODE", 3},
    {"eStdName_CLASS_MATERIAL", 4},
    {"eStdName_CLASS_TRANSFORM", 5},
    {"eStdName_CLASS_URL", 6},
    {"eStdName_TEXT_TEXT", 7},
    {"eStdName_PARTITION_FILENAME", 8},
    // tkEFindCondition
    {"eFind_FIND_NEVER", 0},
    {"eFind_HAS_ATTRIB", 1},
    {"eFind_HAS_NO_ATTRIB", 2},
    {"eFind_HAS_PROP", 3},
    {"eFind_HAS_NO_PROP", 4},
    {"eFind_SAME_TYPE", 5},
    {"eFind_EQUAL", 6},
    {"eFind_NOT_EQUAL", 7},
    {"eFind_LT", 8},
    {"eFind_LE", 9},
    {"eFind_GE", 10},
    {"eFind_GT", 11},
    {"eFind_CONTAINS", 12},
    {"eFind_WILDCARD", 13},
    {"eFind_WITHIN_DAY", 14},
    {"eFind_WITHIN_WEEK", 15},
    // tkEAnimSmoothing
    {"eAnimSmoothing_NONE", 0},
    {"eAnimSmoothing_SYNC", 1},
    {"eAnimSmoothing_SPLINE", 2},
    // tkESavedViewType
    {"eSavedViewType_View", 0},
    {"eSavedViewType_Anim", 1},
    {"eSavedViewType_Cut", 2},
    {"eSavedViewType_Folder", 4},
    // tkEParadigm
    {"eParadigm_FIXED", 0},
    {"eParadigm_SWIVEL", 1},
    {"eParadigm_EXAMINE", 2},
    {"eParadigm_WALK", 3},
    {"eParadigm_FLY", 4},
    {"eParadigm_TURNTABLE", 5},
    {"eParadigm_APPLICATION", 6},
    {"eParadigm_ZOOM", 7},
    {"eParadigm_PAN_LOCAL", 8},
    {"eParadigm_PAN_WORLD", 9},
    {"eParadigm_SWIVEL_WORLD", 10},
    {"eParadigm_ORBIT_WORLD", 11},
    {"eParadigm_ZOOM_BOX", 12},
    {"eParadigm_NUM_PARADIGMS", 13},
    // tkELighting
    {"eLighting_NO_LIGHTING", 0},
    {"eLighting_USER_LIGHTING", 1},
    {"eLighting_HEAD_LIGHTING", 2},
    {"eLighting_FULL_LIGHTING", 3},
    {"eLighting_NUM_LIGHTING", 4},
    // tkERenderStyle
    {"eRenderStyle_FULL_RENDER", 0},
    {"eRenderStyle_PREVIEW_RENDER", 1},
    {"eRenderStyle_SHADED_RENDER", 2},
    {"eRenderStyle_WIRE_RENDER", 3},
    {"eRenderStyle_HLINE_RENDER", 4},
    {"eRenderStyle_NUM_RENDER", 5},
    // tkEObjectType
    {"eObjectType_Reserved", 0},
    {"eObjectType_tkLBox3f", 1},
    {"eObjectType_tkLPos3f", 2},
    {"eObjectType_tkLVec3f", 3},
    {"eObjectType_tkNvViewPoint", 4},
    {"eObjectType_tkNvCamera", 5},
    {"eObjectType_tkOpAnimView", 6},
    {"eObjectType_tkOpAnonView", 7},
    {"eObjectType_tkOpComment", 8},
    {"eObjectType_tkOpCutView", 9},
    {"eObjectType_tkOpFolderView", 10},
    {"eObjectType_tkOpView", 11},
    {"eObjectType_tkLRotation3f", 12},
    {"eObjectType_tkOaClipPlane", 13},
    {"eObjectType_tkLUnitVec3f", 14},
    {"eObjectType_tkLPlane3f", 15},
    {"eObjectType_tkOpSelectionSet", 16},
    {"eObjectType_tkOaPath", 17},
    {"eObjectType_tkOpSelection", 18},
    {"eObjectType_tkOcdCollidorTest", 19},
    {"eObjectType_tkOaProperty", 20},
    {"eObjectType_tkOaSpotLight", 21},
    {"eObjectType_tkOaPointLight", 22},
    {"eObjectType_tkOaDistantLight", 23},
    {"eObjectType_tkLTransform3f", 24},
    {"eObjectType_tkOaNat64Attribute", 25},
    {"eObjectType_tkOaNameAttribute", 26},
    {"eObjectType_tkOaTextAttribute", 27},
    {"eObjectType_tkOaURLAttribute", 28},
    {"eObjectType_tkOaMaterial", 29},
    {"eObjectType_tkOaPropertyAttribute", 30},
    {"eObjectType_tkOpFind", 31},
    {"eObjectType_tkOpFindCondition", 32},
    {"eObjectType_tkOpFindSpec", 33},
    {"eObjectType_tkOpUserSelectionTreeSpec", 34},
    {"eObjectType_tkOpUserFindSpec", 35},
    {"eObjectType_tkURL", 36},
    {"eObjectType_tkURLOverride", 37},
    {"eObjectType_tkSmartTagsOpts", 38},
    {"eObjectType_tkOaPropertyVec", 39},
    {"eObjectType_tkOaPublishAttribute", 40},
    // tkEProjection
    {"eProjection_PERSPECTIVE", 0},
    {"eProjection_ORTHOGRAPHIC", 1},
    // plug-in types (the kernel's, not the type library's)
    {"ePluginType_SCENE", 0},
    {"ePluginType_SET", 1},
    {"ePluginType_EXPORT", 2},
    {"ePluginType_POLICY", 3},
    {"ePluginType_PROPERTY", 4},
    {"ePluginType_COLLIDOR", 5},
    {"ePluginType_COLLIDOR_REPORT", 6},
    {"ePluginType_COMMENT", 7},
    {"ePluginType_GUI", 8},
    {"ePluginType_VISTREL", 9},
    {"ePluginType_SELECTION_TREE", 10},
    {"ePluginType_PROPERTY2", 11},
    {"ePluginType_CHRONEL", 12},
    {"ePluginType_ANIM_SEQ_FACTORY", 13},
    {"ePluginType_VIEW_RENDERER_FACTORY", 14},
    {"ePluginType_MULTI_PROPERTY", 15},
    {"ePluginType_IMAGE_FORMAT", 16},
    {"ePluginType_ANIM_FORMAT", 17},
    {"ePluginType_INPUT", 18},
    // tkECaps
    {"eCap_LOAD", 1},
    {"eCap_SAVE", 2},
    {"eCap_LOAD_PROGRESS", 4},
    {"eCap_SAVE_PROGRESS", 8},
    {"eCap_RESOLVE_XREFS", 16},
    {"eCap_BACKGROUND", 32},
    {"eCap_RENDER", 64},
    {"eCap_EXTERNAL_CACHE", 128},
    {"eCap_CACHE_IN_FILE", 256},
    {"eCap_DONT_CACHE", 512},
    {"eCap_SCENE_XREFS", 1024},
    {"eCap_INITIAL_VIEW", 2048},
    {"eCap_EXPORT_PROGRESS", 1},
    {"eCap_EXPORT_EXPLICIT", 2},
    {"eCap_EXPORT_CONTEXT_ITEM", 4},
    {"eCap_EXPORT_TO_FILE", 128},
    {"eCap_EXPORT_TOOL", 256},
    {"eCap_EXPORT_DIALOG", 512},
    {"eCap_EXPORT_HELP", 1024},
    {"eCap_POLICY_BACKGROUND", 1},
    {"eCap_POLICY_LIGHTS", 2},
    {"eCap_POLICY_PRIORITY", 4},
    {"eCap_PROPERTY_NAME", 1},
    {"eCap_PROPERTY_TEXT", 2},
    {"eCap_PROPERTY2_CLASS", 1},
    {"eCap_PROPERTY2_ADD", 2},
    {"eCap_PROPERTY2_NAME", 4},
    {"eCap_PROPERTY2_PROPS", 8},
    {"eCap_PROPERTY2_REPLACE", 16},
    {"eCap_COLLIDOR_IGNORE", 1},
    {"eCap_COLLIDOR_IGNORE_SLOW", 2},
    {"eCap_COMMENT_IMAGELIST", 1},
    {"eCap_COMMENT_POSITION", 2},
    {"eCap_COMMENT_BOUNDS", 4},
    {"eCap_REQUIRED_PLUGIN", 16777216},
    {"eCap_IGNORE_LOAD_ERROR", 33554432},
    {"eCap_OPTIONAL_PLUGIN", 67108864},
    {"eCap_NO_DELAY", 268435456},
    {"eCap_NO_USER_PARAMS", 1073741824},
    {"eCap_CUSTOM_OPTION", 536870912},
    // tkEExportStatus
    {"eExport_OK", 0},
    {"eExport_CANT_OPEN", 1},
    {"eExport_NO_ROOM", 2},
    {"eExport_FAIL", 3},
    {"eExport_UNIMPLEMENTED", 4},
    {"eExport_CANCELED", 5},
    {"eExport_NA", 6},
    // tkEFileAction
    {"eFileAction_FAIL_DOWNLOAD", 1},
    {"eFileAction_FAIL_STILL_DOWNLOADING", 2},
    {"eFileAction_FAIL_FILENAME", 3},
    {"eFileAction_FAIL_OPEN", 4},
    {"eFileAction_SAVE_REFUSED", 7},
    {"eFileAction_SAVE_FAILED", 8},
    {"eFileAction_FAIL_FILE_CORRUPT", 9},
    {"eFileAction_FAIL_UNSUPPORTED", 10},
    {"eFileAction_FAIL_BAD_VERSION", 11},
    {"eFileAction_FAIL_UNIMPLEMENTED", 12},
    {"eFileAction_FAIL_CANCELED", 13},
    // tkECollidorTestStatus
    {"eCollidorTestStatus_NEW", 0},
    {"eCollidorTestStatus_OLD", 1},
    {"eCollidorTestStatus_PARTIAL", 2},
    {"eCollidorTestStatus_OK", 3},
    {"eCollidorTestStatus_NUM", 4},
    // tkECollidorTestToleranceType
    {"eTOLERANCE_HARD", 0},
    {"eTOLERANCE_CLEARANCE", 1},
    {"eTOLERANCE_NUM", 2},
    // tkECollidorTestIntersectionMethod
    {"eMETHOD_FACET", 0},
    {"eMETHOD_FACET_TOUCH", 1},
    {"eMETHOD_MESH", 2},
    // tkETestResultStatus
    {"eTestResultStatus_NEW", 0},
    {"eTestResultStatus_ACTIVE", 1},
    {"eTestResultStatus_APPROVED", 2},
    {"eTestResultStatus_RESOLVED", 3},
    {"eTestResultStatus_NUM", 4},
    {"eTestResultStatus_UNMERGED", 256},
    // tkEClipPlaneAlignment
    {"eAlignment_NONE", 0},
    {"eAlignment_VIEW", 1},
    {"eAlignment_BACK", 2},
    {"eAlignment_FRONT", 3},
    {"eAlignment_LEFT", 4},
    {"eAlignment_RIGHT", 5},
    {"eAlignment_TOP", 6},
    {"eAlignment_BOTTOM", 7},
    // tkENavigationMode
    {"eNavigationMode_NONE", -1},
    {"eNavigationMode_Normal", 0},
    {"eNavigationMode_Select", 1},
    {"eNavigationMode_User1", 2},
    {"eNavigationMode_User2", 3},
    {"eNavigationMode_User3", 4},
    {"eNavigationMode_Custom", 5},
    {"eNavigationMode_ADV_SELECT_BOX", 100},
    {"eNavigationMode_REDLINE_PEN", 200},
    {"eNavigationMode_REDLINE_LINE", 201},
    {"eNavigationMode_REDLINE_ELLIPSE", 202},
    {"eNavigationMode_REDLINE_CLOUD", 203},
    {"eNavigationMode_REDLINE_LINESTRING", 204},
    {"eNavigationMode_MEASURE_POINT_TO_POINT", 300},
    {"eNavigationMode_MEASURE_POINT_TO_MANY_POINTS", 301},
    {"eNavigationMode_MEASURE_POINT_STRING", 302},
    {"eNavigationMode_MEASURE_ACCUMULATIVE_POINTS", 303},
    {"eNavigationMode_MEASURE_ANGLE", 304},
    {"eNavigationMode_MEASURE_AREA", 305},
    // tkESelectionBehaviour
    {"eSelectionBehaviour_BY_MODEL", 0},
    {"eSelectionBehaviour_BY_LAYER", 1},
    {"eSelectionBehaviour_FIRST_OBJECT", 2},
    {"eSelectionBehaviour_LAST_UNIQUE", 3},
    {"eSelectionBehaviour_GEOMETRY", 4},
    {"eSelectionBehaviour_UNIQUE_EQUIVALENT_GEOMETRY", 5},
    {"eSelectionBehaviour_NO_SELECTION_CHANGE", 6},
    {"eSelectionBehaviour_LAST_COMPOSITE", 7},
    // tkEPickFlags
    {"ePickFlag_NONE", 0},
    {"ePickFlag_EDGE_0_1", 1},
    {"ePickFlag_EDGE_1_2", 2},
    {"ePickFlag_EDGE_2_0", 4},
    {"ePickFlag_EDGE", 7},
    {"ePickFlag_VERTEX_0", 16},
    {"ePickFlag_VERTEX_1", 32},
    {"ePickFlag_VERTEX_2", 64},
    {"ePickFlag_VERTEX", 112},
    {"ePickFlag_LINE_VERTEX_0", 65536},
    {"ePickFlag_LINE_VERTEX_1", 131072},
    {"ePickFlag_LINE_VERTEX", 196608},
    {"ePickFlag_POINT", 256},
    {"ePickFlag_DISTANCE", 512},
    {"ePickFlag_NEAR_THRESHOLD", 4096},
    {"ePickFlag_CENTER", 8192},
    {"ePickFlag_CENTER_EXACT_SURFACE", 16384},
    // tkEAnimationCmd
    {"eCmd_Rewind", 0},
    {"eCmd_StepBack", 1},
    {"eCmd_ReversePlay", 2},
    {"eCmd_Record", 3},
    {"eCmd_Pause", 4},
    {"eCmd_Stop", 5},
    {"eCmd_Play", 6},
    {"eCmd_StepForward", 7},
    {"eCmd_FForward", 8},
    {"eCmd_Erase", 9},
    {"eCmd_UpdateRewind", 10},
    {"eCmd_UpdateStepBack", 11},
    {"eCmd_UpdateReversePlay", 12},
    {"eCmd_UpdateRecord", 13},
    {"eCmd_UpdatePause", 14},
    {"eCmd_UpdateStop", 15},
    {"eCmd_UpdatePlay", 16},
    {"eCmd_UpdateStepForward", 17},
    {"eCmd_UpdateFForward", 18},
    {"eCmd_UpdateErase", 19},
    // tkEAnimCmdFlags
    {"eAnim_Enabled", 1},
    {"eAnim_Disabled", 2},
    {"eAnim_StatusChecked", 4},
    {"eAnim_StatusUnchecked", 8},
    {"eAnim_StatusNone", 16},
    // tkECameraMode
    {"eCameraMode_FirstPerson", 0},
    {"eCameraMode_ThirdPerson", 1},
    // tkEVertexProperty
    {"eNONE", 0},
    {"eNORMAL", 1},
    {"eCOLOR", 2},
    {"eTEX_COORD", 4},
    // tkECanTake
    {"eCanTake_DEFAULT", 0},
    {"eCanTake_CONTENTS_TEXT", 1},
    {"eCanTake_CONTENTS_PROPERTIES", 2},
    // tkECollidorIgnore
    {"eIgnore_NONE", 0},
    {"eIgnore_LAYER", 2},
    {"eIgnore_PARTITION", 4},
    {"eIgnore_GROUP", 8},
    {"eIgnore_CUSTOM_01", 16},
    {"eIgnore_CUSTOM_02", 32},
    {"eIgnore_CUSTOM_03", 64},
    {"eIgnore_CUSTOM_04", 128},
    {"eIgnore_CUSTOM_05", 256},
    {"eIgnore_CUSTOM_06", 512},
    {"eIgnore_CUSTOM_07", 1024},
    {"eIgnore_CUSTOM_08", 2048},
    {"eIgnore_CUSTOM_09", 4096},
    {"eIgnore_CUSTOM_10", 8192},
    // tkETextureSpaceMapping
    {"eTextureSpaceMapping_BOX", 0},
    {"eTextureSpaceMapping_PLANE", 1},
    {"eTextureSpaceMapping_CYLINDER", 2},
    {"eTextureSpaceMapping_SPHERE", 3},
    {"eTextureSpaceMapping_FOLD", 4},
    {"eTextureSpaceMapping_EXPLICIT", 5},
    // tkEShaderClass
    {"eShaderClass_COLOR", 0},
    {"eShaderClass_REFLECTANCE", 1},
    {"eShaderClass_TRANSPARENCY", 2},
    {"eShaderClass_DISPLACEMENT", 3},
    {"eShaderClass_TEXTURE_SPACE_2D", 4},
    {"eShaderClass_TEXTURE_SPACE_3D", 5},
    {"eShaderClass_BACKGROUND", 6},
    // tkEApplyFlags
    {"eApplyFlags_NONE", 0},
    {"eApplyFlags_ALL_INSTANCES", 1},
    {"eApplyFlags_NO_OVERRIDE_CURRENT", 2},
    {"eApplyFlags_CURRENT_SEL_ONLY", 4},
    // tkESelTreeTextFormat
    {"eSelTreeTxtFmt_NORMAL", 0},
    {"eSelTreeTxtFmt_BOLD", 1},
    // tkESelTreeIcon
    {"tkESelTreeIcon_UNKNOWN_NORMAL", 0},
    {"tkESelTreeIcon_MODEL_NORMAL", 1},
    {"tkESelTreeIcon_LAYER_NORMAL", 2},
    {"tkESelTreeIcon_GROUP_NORMAL", 3},
    {"tkESelTreeIcon_COMPOSITE_NORMAL", 4},
    {"tkESelTreeIcon_INSERT_GROUP_NORMAL", 5},
    {"tkESelTreeIcon_INSERT_GEOMETRY_NORMAL", 6},
    {"tkESelTreeIcon_GEOMETRY_NORMAL", 7},
    {"tkESelTreeIcon_SELECTION_SET_NORMAL", 8},
    {"tkESelTreeIcon_FIND_SET_NORMAL", 9},
    {"tkESelTreeIcon_UNKNOWN_HIDDEN", 10},
    {"tkESelTreeIcon_MODEL_HIDDEN", 11},
    {"tkESelTreeIcon_LAYER_HIDDEN", 12},
    {"tkESelTreeIcon_GROUP_HIDDEN", 13},
    {"tkESelTreeIcon_COMPOSITE_HIDDEN", 14},
    {"tkESelTreeIcon_INSERT_GROUP_HIDDEN", 15},
    {"tkESelTreeIcon_INSERT_GEOMETRY_HIDDEN", 16},
    {"tkESelTreeIcon_GEOMETRY_HIDDEN", 17},
    {"tkESelTreeIcon_SELECTION_SET_HIDDEN", 18},
    {"tkESelTreeIcon_FIND_SET_HIDDEN", 19},
    {"tkESelTreeIcon_UNKNOWN_REQUIRED", 20},
    {"tkESelTreeIcon_MODEL_REQUIRED", 21},
    {"tkESelTreeIcon_LAYER_REQUIRED", 22},
    {"tkESelTreeIcon_GROUP_REQUIRED", 23},
    {"tkESelTreeIcon_COMPOSITE_REQUIRED", 24},
    {"tkESelTreeIcon_INSERT_GROUP_REQUIRED", 25},
    {"tkESelTreeIcon_INSERT_GEOMETRY_REQUIRED", 26},
    {"tkESelTreeIcon_GEOMETRY_REQUIRED", 27},
    {"tkESelTreeIcon_SELECTION_SET_REQUIRED", 28},
    {"tkESelTreeIcon_FIND_SET_REQUIRED", 29},
    // tkESelTreeTop
    {"eSelTreeTop_NONE", 0},
    {"eSelTreeTop_MODEL", 1},
    {"eSelTreeTop_MODEL_LAYER", 2},
    // tkESelTreeBottom
    {"eSelTreeBottom_NONE", 0},
    {"eSelTreeBottom_MODEL_PLUS", 1},
    {"eSelTreeBottom_LAYER_PLUS", 2},
    {"eSelTreeBottom_BELOW_LAYER", 3},
    {"eSelTreeBottom_TAIL", 4},
    {"eSelTreeBottom_TAIL_PLUS", 5},
    {"eSelTreeBottom_GEOMETRY", 6},
    // tkESelTreeNameMode
    {"eSelTreeNameMode_EXPLICIT", 0},
    {"eSelTreeNameMode_VALUE", 1},
    {"eSelTreeNameMode_STANDARD", 2},
    // tkESelTreeGroupMode
    {"eSelTreeGroupMode_ALL", 0},
    {"eSelTreeGroupMode_NAME", 1},
    {"eSelTreeGroupMode_NONE", 2},
    // tkESelTreeTextFormatMode
    {"tkESelTreeTextFormatMode_EXPLICIT", 0},
    {"tkESelTreeTextFormatMode_STANDARD", 1},
    // tkESelTreeIconMode
    {"tkESelTreeIconMode_EXPLICIT", 0},
    {"tkESelTreeIconMode_STANDARD", 1},
    // tkECollidorTestType
    {"eCollidorTestType_HARD", 0},
    {"eCollidorTestType_HARD_CONSERVATIVE", 1},
    {"eCollidorTestType_CLEARANCE", 2},
    {"eCollidorTestType_DUPLICATE", 3},
    {"eCollidorTestType_CUSTOM", 4},
};

// Each enumeration's name (empty for the plug-in types, which have none),
// its first constant and its count.
constexpr ScriptConstantGroup kGroups[] = {
    {"tkEFileAsType", 0, 4},
    {"tkEPublishFlags", 4, 7},
    {"tkESearchMode", 11, 3},
    {"tkEURLDisplayType", 14, 2},
    {"tkELinearUnits", 16, 5},
    {"tkEAngularUnits", 21, 2},
    {"tkEUtilObjType", 23, 2},
    {"tkEStdName", 25, 9},
    {"tkEFindCondition", 34, 16},
    {"tkEAnimSmoothing", 50, 3},
    {"tkESavedViewType", 53, 4},
    {"tkEParadigm", 57, 14},
    {"tkELighting", 71, 5},
    {"tkERenderStyle", 76, 6},
    {"tkEObjectType", 82, 41},
    {"tkEProjection", 123, 2},
    {"", 125, 19},
    {"tkECaps", 144, 40},
    {"tkEExportStatus", 184, 7},
    {"tkEFileAction", 191, 11},
    {"tkECollidorTestStatus", 202, 5},
    {"tkECollidorTestToleranceType", 207, 3},
    {"tkECollidorTestIntersectionMethod", 210, 3},
    {"tkETestResultStatus", 213, 6},
    {"tkEClipPlaneAlignment", 219, 8},
    {"tkENavigationMode", 227, 19},
    {"tkESelectionBehaviour", 246, 8},
    {"tkEPickFlags", 254, 17},
    {"tkEAnimationCmd", 271, 20},
    {"tkEAnimCmdFlags", 291, 5},
    {"tkECameraMode", 296, 2},
    {"tkEVertexProperty", 298, 4},
    {"tkECanTake", 302, 3},
    {"tkECollidorIgnore", 305, 14},
    {"tkETextureSpaceMapping", 319, 6},
    {"tkEShaderClass", 325, 7},
    {"tkEApplyFlags", 332, 4},
    {"tkESelTreeTextFormat", 336, 2},
    {"tkESelTreeIcon", 338, 30},
    {"tkESelTreeTop", 368, 3},
    {"tkESelTreeBottom", 371, 7},
    {"tkESelTreeNameMode", 378, 3},
    {"tkESelTreeGroupMode", 381, 3},
    {"tkESelTreeTextFormatMode", 384, 2},
    {"tkESelTreeIconMode", 386, 2},
    {"tkECollidorTestType", 388, 5},
};

// Pins the number of constants, so a row added or dropped by accident stops the build. 393 is also
// where the last group ends: tkECollidorTestType starts at 388 and has 5 constants. When a
// constant is added on purpose, this number, the count of its group and the first index of each
// later group all move by one. A fourth constant in tkESearchMode, for example, makes its count 4
// and shifts tkEURLDisplayType from 14 to 15.
static_assert(sizeof(kConstants) / sizeof(kConstants[0]) == 393);
// Pins the number of groups, the nameless plug-in group included. The groups follow one another
// without gap or overlap, each starting where the one before it ends: tkEFileAsType has 4
// constants from 0, tkEPublishFlags 7 from 4, so tkESearchMode starts at 11. The assertion
// compares only the number of rows, so these starts and counts are kept in step by hand.
static_assert(sizeof(kGroups) / sizeof(kGroups[0]) == 46);
} // namespace

// The search that the other lookups end in. The length is given by the caller, so the name needs
// no terminating null and may hold nulls, which then count as characters and match nothing. The
// value pointer is written on both outcomes and must not be null. An empty name is a plain miss,
// since no constant has an empty name.
bool ScriptConstantTable::Lookup(const char *name, std::size_t length, std::int32_t *value)
{
    // A miss costs a pass over the whole array, and a hit costs as much as the constant's position
    // in it. The order of the rows carries the grouping and is not alphabetical, so a binary
    // search would not work on this array as it stands.
    for (const ScriptConstant &c : kConstants) {
        // The length test comes first for two reasons. It makes the match cover the whole name, so
        // the 7 characters of eFind_L do not match eFind_LT, which has 8. It also keeps memcmp
        // within both strings, because it runs only when each has exactly that many bytes.
        if (std::strlen(c.name) == length && std::memcmp(c.name, name, length) == 0) {
            *value = c.value;
            // Stopping here means that a second row with the same name would never be reached.
            // Repeated values are no problem in this direction, but they rule out a search from
            // value to name: eCap_LOAD, eCap_EXPORT_PROGRESS and eCap_POLICY_BACKGROUND all have
            // the value 1.
            return true;
        }
    }
    *value = kNotFound;
    // Callers should go by this result and not by the sign of the value: eNavigationMode_NONE is a
    // real constant with the value -1. The value stored for a miss, -999, belongs to no row of the
    // array, so it cannot be confused with a constant either.
    return false;
}

// The form for null-terminated names. It adds a null check and the measuring of the name, and
// leaves the comparison to the overload with a length, so both follow the same matching rules.
// Here too the value pointer must not be null.
bool ScriptConstantTable::Lookup(const char *name, std::int32_t *value)
{
    // A null name has to be caught before strlen, whose behaviour on a null pointer is undefined.
    // It is treated as an unknown name and not as an error, so the caller sees the same outcome as
    // for a misspelt one.
    if (!name) {
        *value = kNotFound;
        // The value has already been set to kNotFound, so the output is defined on this early way
        // out as well.
        return false;
    }
    // strlen stops at the first null, so whatever follows it is ignored. A buffer holding
    // eFind_LT, a null and three more characters is found here with the value 8, whereas passing
    // all 12 characters to the overload with a length finds nothing.
    return Lookup(name, std::strlen(name), value);
}

// Gives read access to the whole array for callers that walk it and do not search by name. The
// count is the number of rows, not of bytes, and its pointer must not be null. The indexes in the
// groups refer to positions in this array.
const ScriptConstant *ScriptConstantTable::Constants(std::size_t *count)
{
    *count = sizeof(kConstants) / sizeof(kConstants[0]);
    // The array has static storage, so the pointer stays valid for as long as the module is loaded
    // and the caller must not free it. No end marker follows the last row, so a walk has to stop
    // at the count.
    return kConstants;
}

// Gives the division of the constants into enumerations, to be used together with Constants. A
// group covers the rows from its first index up to, but not including, first plus count: tkECaps
// starts at 144 with 40 constants, so it covers 144 to 183, and tkEExportStatus begins at 184. The
// count pointer must not be null.
const ScriptConstantGroup *ScriptConstantTable::Groups(std::size_t *count)
{
    *count = sizeof(kGroups) / sizeof(kGroups[0]);
    // Callers that show or compare group names have to expect the empty name of the plug-in group,
    // whose 19 constants start at 125. As with the constants, the array is static and is not the
    // caller's to free.
    return kGroups;
}

// The entry for names that come from a script. It checks and narrows the wide characters, then
// uses the overload with a length. Unlike Lookup it never returns kNotFound: each way of failing,
// whether a null or empty string, a character that is not allowed or an unknown name, ends in the
// same eINVALID_ARGUMENT exception, which the caller has to be ready for.
std::int32_t ScriptConstantTable::GetEnum(BSTR name)
{
    // Names are plain ASCII: a character outside it, or an embedded null,
    // matches no name.
    std::uint32_t length = name ? SysStringLen(name) : 0;
    // A local copy is needed because the table holds narrow strings, which cannot be compared byte
    // by byte with the wide characters of a BSTR. It is released on the throwing paths too, when
    // the stack unwinds.
    std::string narrow;
    // Each accepted character becomes exactly one byte, so this is the final size and the loop
    // does not reallocate.
    narrow.reserve(length);
    // The bound is the length stored with the BSTR and not its first null, so characters after an
    // embedded null are examined too. For a null or empty string the loop does not run, and the
    // empty name then fails in the lookup.
    for (std::uint32_t i = 0; i < length; ++i) {
        // The range test must come before the narrowing, which would otherwise drop the high bits
        // and could turn a foreign character into a matching letter. The character 0x0165 would
        // become 0x65, the letter e, and followed by NONE it would pass for eNONE.
        if (name[i] == 0 || name[i] > 0x7F)
            throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
        // The cast loses nothing here, since only values from 1 to 0x7F get this far.
        narrow.push_back(static_cast<char>(name[i]));
    }
    // The initial value only keeps the variable defined, as Lookup overwrites it whether or not it
    // finds the name.
    std::int32_t value = kNotFound;
    // The size goes along with the data so that the string is not measured again. The decision
    // rests on the boolean result, so constants with the value 0 or -1 count as found like any
    // other.
    if (!Lookup(narrow.data(), narrow.size(), &value))
        throw LcOcomErr(LcOcomErr::eINVALID_ARGUMENT, 0);
    // Reached only for a name that was found. For example, ePickFlag_VERTEX gives 112, which is
    // the sum of the three separate vertex flags, 16, 32 and 64.
    return value;
}
