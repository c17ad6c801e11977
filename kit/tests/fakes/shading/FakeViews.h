// A stand-in for the view module (module 9) for the shading module's own
// tests, which count the views the shading code makes and read back what
// it set on them; the other programs run over the real view module.
#pragma once

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"

#include <vector>

struct _LtView
{
    double from[3] = {}, to[3] = {0, 0, -1}, up[3] = {0, 1, 0};
    LtNat32 projection = 1;
    double screenSize = 1;
    double vpn[3] = {0, 0, 1}, vpr[3] = {};
    LtNat32 width = 640, height = 480;
    double aspect = 1;
    LtNat32 type = 4;
    int evaluated = 0;
    // The pinhole form's field of view and the matrices form's matrix.
    double fieldOfView = 45;
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int pinholeSets = 0, matrixSets = 0;
    int autoClippings = 0;
    // The interface shader (owned), the change count every setting raises
    // (parameter 22) and the mode word of parameter 11; a view refuses
    // the shaders in FakeViewsRefusing().
    LtShader interfaceShader = nullptr;
    LtNat32 changes = 0;
    LtNat32 mode = 0;
    // The clipping distances (FakeViewClipping).
    double nearClip = 0.1, farClip = 1000;
    // The sub-image (first and last column, first and last row); all zero
    // is the whole image.
    LtNat32 subImage[4] = {};
};

// The current view (none at first), as LiViewSet left it.
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewSet(LtView view);
LI_EXPORT LtStatus LiViewAutoClipping(LtView view);
// Kit views made and not yet destroyed.
int &FakeViewsLive();
// The views' module calls the entity classes reach, beside those of the
// archive's view tag: copies (of the current view for none), parameters
// 11, 18 and 22 and the interface shader.
LI_EXPORT LtView LiViewCopy(LtView view);
LI_EXPORT LtStatus LiViewGetParameter(LtView view, LtNat32 parameter, LtData *value);
LI_EXPORT LtShader LiViewGetInterface(LtView view);
LI_EXPORT LtStatus LiViewSetInterface(LtView view, LtShader shader);
std::vector<LtShader> &FakeViewsRefusing();
LI_EXPORT LtStatus LiViewSetSubImage(LtView view, const LtNat32 *rectangle);
LI_EXPORT LtStatus LiViewGetSubImage(LtView view, LtNat32 *rectangle);
