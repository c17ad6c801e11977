// The interfaces module's own state and its list of built-in shaders.
#pragma once

#include "liitface.h"

// Ties the module's run-time state to one macro list from which every use of the built-in
// constructors is expanded. Adding a name to RL_BUILT_IN_SHADERS both declares it, at the end of
// this header, and enrols it wherever the list is expanded, as the interfaces test does to count
// linked constructors. Position in the list is call position, so the shared argument dictionary
// has to stay first. A name entered twice would be called twice, and a second definition takes the
// first one's place in look-ups. The number below is also what the entry function answers to query
// 4 and what the module's diagnostics carry.
inline constexpr LtNat32 kRlInterfacesModule = 140;

// The render-interface context, one per process (context 140): the style
// being executed and the status it raised.
struct RlIIRContext
{
    // Set only while LiRenderStyleExecute runs, which is how code inside a style's execute step
    // finds its own shader through RlRenderStyleGetCurrent. It has to return to null on every way
    // out, including a run whose reset or prerender fails and so skips execute; otherwise it would
    // still name a shader its owner may since have destroyed. The reference is borrowed: running a
    // style does not destroy it, and the same shader can be run again.
    LtShader current;
    // Kept apart from the statuses that the four shader calls return, so that a style can report
    // trouble even when each call answers 0. RlInterfaceSetRenderStatus fills it and
    // LiRenderStyleExecute ORs it into the result: with all four calls answering 0 and 0x20000012
    // raised during execute, the result is 0x20000012. Each execution must start with it at 0, or
    // the next run, with nothing raised, would answer 0x20000012 again instead of 0. Because
    // results are ORed, bits accumulate: 0x20000000 from reset and 0x40000000 from prerender give
    // 0x60000000.
    LtStatus status;
};

// The context of the calling thread; none outside the module's life.
RlIIRContext *RlInterfacesContext();

// Calls every built-in shader constructor in list order; a failing one does
// not stop the list, and a constructor whose shader library is not linked
// is passed over. The statuses are not used.
void RlBuiltInShadersDefine();

// Registers the module's interpreter stubs when an interpreter is present.
LtStatus RlInterfacesRegisterInterpreter();

// The built-in shader constructors, in the order they are called: the
// standard set, classic, lite and pro shaders with the light sources,
// post-process, ray-trace and tree shaders, interfaces and unknown-class
// placeholders, the OpenGL run-time libraries and wrapped shaders, the
// render-interface shader and the displacement pipeline. Each defines one
// shader (the first: the shared dictionary of argument definitions).
#define RL_BUILT_IN_SHADERS(X)                                                                               \
    X(rls_shader_arguments_dictionary)                                                                       \
    X(rls_graduated_background)                                                                              \
    X(rls_image_background)                                                                                  \
    X(rls_plain_background)                                                                                  \
    X(rls_none_background)                                                                                   \
    X(rls_clouds_background)                                                                                 \
    X(rls_mixed_background)                                                                                  \
    X(rls_scaled_image_background)                                                                           \
    X(rls_ray_cube_background)                                                                               \
    X(rls_two_planes_background)                                                                             \
    X(rls_environment_background)                                                                            \
    X(rls_none_foreground)                                                                                   \
    X(rls_depth_cue_foreground)                                                                              \
    X(rls_fog_foreground)                                                                                    \
    X(rls_snow_foreground)                                                                                   \
    X(rls_fog_light_foreground)                                                                              \
    X(rls_ground_fog_foreground)                                                                             \
    X(rls_light_scattering_foreground)                                                                       \
    X(rls_scattering_medium_foregroun)                                                                       \
    X(rls_plain_colour)                                                                                      \
    X(rls_wrapped_image_colour)                                                                              \
    X(rls_wrapped_filtered_image_colo)                                                                       \
    X(rls_base_colour)                                                                                       \
    X(rls_blue_marble_colour)                                                                                \
    X(rls_chrome_colour)                                                                                     \
    X(rls_cubes_colour)                                                                                      \
    X(rls_marble_colour)                                                                                     \
    X(rls_simple_wood_colour)                                                                                \
    X(rls_solid_clouds_colour)                                                                               \
    X(rls_solid_polka_colour)                                                                                \
    X(rls_wrapped_brick_colour)                                                                              \
    X(rls_wrapped_brick_bonds_colour)                                                                        \
    X(rls_wrapped_checker_colour)                                                                            \
    X(rls_wrapped_grid_colour)                                                                               \
    X(rls_wrapped_diagonal_colour)                                                                           \
    X(rls_wrapped_polka_colour)                                                                              \
    X(rls_wrapped_s_stripe_colour)                                                                           \
    X(rls_wrapped_t_stripe_colour)                                                                           \
    X(rls_wrapped_textured_brick_colo)                                                                       \
    X(rls_wrapped_roof_tiles_colour)                                                                         \
    X(rls_birch_colour)                                                                                      \
    X(rls_wrapped_birch_floor_colour)                                                                        \
    X(rls_cherry_colour)                                                                                     \
    X(rls_wrapped_cherry_floor_colour)                                                                       \
    X(rls_decal_colour)                                                                                      \
    X(rls_granite_colour)                                                                                    \
    X(rls_maple_colour)                                                                                      \
    X(rls_wrapped_maple_floor_colour)                                                                        \
    X(rls_pine_colour)                                                                                       \
    X(rls_wrapped_pine_floor_colour)                                                                         \
    X(rls_oak_colour)                                                                                        \
    X(rls_wrapped_oak_floor_colour)                                                                          \
    X(rls_wood_colour)                                                                                       \
    X(rls_wrapped_wood_floor_colour)                                                                         \
    X(rls_absolute_curvature_colour)                                                                         \
    X(rls_draft_angle_evaluation_colo)                                                                       \
    X(rls_gaussian_curvature_colour)                                                                         \
    X(rls_geometric_curvature_colour)                                                                        \
    X(rls_mean_curvature_colour)                                                                             \
    X(rls_surface_evaluation_colour)                                                                         \
    X(rls_turbulent_colour)                                                                                  \
    X(rls_none_displacement)                                                                                 \
    X(rls_casting_displacement)                                                                              \
    X(rls_rough_displacement)                                                                                \
    X(rls_wrapped_bump_map_displaceme)                                                                       \
    X(rls_wrapped_dimple_displacement)                                                                       \
    X(rls_wrapped_knurl_displacement)                                                                        \
    X(rls_wrapped_rough_displacement)                                                                        \
    X(rls_wrapped_tread_plate_displac)                                                                       \
    X(rls_wrapped_leather_displacemen)                                                                       \
    X(rls_leather_displacement)                                                                              \
    X(rls_arbitrary_plane_texture_spa)                                                                       \
    X(rls_auto_axis_texture_space)                                                                           \
    X(rls_cylindrical_texture_space)                                                                         \
    X(rls_layout_texture_space)                                                                              \
    X(rls_local_auto_axis_texture_spa)                                                                       \
    X(rls_spherical_texture_space)                                                                           \
    X(rls_transformation_texture_spac)                                                                       \
    X(rls_uv_texture_space)                                                                                  \
    X(rls_x_plane_texture_space)                                                                             \
    X(rls_y_plane_texture_space)                                                                             \
    X(rls_z_plane_texture_space)                                                                             \
    X(rls_none_transparency)                                                                                 \
    X(rls_plain_transparency)                                                                                \
    X(rls_plain_coverage_transparency)                                                                       \
    X(rls_base_transparency)                                                                                 \
    X(rls_eroded_transparency)                                                                               \
    X(rls_wrapped_checker_transparenc)                                                                       \
    X(rls_wrapped_grid_transparency)                                                                         \
    X(rls_wrapped_image_transparency)                                                                        \
    X(rls_wrapped_mask_transparency)                                                                         \
    X(rls_wrapped_square_transparency)                                                                       \
    X(rls_glow_transparency)                                                                                 \
    X(rls_ambient_light)                                                                                     \
    X(rls_distant_light)                                                                                     \
    X(rls_eye_light)                                                                                         \
    X(rls_point_light)                                                                                       \
    X(rls_spot_light)                                                                                        \
    X(rls_projector_light)                                                                                   \
    X(rls_sun_light)                                                                                         \
    X(rls_area_light)                                                                                        \
    X(rls_area_goniometric_light)                                                                            \
    X(rls_area_sky_light)                                                                                    \
    X(rls_line_goniometric_light)                                                                            \
    X(rls_goniometric_light)                                                                                 \
    X(rls_sky_light)                                                                                         \
    X(rls_constant_reflectance)                                                                              \
    X(rls_matte_reflectance)                                                                                 \
    X(rls_metal_reflectance)                                                                                 \
    X(rls_phong_reflectance)                                                                                 \
    X(rls_plastic_reflectance)                                                                               \
    X(rls_shadow_catcher_reflectance)                                                                        \
    X(rls_base_reflectance)                                                                                  \
    X(rls_chrome_2D_reflectance)                                                                             \
    X(rls_conductor_reflectance)                                                                             \
    X(rls_decal_reflectance)                                                                                 \
    X(rls_dielectric_reflectance)                                                                            \
    X(rls_environment_reflectance)                                                                           \
    X(rls_wrapped_mirror_map_reflecta)                                                                       \
    X(rls_multilayer_paint_reflectanc)                                                                       \
    X(rls_radiosity_stepped_false_ref)                                                                       \
    X(rls_translucency_reflectance)                                                                          \
    X(rls_translucent_plastic_reflect)                                                                       \
    X(rls_wrapped_anisotropic_reflect)                                                                       \
    X(rls_wrapped_circular_anisotropi)                                                                       \
    X(rls_wrapped_woven_anisotropic_r)                                                                       \
    X(rls_radiosity_reflectance)                                                                             \
    X(rls_brighten_up_tone)                                                                                  \
    X(rls_polynomial_approximation_to)                                                                       \
    X(rls_scale_tone)                                                                                        \
    X(rls_add_grounds_postprocess)                                                                           \
    X(rls_archive_postprocess)                                                                               \
    X(rls_average_frames_postprocess)                                                                        \
    X(rls_depth_of_field_postprocess)                                                                        \
    X(rls_execute_postprocess)                                                                               \
    X(rls_ffaa_propagator_postprocess)                                                                       \
    X(rls_ffaa_seed_postprocess)                                                                             \
    X(rls_flares_3d_postprocess)                                                                             \
    X(rls_interlace_postprocess)                                                                             \
    X(rls_lens_flares_postprocess)                                                                           \
    X(rls_linear_scale_postprocess)                                                                          \
    X(rls_matrix_postprocess)                                                                                \
    X(rls_render_depth_postprocess)                                                                          \
    X(rls_render_lights_postprocess)                                                                         \
    X(rls_tone_postprocess)                                                                                  \
    X(rls_tone_contrast_scale_postpro)                                                                       \
    X(rls_tone_linear_ceiling_postpro)                                                                       \
    X(rls_tone_diagnostic_postprocess)                                                                       \
    X(rls_none_postprocess)                                                                                  \
    X(rls_IIR_interface)                                                                                     \
    X(rls_photorealistic_interface)                                                                          \
    X(rls_wrapped_height_map_displace)                                                                       \
    X(rls_simple_shaded_interface)                                                                           \
    X(rls_real_time_shaded_interface)                                                                        \
    X(rls_real_time_vector_interface)                                                                        \
    X(rls_vector_interface)                                                                                  \
    X(rls_infinite_cube_map_interface)                                                                       \
    X(rls_fixed_cube_map_interface)                                                                          \
    X(rls_sphere_map_interface)                                                                              \
    X(rls_infinite_cross_map_interfac)                                                                       \
    X(rls_fixed_cross_map_interface)                                                                         \
    X(rls_none_interface)                                                                                    \
    X(rls_simple_sky_light)                                                                                  \
    X(rls_simple_environment_light)                                                                          \
    X(rls_gl_wrapped_image_colour)                                                                           \
    X(rls_RLD_noise_rtlib)                                                                                   \
    X(rls_RLD_simple_noise_rtlib)                                                                            \
    X(rls_RLD_perlin_noise_rtlib)                                                                            \
    X(rls_RLD_noise2_rtlib)                                                                                  \
    X(rls_RLD_noise3_rtlib)                                                                                  \
    X(rls_RLD_simple_noise2_rtlib)                                                                           \
    X(rls_RLD_wood_rtlib)                                                                                    \
    X(rls_unknown_colour)                                                                                    \
    X(rls_unknown_reflectance)                                                                               \
    X(rls_unknown_transparency)                                                                              \
    X(rls_unknown_displacement)                                                                              \
    X(rls_unknown_texture_space)                                                                             \
    X(rls_unknown_foreground)                                                                                \
    X(rls_unknown_background)                                                                                \
    X(rls_unknown_light)                                                                                     \
    X(rls_unknown_tone)                                                                                      \
    X(rls_unknown_postprocess)                                                                               \
    X(rls_unknown_interface)                                                                                 \
    X(rls_add_displacement_pipeline)                                                                         \
    X(rls_gl_wrapped_mask_transparenc)                                                                       \
    X(rls_gl_wrapped_image_transparen)

// Each constructor lives in its shader library, which may not be linked.
#define RL_DECLARE_BUILT_IN(name) LI_EXPORT LtStatus name(void) __attribute__((weak));
// Expands to one weak declaration per name; the semicolon is inside the macro, so none follows
// here. A weak function that nothing defines has a null address, so code that expands the list
// must test the name before calling it, as in "if (name)"; an unchecked call would jump to address
// zero. Spelling has to match the defining library exactly, including names that stop mid-word at
// 31 characters such as rls_scattering_medium_foregroun: a mistyped weak name still links and is
// passed over like an absent library, with no error. Only the helper macro is undefined
// afterwards; the list stays available for further expansions.
RL_BUILT_IN_SHADERS(RL_DECLARE_BUILT_IN)
#undef RL_DECLARE_BUILT_IN
