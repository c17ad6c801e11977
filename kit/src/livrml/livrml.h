// The kit's VRML output module (module 67, "livrml"): its action 0x430001
// writes the kit's current primitive list as a VRML 1.0 text scene. Every
// polygon and mesh primitive becomes one separator with its vertex
// coordinates, one emissive colour a vertex from the kit's shading there,
// optionally a texture with texture coordinates and vertex normals, and an
// indexed face set; a camera node from the current view may come first.
//
// Numbers are written with std::to_chars, so the file always carries "." as
// its decimal point whatever the process's locale is; the decimal-point
// control is stored and answered, and changes nothing in the text.
#pragma once

#include "lisystem.h"

enum : LtNat32
{
    RL_VRML_MODULE = 67,
    // The action that writes the scene.
    RL_VRML_ACTION_WRITE = 0x430001,
    // Controls: the output stream (a FILE pointer; none writes through the
    // current driver's text output), the normals, camera, decimal-point,
    // textures and unknown-ordering flags, the texture file-name prefix
    // and the size of the face-line buffer.
    RL_VRML_CONTROL_STREAM = 0x430001,
    RL_VRML_CONTROL_NORMALS = 0x430002,
    RL_VRML_CONTROL_CAMERA = 0x430003,
    RL_VRML_CONTROL_DECIMAL_POINT = 0x430004,
    RL_VRML_CONTROL_TEXTURES = 0x430005,
    RL_VRML_CONTROL_PREFIX = 0x430006,
    RL_VRML_CONTROL_UNKNOWN_ORDERING = 0x430007,
    RL_VRML_CONTROL_LINE_SIZE = 0x430008,
    // The callback code of the vertex colour hook.
    RL_VRML_CB_VERTEX_COLOUR = 0x430001
};

// The vertex colour hook: sees the shaded colour (red, green, blue) before
// it is clamped and fills the colour written.
typedef void (*LtVrmlVertexColourFunc)(const double *in, double *out);

// The module's entry.
LI_EXPORT LtStatus LiEntryVRMLOutput(LtNat32 query, LtData *answer);
