#pragma once
// The shader-index numbers the module's panels and editors name directly:
// shaders they recognise and arguments they read or write by number. The
// kit's shader index is the authority; a test holds each number against
// it, and lists the numbers the index does not hold yet, so a panel that
// relies on one of those knows it finds nothing.

// Lights.
inline constexpr unsigned kZurenderSpotLight = 93, kZurenderPointLight = 107, kZurenderGoniometricLight = 587,
                          kZurenderSkyLight = 615, kZurenderSunLight = 989, kZurenderLinearAreaLight = 1565;
// Lights the aimable-light test names beside spot, point and goniometric.
inline constexpr unsigned kZurenderAimableLight122 = 122, kZurenderAimableLight415 = 415;
// Arguments of the spot light: its location and its target.
inline constexpr unsigned kZurenderSpotLocation = 96, kZurenderSpotTo = 97;
// Arguments of the sun: its time and its sky type, copied onto sky lights;
// and its north and up vectors.
inline constexpr unsigned kZurenderSunTime = 990, kZurenderSunSkyType = 991, kZurenderSunNorth = 992,
                          kZurenderSunUp = 993;
// Arguments of the sky light: 618 to 620 follow the sun (619 is its kind
// of atmosphere), 621 and 622 are its north and up vectors.
inline constexpr unsigned kZurenderSkyFirstArgument = 618, kZurenderSkyKind = 619, kZurenderSkyNorth = 621,
                          kZurenderSkyUp = 622;
// The linear area light's up vector.
inline constexpr unsigned kZurenderLinearAreaUp = 1579;
// The pointer arguments the date-and-time and sky-type dialogs edit.
inline constexpr unsigned kZurenderDateTimeArgument = 1000, kZurenderSkyTypeArgument = 1001;
// The "st layout" texture space.
inline constexpr unsigned kZurenderStLayout = 1209;
// The shaders a new foreground or background starts from, and the shader
// 57 the texture-space panels name.
inline constexpr unsigned kZurenderForegroundShader = 80, kZurenderBackgroundShader = 87,
                          kZurenderShader57 = 57;
// The value 1095 the render-style editor compares a variable with.
inline constexpr unsigned kZurenderRenderStyleValue = 1095;
// The texture spaces the panels offer lie between these numbers.
inline constexpr unsigned kZurenderFirstTextureSpace = 51, kZurenderLastTextureSpace = 78;
