#pragma once
// LcOwUtil: the module's helpers between the scene model, the OpenGL drawing
// layer and the rendering kit, for materials and shaders.
//
// An OpenGL-layer material becomes a kit material; a scene model's material
// description becomes kit shaders and a kit material; two kit shaders or
// materials are compared and the differences applied from one to the other;
// vectors and points pass between the maths types and the kit's typed values.
// Every kit object returned is new and belongs to the caller. Conversions
// never stop on a refusal of the kit: they post what they left out under the
// component and go on.

#include "lisystem.h"

class LcLPos3f;
class LcLUnitVec3f;
class LcLVec3f;
class LcNvCamera;
class LcNvViewPoint;
class LcOaViewer;
class LcOaShader;
class LcOaPathLink;
class LcOaVistrelMaterial;
class LcOpElementReadContext;
class LcOwFileResolver;
class LcOpState;
class LcUComponent;
class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;
class ZuglMaterial;
struct _LtEntity;
struct _LtMaterial;
struct _LtShader;
struct _LtView;

class LcOwUtil
{
public:
    // What UpdateShader answers.
    enum ShaderDifference : unsigned
    {
        eSAME = 0,
        eARGUMENTS = 1,
        eSHADER = 2,
        eSCALE = 0x100
    };
    // The bits of UpdateMaterial's mask: a different shader, changed
    // arguments, and a change of the "scale" argument alone, per class.
    enum MaterialDifference : unsigned
    {
        eCOLOUR_SHADER = 0x1,
        eTRANSPARENCY_SHADER = 0x2,
        eTEXTURE_SPACE_SHADER = 0x4,
        eREFLECTANCE_SHADER = 0x8,
        eDISPLACEMENT_SHADER = 0x10,
        eCOLOUR_ARGUMENTS = 0x20,
        eTRANSPARENCY_ARGUMENTS = 0x40,
        eTEXTURE_SPACE_ARGUMENTS = 0x80,
        eREFLECTANCE_ARGUMENTS = 0x100,
        eDISPLACEMENT_ARGUMENTS = 0x200,
        eCOLOUR_SCALE = 0x400,
        eTRANSPARENCY_SCALE = 0x800
    };

    // Component "LcOwMaterialDict": the conversions' messages go under it.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Fills target from material: a "base" colour shader with vertex
    // colours, else "plain" with the diffuse colour; "plastic" reflectance
    // with the specular colour and shininess; "plain coverage" with
    // coverage 1 - transparency when the transparency is not 0. 0.
    static unsigned ConvertMaterial(const ZuglMaterial *material, _LtMaterial *target, int vertexColours);
    // A new kit material filled so; null when the kit makes none.
    static _LtMaterial *ConvertMaterial(const ZuglMaterial *material, int vertexColours);

    // 0 equal, 1 arguments differ, 0x100 only "scale" differs (scaleAware),
    // 2 another shader or a null one. Without testOnly the differing
    // arguments are copied from source to destination.
    static unsigned UpdateShader(_LtShader *source, _LtShader *destination, int scaleAware, int testOnly);
    static unsigned CompareShader(_LtShader *source, _LtShader *destination, int scaleAware)
    {
        return UpdateShader(source, destination, scaleAware, 1);
    }
    // The MaterialDifference mask of the two materials' shaders, class by
    // class; without testOnly the destination takes the source's shaders
    // (their arguments, or a copy of another shader).
    static unsigned UpdateMaterial(_LtMaterial *source, _LtMaterial *destination, int testOnly);
    static unsigned CompareMaterial(_LtMaterial *source, _LtMaterial *destination)
    {
        return UpdateMaterial(source, destination, 1);
    }

    // A kit shader of the class made from the description; arguments the
    // kit refuses are clamped into the kit's range when they can be (one
    // warning), else left at their defaults (one error). Null, with an
    // error, when the kit has no such shader.
    static _LtShader *MakeShader(const LcOaShader &description, unsigned shaderClass);
    // The class's default shader: "plain", "plastic", "arbitrary plane" or
    // "none".
    static _LtShader *MakeDefaultShader(unsigned shaderClass);
    // A kit material with a shader for every slot the description fills.
    static _LtMaterial *MakeMaterial(const LcOaVistrelMaterial &description);

    // The principal axis nearest direction, with a reference axis across
    // it; a tie for the largest component chooses z.
    static void ClosestAxis(const LcLUnitVec3f &direction, LcLUnitVec3f *axis, LcLUnitVec3f *reference);

    static void SetVector(const LcLVec3f &v, LtData *data);
    static void GetVector(const LtData &data, LcLVec3f *v);
    static void GetUnitVector(const LtData &data, LcLUnitVec3f *v);
    static void SetPoint(const LcLPos3f &p, LtData *data);
    static void GetPoint(const LtData &data, LcLPos3f *p);
    static void SetDoublePoint(const LcLPos3f &p, LtData *data);
    static void GetDoublePoint(const LtData &data, LcLPos3f *p);
    static void SetShaderVector(_LtShader *shader, const char *argument, const LcLVec3f &v);
    static void GetShaderVector(_LtShader *shader, const char *argument, LcLVec3f *v);
    static void GetShaderUnitVector(_LtShader *shader, const char *argument, LcLUnitVec3f *v);
    static void SetShaderPoint(_LtShader *shader, const char *argument, const LcLPos3f &p);
    static void GetShaderPoint(_LtShader *shader, const char *argument, LcLPos3f *p);

    // Views. The viewer's camera becomes a kit view configuration: a pinhole
    // (eye, a target one unit ahead, up, perspective 2 with the full angle in
    // degrees or parallel 1 with the viewed height; either taken across the
    // window's smaller side), the near and far distances and the window's
    // resolution with pixel aspect 1. An orthographic camera with a negative
    // near distance has its eye moved back by that distance and near 0, as
    // the kit clips nothing behind the eye. A null configuration is the kit's
    // current view. Answers the OR of the kit's statuses.
    //
    // The viewer's window size and its navigator's viewpoint; 0x40000012
    // without a viewer or navigator.
    static LtStatus ConvertView(const LcOaViewer *viewer, _LtView *config, int useWorldUp);
    // The viewpoint's render camera, with its world-up vector as up when
    // useWorldUp is set and the viewpoint carries one.
    static LtStatus ConvertView(const LcNvViewPoint &viewpoint, int width, int height, _LtView *config,
                                int useWorldUp);
    // up, when given and not parallel to the view direction, replaces the
    // camera's own up vector.
    static LtStatus ConvertView(const LcNvCamera &camera, int width, int height, _LtView *config,
                                const LcLUnitVec3f *up);
    // Back from a configuration: the camera looking from the eye to the
    // target with the pinhole's up, its height field, aspect and clipping;
    // width and height (either may be null) take the resolution. A failed
    // read of the configuration leaves camera and outputs untouched and
    // answers the kit's status.
    static LtStatus ConvertView(_LtView *config, LcNvCamera *camera, int *width, int *height);

    // The factor from the linear unit of the path's unit partition to
    // metres (0.001 for millimetres); 1.0 outside any unit partition.
    static double UnitScale(LcOpState *state, const LcOaPathLink *link);

    // 1 when the kit light entity is switched on.
    static int IsLightOn(_LtEntity *light);
    // A deep copy of entity named name (null keeps the kit's naming); null
    // for a null entity.
    static _LtEntity *CopyEntity(_LtEntity *entity, void *name);

    // Kit entities in the module's records (the bytes the kit writes lie
    // inline in the element's stream, through LcOwEntityIO).
    //
    // The kit's entity write version for the stream's write version: older
    // documents get the entity forms their readers know.
    static void SetEntityWriteVersion(LcUWriteStream *stream);
    // Writes entity with the sequence hint (LcOwSerialize::Hint); the write
    // version is set first unless the hint continues a sequence. A null
    // entity or a kit failure leaves error 16 on the stream.
    static void WriteEntity(LcUWriteStream *stream, _LtEntity *entity, unsigned hint);
    // The entity read with the hint, owned by the caller (LiEntityDestroy);
    // null when the kit reads none.
    static _LtEntity *ReadEntity(LcUReadStream *stream, unsigned hint);
    // The entity's name, converted from the multi-byte code page; a null
    // buffer when the entity has none. The kit's text stays the entity's.
    static void GetEntityName(_LtEntity *entity, LcUWideStringBuffer *name);
    // Names the entity, the wide name converted to the multi-byte code page
    // (the kit refuses an empty name and keeps the old one).
    static void SetEntityName(_LtEntity *entity, const unsigned short *name);
    // The kit's class name of a material, texture-space or background shader
    // class; null for any other class (lights included).
    static const char *GetShaderClassString(unsigned shaderClass);

    // The file resolver the module's runtime installed (null removes it);
    // ResolveFileName answers 0 without one. Element reads hand it their
    // read context before their record and null after.
    static void SetFileResolver(LcOwFileResolver *resolver);
    static LcOwFileResolver *GetFileResolver();
    static int ResolveFileName(const unsigned short *name, int fileType, LcUWideStringBuffer *resolved,
                               LcUWideStringBuffer *alternative);
    static void SetReadContext(LcOpElementReadContext *context);

private:
    LcOwUtil() = delete;
};
