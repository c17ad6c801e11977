// The standard shader set (module 73, "lishslte"): the compiled shaders
// every scene relies on and the shared dictionary of argument definitions
// the kit's shader libraries draw on. The module's entry answers the core
// runtime's queries; its start registers two interpreter stubs. The
// constructors are run once at kit initialisation, the dictionary's first.
#pragma once

#include "lishaddb.h"

// Module entry and steps.
LI_EXPORT LtStatus LiEntrySuperLiteShaders(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiInitialiseSuperLiteShaders(void);
LI_EXPORT LtStatus RlSuperLiteShadersStart(void);
LI_EXPORT LtStatus RlSuperLiteShadersRegisterStubs(void);

// Interpreter stubs (the kit's stub convention, ss_vmstb.h).
LI_EXPORT LtStatus RlStubEntrySuperLiteShaders(LtData *arguments, void *call, LtData *result);
LI_EXPORT LtStatus RlStubInitialiseSuperLiteShaders(LtData *arguments, void *call, LtData *result);

// Compiled-shader constructors: 0 when the prototype was registered.
LI_EXPORT LtStatus rls_shader_arguments_dictionary(void);
LI_EXPORT LtStatus rls_constant_reflectance(void);
LI_EXPORT LtStatus rls_matte_reflectance(void);
LI_EXPORT LtStatus rls_metal_reflectance(void);
LI_EXPORT LtStatus rls_phong_reflectance(void);
LI_EXPORT LtStatus rls_plastic_reflectance(void);
LI_EXPORT LtStatus rls_spot_light(void);
LI_EXPORT LtStatus rls_point_light(void);
LI_EXPORT LtStatus rls_eye_light(void);
LI_EXPORT LtStatus rls_distant_light(void);
LI_EXPORT LtStatus rls_ambient_light(void);
LI_EXPORT LtStatus rls_plain_colour(void);
LI_EXPORT LtStatus rls_wrapped_image_colour(void);
LI_EXPORT LtStatus rls_wrapped_filtered_image_colo(void);
LI_EXPORT LtStatus rls_none_transparency(void);
LI_EXPORT LtStatus rls_plain_transparency(void);
LI_EXPORT LtStatus rls_plain_coverage_transparency(void);
LI_EXPORT LtStatus rls_none_displacement(void);
LI_EXPORT LtStatus rls_z_plane_texture_space(void);
LI_EXPORT LtStatus rls_auto_axis_texture_space(void);
// The other texture spaces (class 0x50005).
LI_EXPORT LtStatus rls_y_plane_texture_space(void);
LI_EXPORT LtStatus rls_x_plane_texture_space(void);
LI_EXPORT LtStatus rls_uv_texture_space(void);
LI_EXPORT LtStatus rls_transformation_texture_spac(void);
LI_EXPORT LtStatus rls_layout_texture_space(void);
LI_EXPORT LtStatus rls_spherical_texture_space(void);
LI_EXPORT LtStatus rls_cylindrical_texture_space(void);
LI_EXPORT LtStatus rls_arbitrary_plane_texture_spa(void);
LI_EXPORT LtStatus rls_local_auto_axis_texture_spa(void);
// Foreground and backgrounds.
LI_EXPORT LtStatus rls_none_foreground(void);
LI_EXPORT LtStatus rls_none_background(void);
LI_EXPORT LtStatus rls_plain_background(void);
LI_EXPORT LtStatus rls_image_background(void);
LI_EXPORT LtStatus rls_graduated_background(void);
// The "scale" tone and the "shadow catcher" reflectance.
LI_EXPORT LtStatus rls_scale_tone(void);
LI_EXPORT LtStatus rls_shadow_catcher_reflectance(void);

// The module number, its version and the versions its declarations use.
constexpr LtNat32 kRlSuperLiteModule = 73;
constexpr LtNat32 kRlSuperLiteVersion = 0x07048326;
constexpr LtNat32 kRlVersion56 = 0x05060300, kRlVersion60 = 0x06000300;
// The dictionary's number, as every shader of the set asks for it.
constexpr LtNat32 kRlSuperLiteDictionary = 1;

// The render-style interface shaders (class 0x8C0001): "vector", "simple
// shaded" and "photorealistic".
LI_EXPORT LtStatus rls_vector_interface(void);
LI_EXPORT LtStatus rls_simple_shaded_interface(void);
LI_EXPORT LtStatus rls_photorealistic_interface(void);
// The driver's edge-flag and edge-geometry callbacks while "vector" draws
// hidden lines: sets the current driver's colour to the current render
// style's "line colour" ((0, 0, 0) without a style) and answers the
// driver's status or the argument read's failure; nothing without a
// current driver. Its arguments are not read.
LI_EXPORT LtStatus RlVectorEdgeColour(LtNat32 first, LtNat32 second);
