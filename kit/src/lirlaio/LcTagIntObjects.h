// The tags of the kit objects that shaders take as arguments and that the
// session stores beside them: a time and date ("TimeDate"), a sky type
// ("SkyType"), a goniometric emission set ("EmissionSet"), a view ("View")
// and a 4 x 4 matrix ("Matrix").
//
// Sky types are the classic shader module's, made, read and set through
// its calls; their release and copy stay weak for the callers that check
// them. Emission sets are reached through the pro-shader module's callback
// slots.
#pragma once

#include "LcTagIntBase.h"

struct _LtSkyType;
typedef _LtSkyType *LtSkyType;
struct _LtView;
typedef _LtView *LtView;

LI_EXPORT LtSkyType LiSkyTypeCreate();
LI_EXPORT LtStatus LiSkyTypeDestroy(LtSkyType sky) __attribute__((weak));
LI_EXPORT LtSkyType RlSkyTypeCopy(LtSkyType sky) __attribute__((weak));
LI_EXPORT LtStatus LiSkyTypeGetArg(LtSkyType sky, LtNat32 argument, LtData *value);
LI_EXPORT LtStatus LiSkyTypeSetArg(LtSkyType sky, LtNat32 argument, const LtData *value);

LI_EXPORT LtView LiViewCreate();
LI_EXPORT LtStatus LiViewDestroy(LtView view);
LI_EXPORT LtView LiViewCopy(LtView view);
LI_EXPORT LtStatus LiViewEvaluate(LtView view);
LI_EXPORT LtStatus LiViewGetType(LtView view, LtNat32 *type, void **cell);
LI_EXPORT LtStatus LiViewGetGeneral(LtView view, double *from, double *to, double *up, LtNat32 *projection,
                                    double *screenSize, double *vpn, double *vpr);
LI_EXPORT LtStatus LiViewSetGeneral(LtView view, const double *from, const double *to, const double *up,
                                    LtNat32 projection, double screenSize, const double *vpn,
                                    const double *vpr);
// The pinhole form (eye, look-at point, up vector, projection, field of
// view in degrees) and the matrices form of a view.
LI_EXPORT LtStatus LiViewGetPinhole(LtView view, double *eye, double *at, double *up, LtNat32 *projection,
                                    double *fieldOfView);
LI_EXPORT LtStatus LiViewSetPinhole(LtView view, const double *eye, const double *at, const double *up,
                                    LtNat32 projection, double fieldOfView);
LI_EXPORT LtStatus LiViewGetMatrices(LtView view, double *worldToScreen, double *screenToWorld);
LI_EXPORT LtStatus LiViewSetMatrices(LtView view, const double *worldToScreen, const double *screenToWorld);
LI_EXPORT LtStatus LiViewGetResolution(LtView view, LtNat32 *width, LtNat32 *height, double *aspect);
LI_EXPORT LtStatus LiViewSetResolution(LtView view, LtNat32 width, LtNat32 height, double aspect);

// The pro-shader module's emission-set hooks (callback slots 0x4C000B,
// 0x4C0012 and 0x4C000C). The arrays are 8-byte reals, theta count x phi
// count values; the create hook copies the arrays, the caller keeps its own.
typedef void *(*RlEmissionSetCreateFunc)(LtNat32 thetaCount, double *thetas, LtNat32 phiCount, double *phis,
                                         double *values, LtNat32 extras);
typedef LtStatus (*RlEmissionSetGetFunc)(void *set, LtNat32 *thetaCount, const double **thetas,
                                         LtNat32 *phiCount, const double **phis, const double **values,
                                         LtNat32 *extras);
typedef void (*RlEmissionSetDestroyFunc)(void *set);

#define LC_OBJECT_TAG(Class)                                                                                 \
    class Class : public LcTagIntBase                                                                        \
    {                                                                                                        \
    public:                                                                                                  \
        Class();                                                                                             \
        LtStatus ReadBegin(LcElementFrame *element) override { return element ? 0 : 0x20000012; }            \
        LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;                          \
        LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;                 \
        void ValueFree(RlArchiveValue *record) override;                                                     \
    };
// The objects shaders take as arguments belong to the shader that holds
// them, which frees its own when it goes. A numbered object read once and
// named again by reference therefore gives each holder a copy of its own,
// and the reader's table keeps another, which it frees when reading ends
// (handing every holder the one object would leave the shaders holding
// what the table freed). A copy that cannot be made names nothing.
#define LC_COPIED_OBJECT_TAG(Class)                                                                          \
    class Class : public LcTagIntBase                                                                        \
    {                                                                                                        \
    public:                                                                                                  \
        Class();                                                                                             \
        LtStatus ReadBegin(LcElementFrame *element) override { return element ? 0 : 0x20000012; }            \
        LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;                          \
        LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;                 \
        void ValueFree(RlArchiveValue *record) override;                                                     \
        void *ValueShare(RlArchiveValue *record) override;                                                   \
        bool SharesByHold() const override { return true; }                                                  \
    };
LC_COPIED_OBJECT_TAG(LcTagIntTimeDate)
LC_COPIED_OBJECT_TAG(LcTagIntSkyType)
LC_COPIED_OBJECT_TAG(LcTagIntEmissionSet)
LC_OBJECT_TAG(LcTagIntView)
LC_OBJECT_TAG(LcTagIntMatrix)
#undef LC_COPIED_OBJECT_TAG
#undef LC_OBJECT_TAG
