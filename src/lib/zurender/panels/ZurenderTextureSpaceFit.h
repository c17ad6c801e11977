#pragma once
// ZurenderTextureSpaceFit: the texture-space page's two automatic
// corrections of a geometry item's plane, cylinder or sphere texture space.
// Align turns the space so that its main direction lies on the closest
// principal axis; Fit scales and moves it so that the texture covers the
// item's extent once. Each changes a copy of the item's texture-space
// shader, wraps it in a new kit texture space "tsp" and stores that as the
// item's mapping (the element keeps its own copy); the caller brackets the
// change in its kernel edit.
//
// An item whose geometry has no triangle (lines or points only, or no
// fragment) has no extent: Fit leaves its texture space as it was and says
// so, rather than storing the measuring's starting values as a scale.
class LcLVec3f;
class LcOaExGeometry;
class LcOaNode;
class LcOpState;
struct _LtShader;

class ZurenderTextureSpaceFit
{
public:
    enum Result
    {
        eSTORED = 0,
        eOTHER_MAPPING = 1, // not a plane, cylinder or sphere: nothing stored
        eNO_EXTENT = 2,     // no triangle to measure: nothing stored
        eNO_ELEMENT = 3,    // no materials element, or the store failed
        eNO_SHADER = 4      // the kit gave no shader to change
    };

    // The kit's texture-space shader class.
    static constexpr unsigned kShaderClass = 0x50005;

    // Changes the shader (plane 1, cylinder 2, sphere 3): 1 when changed,
    // 0 for another mapping.
    static int AlignShader(_LtShader *shader, int mapping);
    // Changes the shader to cover the node's extent, lengths times
    // unitScale: eSTORED when changed, else why not (the shader untouched).
    static Result FitShader(_LtShader *shader, int mapping, const LcOaNode *node, double unitScale);

    // The operations on the item's own record.
    static Result Align(LcOpState *state, const LcOaExGeometry *geometry);
    static Result Fit(LcOpState *state, const LcOaExGeometry *geometry);

private:
    enum Operation
    {
        eALIGN,
        eFIT
    };
    static Result Apply(LcOpState *state, const LcOaExGeometry *geometry, Operation operation);
    ZurenderTextureSpaceFit() = delete;
};
