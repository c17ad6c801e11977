// The generator of the Cg vertex and fragment programs.
#include "og_gputx.h"

#include "og_lmcall.h"

#include "limemman.h"
#include "lishader.h"

#include <cctype>
#include <cstring>
#include <string>

namespace
{

// Statuses are OR-ed along the way, and the bits of this code lie within those of kRlGpuNoMemory:
// 2 | 6 is 6, so a mix of the two still reads as out of memory.
constexpr LtStatus kRefused = 2;
constexpr LtNat32 kStep = 2048;
constexpr LtNat32 kMaxRegister = 100;

std::string Number(LtNat32 n)
{
    return std::to_string(n);
}

// The appends of one section, OR-ed.
struct Writer
{
    RlOpenGLProgramText *text;
    LtStatus status = 0;
    // A failed append does not stop the chain. The failure stays in status while later appends go
    // on, so the generators can write a whole section and test once at its end instead of after
    // each piece.
    Writer &operator<<(const char *s)
    {
        status |= RlOpenGLTextAppend(text, s);
        return *this;
    }
    Writer &operator<<(const std::string &s) { return *this << s.c_str(); }
};

const char *Type(const RlOpenGLProgramParameter &p)
{
    return p.cgType ? p.cgType : "";
}

// Gives the name under which a main function takes the parameter, while Plain gives the one the
// function's own text uses. Call spells a slot or light argument as function name, instance and
// plain name, so uniformName must be spelled the same way: parameter Kd of BrickColour, instance
// 0, has to be declared as BrickColour0Kd or the call names something undeclared.
const char *Uniform(const RlOpenGLProgramParameter &p)
{
    return p.uniformName ? p.uniformName : p.name ? p.name : "";
}

const char *Plain(const RlOpenGLProgramParameter &p)
{
    return p.name ? p.name : "";
}

const char *Name(const RlOpenGLProgramFunction *f)
{
    return f && f->name ? f->name : "";
}

// Tells whether the function takes a ShadowTexCoords argument ahead of its own parameters.
// Definition, Call, Registers and the vertex program all ask here, which keeps the signature, the
// argument, the register and the matrix in step.
bool Shadowed(const RlOpenGLProgramFunction *f)
{
    return f && (f->generatorFlags & kRlGpuShadowCoords);
}

// Whether the light is the first program light of its function name.
bool FirstOfName(const RlOpenGLProgramText *t, LtNat32 at)
{
    // Two lights of one kind share a function definition and differ in instance. With SpotLight 0,
    // PointLight 0 and SpotLight 1, the third entry matches the first and is not defined again,
    // though it still gets its own uniforms and its own call.
    for (LtNat32 i = 0; i < at; ++i)
        if (std::strcmp(Name(t->lights[i]), Name(t->lights[at])) == 0)
            return false;
    return true;
}

// Writes the function's helper text and then the function itself, from which main is called with
// Call's argument list. An empty slot passes null and writes nothing.
void Definition(Writer &w, const RlOpenGLProgramFunction *f)
{
    if (!f)
        return;
    if (f->helper && *f->helper)
        w << f->helper << "\n";
    w << "\nvoid " << Name(f) << "(";
    // Cg gets an explicit void only when there is neither a parameter nor a shadow coordinate; a
    // shadowed light without parameters still has one argument.
    if (f->parameterCount == 0 && !Shadowed(f)) {
        w << " void )\n";
    } else {
        w << "\n";
        if (Shadowed(f))
            w << (f->parameterCount ? "  in float4  ShadowTexCoords,\n" : "  in float4  ShadowTexCoords)\n");
        // Parameters are written from the last to the first, the one at index 0 closing the list.
        // Call walks them the same way, and since arguments match by position, a change of
        // direction here must be made there too.
        for (LtNat32 i = f->parameterCount; i-- > 0;)
            w << "  in " << Type(f->parameters[i]) << "  " << Plain(f->parameters[i])
              << (i == 0 ? ")\n" : ",\n");
    }
    w << "{\n"
      << (f->body ? f->body : "") << "\n"
      << "}\n"
      << "\n";
}

// Writes the call in main that matches Definition. Arguments carry the function name and instance
// as a prefix, so two lights of one function read separate uniforms: SpotLight0Kd for one,
// SpotLight1Kd for the other.
void Call(Writer &w, const RlOpenGLProgramFunction *f)
{
    if (!f)
        return;
    const std::string prefix = std::string(Name(f)) + Number(f->instance);
    w << "\n  " << Name(f) << "(";
    if (f->parameterCount == 0 && !Shadowed(f)) {
        w << " );\n";
        return;
    }
    w << "\n";
    if (Shadowed(f))
        w << "    " << prefix << "ShadowTexCoords" << (f->parameterCount ? ",\n" : ");\n");
    for (LtNat32 i = f->parameterCount; i-- > 0;)
        w << "    " << prefix << Plain(f->parameters[i]) << (i == 0 ? ");\n" : ",\n");
}

// Declares the function's parameters as uniforms of the fragment main. Each line ends in a comma,
// which is valid because eyePosition always follows and closes the list.
void Uniforms(Writer &w, const RlOpenGLProgramFunction *f)
{
    if (!f)
        return;
    for (LtNat32 i = f->parameterCount; i-- > 0;)
        w << "         uniform " << Type(f->parameters[i]) << "  " << Uniform(f->parameters[i]) << ",\n";
}

// One row for each global that travels in a texture coordinate register. The order of the rows
// fixes the register numbers in both programs.
struct Interpolated
{
    LtNat32 bit;
    const char *type, *name;
};
constexpr Interpolated kInterpolated[] = {
    {kRlGpuPw, "float3", "globals_Pw"},
    {kRlGpuP, "float3", "globals_P"},
    {kRlGpuN, "float3", "globals_N"},
    {kRlGpuLocalN, "float3", "globals_LocalN"},
    {kRlGpuTexCoords, "float4", "globals_TexCoords"},
    {kRlGpuDPds, "float3", "globals_dPds"},
    {kRlGpuDPdt, "float3", "globals_dPdt"},
};

// The interpolated inputs (fragment) or outputs (vertex), numbered from
// TEXCOORD0; 2 when a radiosity or shadow register reaches 100.
LtStatus Registers(Writer &w, const RlOpenGLProgramText *t, RlOpenGLProgramFunction *const *lights,
                   LtNat32 count, bool vertex)
{
    // The two programs share this numbering code and differ only in the column layout and in the
    // word out. Sharing it is what makes an output of the vertex program arrive at the input of
    // the same name.
    const std::string lead = vertex ? "            out " : std::string(17, ' ');
    const std::string gap = vertex ? "  " : std::string(6, ' ');
    // Numbers are handed out only to what is present. With Pw, N and TexCoords in use and one
    // shadowed light, they take TEXCOORD0, 1 and 2 and the light's coordinates take TEXCOORD3.
    LtNat32 n = 0;
    for (const Interpolated &g : kInterpolated)
        if (t->interpolated & g.bit)
            w << lead << g.type << gap << g.name << "  :  TEXCOORD" << Number(n++) << ",\n";
    if (t->interpolated & kRlGpuRadiosity) {
        if (n >= kMaxRegister)
            return kRefused;
        w << lead << "float3" << gap << "globals_Radiosity"
          << "  :  TEXCOORD" << Number(n++) << ",\n";
    }
    // Shadow coordinates are named by function and instance, so the light array must have the same
    // order and the same instances in both programs.
    for (LtNat32 i = 0; i < count; ++i) {
        if (!Shadowed(lights[i]))
            continue;
        if (n >= kMaxRegister)
            return kRefused;
        w << (vertex ? "            out float4   " : std::string(16, ' ') + "float4  ") << Name(lights[i])
          << Number(lights[i]->instance)
          << (vertex ? "ShadowTexCoords  :  TEXCOORD" : "ShadowTexCoords  :  TEXCOORD") << Number(n++)
          << ",\n";
    }
    // Ci and Ti go through the two colour registers and leave the texture coordinate count alone.
    if (t->interpolated & kRlGpuCi)
        w << lead << "float3" << gap << "globals_Ci"
          << "  :  COLOR0"
          << ",\n";
    if (t->interpolated & kRlGpuTi)
        w << lead << "float3" << gap << "globals_Ti"
          << "  :  COLOR1"
          << ",\n";
    return 0;
}

// Writes main in three parts: the parameter list, the copying of inputs and uniforms into the
// globals, and the slot and light calls that work on those globals.
LtStatus FragmentMain(RlOpenGLProgramText *t)
{
    Writer w{t};
    w << "void mainFragmentShader(\n";
    if (LtStatus status = Registers(w, t, t->lights, t->lightCount, false))
        return status;
    w << "\n             out float4      Colour : COLOR,\n\n";
    // Uniforms for all five slots and for each light instance come before the calls that name
    // them. Lights are not reduced to the first of a name here, because each instance has its own
    // values.
    for (const RlOpenGLProgramFunction *f :
         {t->colour, t->transparency, t->reflectance, t->textureSpace, t->displacement})
        Uniforms(w, f);
    for (LtNat32 i = 0; i < t->lightCount; ++i)
        Uniforms(w, t->lights[i]);
    w << "\n         uniform float   AreShadowsOn,\n"
      << "\n         uniform float4  PrimParams,\n";
    if (t->flags & kRlGpuEnvironment)
        w << "\n         uniform float4x4  ViewMatrix,\n";
    if (t->flags & kRlGpuEyeVec)
        w << "\n         uniform float3  eyeVector,\n";
    // A library parameter comes in under its uniform name and is copied below into a global under
    // its plain name, where the library text can reach it. The two names have to differ, or the
    // parameter would hide the global inside main.
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        for (LtNat32 i = 0; n->library && i < n->library->parameterCount; ++i)
            w << "\n         uniform " << Type(n->library->parameters[i]) << "  "
              << Uniform(n->library->parameters[i]) << ",\n";
    w << "\n         uniform float3  eyePosition)\n";
    if (w.status)
        return w.status;
    const LtNat32 d = t->declared;
    w << "{\n"
      << "  // Initialise global vars\n";
    // The rows are written in this order and some read globals set by earlier ones: UnitI needs
    // Pw, N and E, and Ng copies N after UnitI's row may have turned it towards the eye. Moving a
    // row up can make it read an unset value.
    const struct
    {
        LtNat32 bit;
        const char *line;
    } inits[] = {
        {kRlGpuPw, "  Pw = globals_Pw;\n"},
        {kRlGpuP, "  P = globals_P;\n"},
        {kRlGpuN, "  N = normalize(globals_N);\n"},
        {kRlGpuLocalN, "  LocalN = normalize(globals_LocalN);\n"},
        {kRlGpuCi, "  Ci = globals_Ci;\n"},
        {kRlGpuTi, "  Ti = globals_Ti;\n"},
        {kRlGpuTexCoords, "  TexCoords = globals_TexCoords;\n"},
        {kRlGpuDPds, "  dPds = normalize(globals_dPds);\n"},
        {kRlGpuDPdt, "  dPdt = normalize(globals_dPdt);\n"},
        {kRlGpuE | kRlGpuEnvironment, "  E = eyePosition;\n"},
        {kRlGpuEyeVec, "  EyeVec = eyeVector;\n"},
        {kRlGpuUnitI, "  UnitI = normalize(Pw - E);\n  if (PrimParams.x > 0.5)\n    N = (dot(UnitI, N) < "
                      "0.0) ? N : -N;\n"},
        {kRlGpuTo, "  To = float3(0.0,0.0,0.0);\n"},
        {kRlGpuCo, "  Co = float3(1.0,1.0,1.0);\n"},
        {kRlGpuAlpha, "  Alpha = float(1.0);\n"},
        {kRlGpuAmbient, "  Ambient = float3(0.0,0.0,0.0);\n"},
        {kRlGpuDiffuse, "  Diffuse = float3(0.0,0.0,0.0);\n"},
        {kRlGpuSpecular, "  Specular = float3(0.0,0.0,0.0);\n  SpecExp = 1.0;\n"},
        {kRlGpuNg, "  Ng = N;\n"},
        {kRlGpuEnvironment, "  gViewMatrix = ViewMatrix;\n"},
    };
    // A bit test with two flags, as for E, writes the line when either is present; the declaration
    // table of RlOpenGLFragmentProgramGenerate uses the same pair of flags, so what is set here
    // has been declared.
    for (const auto &i : inits)
        if (d & i.bit)
            w << i.line;
    w << "  ShadowsOn = AreShadowsOn;\n";
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        for (LtNat32 i = 0; n->library && i < n->library->parameterCount; ++i)
            w << "  " << Plain(n->library->parameters[i]) << " = " << Uniform(n->library->parameters[i])
              << ";\n";
    w << "\n  // Main Function Body\n";
    // Texture space and displacement run first because they may change the globals that the later
    // functions read, such as the texture coordinates or the normal.
    Call(w, t->textureSpace);
    Call(w, t->displacement);
    // Transparency runs before colour and the lights, so that a fragment it leaves with an Alpha
    // of exactly 0 is dropped before they are evaluated.
    if (t->transparency) {
        Call(w, t->transparency);
        w << "\n  if (Alpha == 0.0)\n    discard;\n";
    }
    Call(w, t->colour);
    // Takes the specular exponent from the reflectance function's first parameter of usage 5, the
    // usage RlOpenGLCgTypeOf types as a plain float. The assignment stands ahead of the light
    // calls, so they find it set; without such a parameter SpecExp keeps its initial 1.0.
    if ((d & kRlGpuSpecular) && t->reflectance) {
        const RlOpenGLProgramFunction *r = t->reflectance;
        for (LtNat32 i = 0; i < r->parameterCount; ++i)
            if (r->parameters[i].usage == 5) {
                w << "\n  SpecExp = " << Name(r) << Number(r->instance) << Plain(r->parameters[i]) << ";\n";
                break;
            }
    }
    for (LtNat32 i = 0; i < t->lightCount; ++i)
        Call(w, t->lights[i]);
    // Reflectance comes after the lights, when their sums are complete, and is left out when the
    // program has no lights.
    if (t->lightCount > 0)
        Call(w, t->reflectance);
    w << "\n  Colour.rgb = Co;\n";
    if (t->flags & (kRlGpuAlpha | kRlGpuTo))
        w << "  Colour.a   = Alpha;\n";
    w << "}\n";
    return w.status;
}

} // namespace

// Adds a string to the end of the text and keeps the buffer null-terminated. A null or empty
// string succeeds without allocating. The string must not lie inside the text's own buffer, which
// may move when it grows.
LtStatus RlOpenGLTextAppend(RlOpenGLProgramText *t, const char *s)
{
    if (!t)
        return kRefused;
    if (!s || !*s)
        return 0;
    const size_t n = std::strlen(s);
    // Bounds the new length to 31 bits with a step to spare, before size_t is narrowed to LtNat32.
    if (n > 0x7FFFFFFF - t->length - kStep)
        return kRlGpuNoMemory;
    const LtNat32 length = static_cast<LtNat32>(n);
    if (!t->buffer || t->length + length + 1 >= t->capacity) {
        // Growth adds the string's whole steps plus one more. With 2000 of 2048 bytes used, 100
        // more characters give 2048 + 0 + 2048 = 4096, and 5000 more give 2048 + 4096 + 2048 =
        // 8192. A first string of 10 characters gets 2048.
        const LtNat32 capacity = t->buffer ? t->capacity + length / kStep * kStep + kStep
                                           : (length + 1 + kStep - 1) / kStep * kStep;
        auto *grown = static_cast<char *>(LiReallocate(t->buffer, capacity));
        if (!grown)
            return kRlGpuNoMemory;
        if (!t->buffer)
            grown[0] = 0;
        t->buffer = grown;
        t->capacity = capacity;
    }
    // Copies n + 1 bytes to bring the terminator along; length does not count it, so the next
    // append overwrites it.
    std::memcpy(t->buffer + t->length, s, n + 1);
    t->length += length;
    return 0;
}

// Joins the words of the prototype name, each with a capital, and adds the slot word: "wrapped
// brick" of class 0x50001 becomes WrappedBrickColour. The slot word keeps a colour and a
// reflectance shader of one name apart in the same program. Only spaces are removed, so other
// characters must already be valid in a Cg identifier.
char *RlOpenGLProgramFunctionNameOf(const char *prototypeName, LtNat32 shaderClass)
{
    const char *word = nullptr;
    switch (shaderClass) {
    case 0x50001:
        word = "Colour";
        break;
    case 0x50002:
        word = "Reflect";
        break;
    case 0x50003:
        word = "Trans";
        break;
    case 0x50004:
        word = "Displ";
        break;
    case 0x50005:
        word = "TexSp";
        break;
    case 0x50008:
        word = "Light";
        break;
    default:
        return nullptr;
    }
    if (!prototypeName)
        return nullptr;
    std::string name;
    bool start = true;
    for (const char *c = prototypeName; *c; ++c) {
        if (*c == ' ') {
            start = true;
            continue;
        }
        name += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        start = false;
    }
    name += word;
    auto *out = static_cast<char *>(LiAllocate(name.size() + 1));
    if (out)
        std::memcpy(out, name.c_str(), name.size() + 1);
    return out;
}

// Null also comes back when the class cannot be enquired or when memory runs out, so the caller
// has to test for it.
char *RlOpenGLProgramFunctionName(LtShader shader)
{
    LtNat32 shaderClass = 0;
    if (!shader || LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr) != 0)
        return nullptr;
    return RlOpenGLProgramFunctionNameOf(RlGLLmShaderName(shader), shaderClass);
}

const char *RlOpenGLCgTypeOf(LtNat32 kind, LtNat32 usage, LtNat32 valueType, LtNat32 target,
                             LtNat32 environmentKind)
{
    // Bit 0x1000 is looked at before 0x800, and the value type counts only when neither is set.
    // Null means the combination has no Cg type.
    if (kind & 0x1000) {
        switch (usage) {
        case 1:
        case 2:
            return "sampler3D";
        case 3:
            return "float3";
        case 4:
            return "sampler2D";
        case 5:
            // The trailing space pads the word to the width of float3 in the generated columns.
            // Code that compares types has to allow for it.
            return "float ";
        case 6:
            // This must agree with the sampler type EnvMapFunc is generated with, which also takes
            // sampler2D for kind 2 and samplerCUBE for the rest.
            return environmentKind == 2 ? "sampler2D" : "samplerCUBE";
        default:
            return nullptr;
        }
    }
    if (kind & 0x800) {
        switch (target) {
        case 0x0DE0: // GL_TEXTURE_1D
            return "sampler1D";
        case 0x0DE1: // GL_TEXTURE_2D
            return "sampler2D";
        case 0x806F: // GL_TEXTURE_3D
            return "sampler3D";
        case 0x8513: // GL_TEXTURE_CUBE_MAP
            return "samplerCUBE";
        case 0x84F5: // GL_TEXTURE_RECTANGLE_NV
            return "samplerRECT";
        default:
            return nullptr;
        }
    }
    switch (valueType) {
    case 3:
    case 4:
        return "float ";
    case 7:
    case 8:
    case 9:
        return "float3";
    case 25:
    case 26:
        return "float4x4";
    case 31:
        return "float4";
    default:
        return nullptr;
    }
}

// Writes the globals, then the library texts, the environment function, the slot and light
// functions, and main last. The order matters because Cg wants a name declared before it is used.
// Text is appended to what the buffer already holds, so a fresh record is needed for each
// generation.
LtStatus RlOpenGLFragmentProgramGenerate(RlOpenGLProgramText *t)
{
    if (!t)
        return kRefused;
    // The masks split the flags into globals to declare and values to interpolate. Radiosity is
    // interpolated but has no global, and UnitI is a global that main computes. The vertex program
    // is later built from the interpolated set found here.
    t->declared = t->flags & kRlGpuDeclared;
    t->interpolated = t->flags & kRlGpuInterpolated;
    t->eyePoint = t->flags & kRlGpuE;
    const LtNat32 d = t->declared;
    Writer w{t};
    w << "// Global vars declaration\n";
    const struct
    {
        LtNat32 bit;
        const char *type, *name;
    } globals[] = {
        {kRlGpuPw, "float3", "Pw"},
        {kRlGpuP, "float3", "P"},
        {kRlGpuN, "float3", "N"},
        {kRlGpuLocalN, "float3", "LocalN"},
        {kRlGpuCi, "float3", "Ci"},
        {kRlGpuCo, "float3", "Co"},
        {kRlGpuAlpha, "float ", "Alpha"},
        {kRlGpuTi, "float3", "Ti"},
        {kRlGpuTo, "float3", "To"},
        {kRlGpuTexCoords, "float4", "TexCoords"},
        {kRlGpuDPds, "float3", "dPds"},
        {kRlGpuDPdt, "float3", "dPdt"},
        {kRlGpuE | kRlGpuEnvironment, "float3", "E"},
        {kRlGpuEyeVec, "float3", "EyeVec"},
        {kRlGpuUnitI, "float3", "UnitI"},
        {kRlGpuAmbient, "float3", "Ambient"},
        {kRlGpuDiffuse, "float3", "Diffuse"},
    };
    for (const auto &g : globals)
        if (d & g.bit)
            w << g.type << "  " << g.name << ";\n";
    if (d & kRlGpuSpecular)
        w << "float3  Specular;\n"
          << "float   SpecExp;\n";
    if (d & kRlGpuNg)
        w << "float3  Ng;\n";
    if (d & kRlGpuEnvironment)
        w << "float4x4  gViewMatrix;\n";
    w << "float   ShadowsOn;\n";
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        for (LtNat32 i = 0; n->library && i < n->library->parameterCount; ++i)
            w << Type(n->library->parameters[i]) << "  " << Plain(n->library->parameters[i]) << ";\n";
    w << "\n";
    if (w.status)
        return w.status;
    for (const RlOpenGLProgramLibraryNode *n = t->libraries; n; n = n->next)
        if (n->library)
            w << (n->library->text ? n->library->text : "") << "\n\n";
    if (w.status)
        return w.status;
    // The function reads the globals UnitI and N, and gViewMatrix for a sphere map, so it has to
    // follow their declarations. For a kind other than 1 or 2 it returns black.
    if (t->interpolated & kRlGpuEnvironment) {
        w << "float3 EnvMapFunc(" << (t->environmentKind == 2 ? "sampler2D" : "samplerCUBE")
          << " EnvMap)\n{\n"
          << "  float3 result;\n  result.r = 0.0;\n  result.g = 0.0;\n  result.b = 0.0;\n";
        if (t->environmentKind == 1)
            w << "  float3 Coords = reflect(UnitI, N);\n  result = texCUBE(EnvMap, Coords).rgb;\n";
        else if (t->environmentKind == 2)
            w << "\n\n  float4 u, ur;\n  u.w = 0.0;  ur.w = 0.0;  u.xyz = UnitI;\n  ur.xyz = "
                 "reflect(u.xyz,N);\n"
                 "  u = mul(ur,gViewMatrix);\n  float m;\n  u.z = u.z + 1.0;\n  m = 1.0 / (2.0 * "
                 "length(u.xyz));\n"
                 "  ur.x = (0.5 + (u.x * m));\n  ur.y = (0.5 - (u.y * m));\n\n\n  result = tex2D(EnvMap, "
                 "ur.xy).rgb;\n";
        w << "  return result;\n}\n";
    }
    if (w.status)
        return w.status;
    for (const RlOpenGLProgramFunction *f :
         {t->colour, t->transparency, t->textureSpace, t->displacement, t->reflectance})
        Definition(w, f);
    for (LtNat32 i = 0; i < t->lightCount; ++i)
        if (FirstOfName(t, i))
            Definition(w, t->lights[i]);
    if (w.status)
        return w.status;
    return FragmentMain(t);
}

// Writes the program that feeds the fragment program. It reads the interpolated set from its own
// record, and the lights must be the fragment program's, in the same order, for the registers to
// meet.
LtStatus RlOpenGLVertexProgramGenerate(RlOpenGLProgramText *t, RlOpenGLProgramFunction **lights,
                                       LtNat32 count)
{
    if (!t)
        return kRefused;
    const LtNat32 in = t->interpolated;
    Writer w{t};
    w << "void mainVertexShader(\n";
    const struct
    {
        const char *type, *name, *semantic;
    } inputs[] = {{"float4", "iPosition", "POSITION"},
                  {"float3", "iNormal", "NORMAL"},
                  {"float4", "iTexCoords", "TEXCOORD0"},
                  {"float4", "iSTChange", "TEXCOORD1"},
                  {"float3", "iDPDS", "TEXCOORD2"},
                  {"float3", "iDPDT", "TEXCOORD3"},
                  {"float3", "iRadiosity", "TEXCOORD5"},
                  {"float3", "iColour", "COLOR0"},
                  // The transmitted colour the fragment program interpolates.
                  {"float3", "iFilter", "COLOR1"}};
    // Apart from iFilter the inputs are declared whether used or not, so the semantics stay put
    // whatever the material needs. Vertex data has to be supplied under these semantics, and 5 is
    // radiosity's even when nothing sits at 4.
    for (const auto &i : inputs) {
        if (std::strcmp(i.name, "iFilter") == 0 && !(in & kRlGpuTi))
            continue;
        w << std::string(16, ' ') << i.type << "  " << i.name << "  :  " << i.semantic << ",\n";
    }
    w << "\n"
      << "            out float4  oPosition  :  POSITION,\n\n";
    if (LtStatus status = Registers(w, t, lights, count, true))
        return status;
    w << "\n";
    for (LtNat32 i = 0; i < count; ++i)
        if (Shadowed(lights[i]))
            w << "        uniform float4x4 " << Name(lights[i]) << Number(lights[i]->instance)
              << "ShadowMatrix"
              << ",\n";
    for (const char *m : {"ViewMatrix", "InvViewMatrix", "ModelViewMatrix", "InvModelViewMatrix",
                          "modelMatrix", "invModelMatrix", "textureMatrix"})
        w << "\n         uniform float4x4  " << m << ",\n";
    // These three close the parameter list, which is why the earlier ones can all end in a comma.
    w << "\n         uniform float   useInverse,"
      << "\n         uniform float4x4  vertexInverse,"
      << "\n         uniform float4x4  normalInverse)\n";
    w << "{\n"
      << "\n  // Main Function Body\n"
      << "  oPosition = mul(glstate.matrix.mvp, iPosition);\n\n";
    // Local position and normal go through the inverse matrices only when the caller sets
    // useInverse above 0; otherwise they are the vertex's own values.
    if (in & (kRlGpuP | kRlGpuLocalN)) {
        w << "  if (useInverse > 0.0)\n  {\n    ";
        if (in & kRlGpuP)
            w << "  globals_P = mul(vertexInverse, iPosition).xyz;\n";
        if (in & kRlGpuLocalN)
            w << "  globals_LocalN = mul(normalInverse, iNormal);\n";
        w << "  }\n  else\n  {\n    ";
        if (in & kRlGpuP)
            w << "  globals_P = iPosition.xyz;\n";
        if (in & kRlGpuLocalN)
            w << "  globals_LocalN = iNormal;\n";
        w << "  }\n";
    }
    // tmat and wmat are declared where they are first used, so that a
    // program interpolating only N declares them too.
    if (in & kRlGpuPw)
        w << "  float4x4 tmat = transpose(InvViewMatrix);\n"
          << "  float4x4 wmat = mul(tmat, glstate.matrix.modelview[0]);\n"
          << "  globals_Pw = mul( wmat, iPosition).xyz;\n";
    if (in & kRlGpuN)
        w << ((in & kRlGpuPw) ? "  tmat = ViewMatrix;\n" : "  float4x4 tmat = ViewMatrix;\n")
          << ((in & kRlGpuPw) ? "  wmat = mul(tmat, glstate.matrix.invtrans.modelview[0]);\n"
                              : "  float4x4 wmat = mul(tmat, glstate.matrix.invtrans.modelview[0]);\n")
          << "  globals_N = mul((float3x3)wmat, iNormal);\n";
    // Only s and t of the input are used. The w of 1 lets the texture matrix translate them, while
    // the two derivatives below take its 3 by 3 part, since a direction must not be shifted.
    if (in & kRlGpuTexCoords)
        w << "  globals_TexCoords = mul(float4(iTexCoords.xy, 0.0, 1.0), textureMatrix);\n";
    if (in & kRlGpuDPds)
        w << "  globals_dPds = mul(iDPDS, (float3x3)textureMatrix);\n";
    if (in & kRlGpuDPdt)
        w << "  globals_dPdt = mul(iDPDT, (float3x3)textureMatrix);\n";
    if (in & kRlGpuRadiosity)
        w << "  globals_Radiosity = iRadiosity;\n";
    if (in & kRlGpuCi)
        w << "  globals_Ci = iColour;\n";
    if (in & kRlGpuTi)
        w << "  globals_Ti = iFilter;\n";
    // The shadow coordinates start from the world position, computed here
    // when the fragment program does not interpolate it.
    if (!(in & kRlGpuPw))
        w << "  float3  globals_Pw = mul(mul(transpose(InvViewMatrix), glstate.matrix.modelview[0]), "
             "iPosition).xyz;\n";
    w << "  float4  shadow_Pw = float4(globals_Pw, 1.0);\n";
    for (LtNat32 i = 0; i < count; ++i)
        if (Shadowed(lights[i])) {
            // The position is multiplied from the left as a row vector, so each ShadowMatrix must
            // be supplied in the layout that suits that form.
            const std::string p = std::string(Name(lights[i])) + Number(lights[i]->instance);
            w << "  " << p << "ShadowTexCoords = mul(shadow_Pw, " << p << "ShadowMatrix);\n";
        }
    w << "}\n";
    return w.status;
}

// The fragment program goes first because its generation computes the interpolated set. Copying
// that set and passing the same light array gives both mains identical register numbers; a status
// from the first leaves the vertex text unwritten.
LtStatus RlOpenGLProgramGenerate(RlOpenGLProgramPair *pair)
{
    if (!pair || !pair->fragment || !pair->vertex)
        return kRefused;
    if (const LtStatus status = RlOpenGLFragmentProgramGenerate(pair->fragment))
        return status;
    pair->vertex->interpolated = pair->fragment->interpolated;
    return RlOpenGLVertexProgramGenerate(pair->vertex, pair->fragment->lights, pair->fragment->lightCount);
}

LtStatus RlOpenGLProgramTextFree(RlOpenGLProgramText *t)
{
    if (!t)
        return 0;
    // The next pointer is taken before its node is released. The libraries the nodes point to are
    // left alone.
    while (RlOpenGLProgramLibraryNode *n = t->libraries) {
        t->libraries = n->next;
        LiDeallocate(n);
    }
    LiDeallocate(t->buffer);
    LiDeallocate(t);
    return 0;
}
