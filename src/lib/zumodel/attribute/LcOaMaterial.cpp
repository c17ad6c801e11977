// The material attribute family: the procedural material, its builder and
// the stored material, registered by one component.
#include "attribute/LcOaMaterial.h"

#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaMaterialImpl.h"
#include "error/LcUComponent.h"
#include "instance/LcOaGraphAccumAttribData.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Runs a material's Execute against a temporary builder to get a ZuglMaterial, then uses that
// result for appearances, property lists and explicit copies. BuildMaterial installs the builder,
// and the colour, shininess and transparency functions called by Execute write into its material
// through m_impl. LcOaExMaterial replays its stored fields in Execute, so stored and computed
// materials take the same path. The class numbers are static and stay 0 until Initialise registers
// the classes, so type checks depend on it having run.
int LcOaMaterial::m_class_type = 0;
int LcOaExMaterial::m_class_type = 0;

namespace
{

LcUComponent s_component;
LcUComponent s_impl_component;

// Transparency up to this counts as opaque.
constexpr double kOpaqueBelow = 0.1;

LcLVec3f Widened(const ZuglVec3f &c)
{
    return LcLVec3f(c[0], c[1], c[2]);
}

} // namespace

// Each build starts from a new material with black ambient and diffuse and no shininess, so an
// Execute that leaves these out still gives known values. Specular, emissive and transparency keep
// what the ZuglMaterial constructor sets.
void LcOaMaterialImpl::Begin()
{
    m_material = new ZuglMaterial;
    m_material->SetAmbient(0.0f, 0.0f, 0.0f);
    m_material->SetDiffuse(0.0f, 0.0f, 0.0f);
    m_material->SetShininess(0.0f);
}

int LcOaMaterialImpl::Initialise()
{
    if (s_impl_component.Initialise("LcOaMaterialImpl", "LcOaMaterial.cpp"))
        ZuglMaterial::Initialise();
    return 1;
}

int LcOaMaterialImpl::Terminate()
{
    if (s_impl_component.Terminate())
        ZuglMaterial::Terminate();
    return 1;
}

int LcOaMaterialImpl::IsInitialised()
{
    return s_impl_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaMaterial::LcOaMaterial() : LcOaRenderAttribute(eMODIFY_MATERIAL) {}

LcOaMaterial::~LcOaMaterial() = default;

int LcOaMaterial::GetType() const
{
    return m_class_type;
}

unsigned LcOaMaterial::InternalSizeOf() const
{
    return sizeof(LcOaMaterial);
}

ZuglMaterial *LcOaMaterial::BuildMaterial() const
{
    LcOaMaterialImpl impl;
    impl.Begin();
    // The builder lives on this stack frame and is reached through m_impl, so it must be installed
    // before Execute and detached before returning.
    SetImpl(&impl);
    Execute();
    SetImpl(nullptr);
    impl.End();
    return impl.GetMaterial();
}

void LcOaMaterial::AmbientColor(const LcLVec3f &c) const
{
    AmbientColor(c[0], c[1], c[2]);
}

// Uses m_impl unchecked, as do the similar functions below, so they may be called only while a
// builder is installed, which means from Execute.
void LcOaMaterial::AmbientColor(double r, double g, double b) const
{
    m_impl->GetMaterial()->SetAmbient((float)r, (float)g, (float)b);
}

void LcOaMaterial::DiffuseColor(const LcLVec3f &c) const
{
    DiffuseColor(c[0], c[1], c[2]);
}

void LcOaMaterial::DiffuseColor(double r, double g, double b) const
{
    m_impl->GetMaterial()->SetDiffuse((float)r, (float)g, (float)b);
}

void LcOaMaterial::SpecularColor(const LcLVec3f &c) const
{
    SpecularColor(c[0], c[1], c[2]);
}

void LcOaMaterial::SpecularColor(double r, double g, double b) const
{
    m_impl->GetMaterial()->SetSpecular((float)r, (float)g, (float)b);
}

void LcOaMaterial::EmissiveColor(const LcLVec3f &c) const
{
    EmissiveColor(c[0], c[1], c[2]);
}

void LcOaMaterial::EmissiveColor(double r, double g, double b) const
{
    m_impl->GetMaterial()->SetEmissive((float)r, (float)g, (float)b);
}

void LcOaMaterial::Shininess(double s) const
{
    m_impl->GetMaterial()->SetShininess((float)s);
}

void LcOaMaterial::Transparency(double t) const
{
    // The comparison is strict: 0.05 and 0.1 both become 0, while 0.25 passes through. A
    // not-a-number value fails the comparison and also becomes 0.
    m_impl->GetMaterial()->SetTransparency(t > kOpaqueBelow ? (float)t : 0.0f);
}

// An empty list gives null, but a list that holds no material gives a new appearance with none
// set. With several materials, SetMaterial is called for each in list order.
ZuglAppearance *LcOaMaterial::MakeAppearance(const std::vector<LcOaAttribute *> &attributes)
{
    if (attributes.empty())
        return nullptr;
    ZuglAppearance *appearance = new ZuglAppearance;
    for (const LcOaAttribute *attribute : attributes) {
        if (!attribute || !attribute->IsOfType(m_class_type))
            continue;
        ZuglMaterial *material = static_cast<const LcOaMaterial *>(attribute)->BuildMaterial();
        // Holding a reference across SetMaterial keeps the material alive during the call; Unref
        // then gives up only the share taken here.
        material->Ref();
        appearance->SetMaterial(material);
        material->Unref();
    }
    return appearance;
}

// Reports the built material, not the stored fields, so a stored transparency of 0.05 is listed as
// 0. The list is cleared first and then gets 14 floats: 12 colour components, shininess and
// transparency.
void LcOaMaterial::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    static const char *const kColourKeys[4][3] = {
        {"LcOaMaterialAmbient0", "LcOaMaterialAmbient1", "LcOaMaterialAmbient2"},
        {"LcOaMaterialDiffuse0", "LcOaMaterialDiffuse1", "LcOaMaterialDiffuse2"},
        {"LcOaMaterialSpecular0", "LcOaMaterialSpecular1", "LcOaMaterialSpecular2"},
        {"LcOaMaterialEmissive0", "LcOaMaterialEmissive1", "LcOaMaterialEmissive2"}};
    ZuglMaterial *material = BuildMaterial();
    material->Ref();
    out->Clear();
    const ZuglVec3f *colours[4] = {&material->GetAmbient(), &material->GetDiffuse(), &material->GetSpecular(),
                                   &material->GetEmissive()};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i)
            out->AddFloat(PropertyName(names, kColourKeys[c][i]), (*colours[c])[i]);
    out->AddFloat(PropertyName(names, "LcOaMaterialShininess"), material->GetShininess());
    out->AddFloat(PropertyName(names, "LcOaMaterialTransparency"), material->GetTransparency());
    material->Unref();
}

void LcOaMaterial::ApplyInstanceData(const LcOaGraphAttribData *data, LcOaGraphAccumAttribData *accum) const
{
    // Under a material override the data already accumulated stays; otherwise this data replaces
    // it, so the last material applied wins.
    if (accum->m_override_flags & LcOaGraphAccumAttribData::eOVERRIDE_MATERIAL)
        return;
    accum->m_material_data = const_cast<LcOaGraphAttribData *>(data);
}

// Executes the material once and keeps the outcome as plain values, already narrowed to float and
// with small transparencies at 0. The dictionary entry made at the end lets a material met again
// give the same copy.
LcOaSceneBase *LcOaMaterial::MakeExplicit(LcOaExplicitDict *dict)
{
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaExMaterial *copy = new LcOaExMaterial;
    MakeContentsExplicit(dict, copy);
    ZuglMaterial *material = BuildMaterial();
    material->Ref();
    copy->SetAmbientColor(Widened(material->GetAmbient()));
    copy->SetDiffuseColor(Widened(material->GetDiffuse()));
    copy->SetSpecularColor(Widened(material->GetSpecular()));
    copy->SetEmissiveColor(Widened(material->GetEmissive()));
    copy->SetShininess(material->GetShininess());
    copy->SetTransparency(material->GetTransparency());
    material->Unref();
    dict->Enter(this, copy);
    return copy;
}

int LcOaMaterial::Initialise()
{
    if (s_component.Initialise("LcOaMaterial", "LcOaMaterial.cpp")) {
        LcOaRenderAttribute::Initialise();
        // The parent must be registered first, because its class number is passed along here. This
        // class gets no create function; LcOaExMaterial below does.
        RegisterSubClass(&m_class_type, "LcOaMaterial", LcOaRenderAttribute::GetClassType(), nullptr);
        LcOaMaterialImpl::Initialise();
        RegisterSubClass(&LcOaExMaterial::m_class_type, "LcOaExMaterial", m_class_type,
                         &LcOaExMaterial::Create);
    }
    return 1;
}

int LcOaMaterial::Terminate()
{
    if (s_component.Terminate()) {
        // The derived class goes before its parent, the reverse of Initialise.
        UnregisterSubClass(&LcOaExMaterial::m_class_type);
        LcOaExMaterial::m_class_type = 0;
        LcOaMaterialImpl::Terminate();
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaRenderAttribute::Terminate();
    }
    return 1;
}

int LcOaMaterial::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExMaterial::LcOaExMaterial()
    : m_ambient(0.0, 0.0, 0.0), m_diffuse(0.0, 0.0, 0.0), m_specular(0.0, 0.0, 0.0), m_emissive(0.0, 0.0, 0.0)
{}

LcOaExMaterial::~LcOaExMaterial() = default;

int LcOaExMaterial::GetType() const
{
    return m_class_type;
}

unsigned LcOaExMaterial::InternalSizeOf() const
{
    return sizeof(LcOaExMaterial);
}

void *LcOaExMaterial::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExMaterial);
}

LcOaSceneBase *LcOaExMaterial::MakeExplicit(LcOaExplicitDict *dict)
{
    // An object of exactly this class is returned itself, with no dictionary entry. A derived
    // class may compute its values in its own Execute, so it takes the copying path.
    if (GetType() == m_class_type)
        return this;
    return LcOaMaterial::MakeExplicit(dict);
}

void LcOaExMaterial::Execute() const
{
    AmbientColor(m_ambient);
    DiffuseColor(m_diffuse);
    SpecularColor(m_specular);
    EmissiveColor(m_emissive);
    Shininess(m_shininess);
    Transparency(m_transparency);
}

void LcOaExMaterial::WriteContents(LcUWriteStream *stream) const
{
    LcOaMaterial::WriteContents(stream);
    WriteExplicitNamesIfOldVersion(stream);
    stream->WriteFloatArray(m_ambient.GetValue(), 3);
    stream->WriteFloatArray(m_diffuse.GetValue(), 3);
    stream->WriteFloatArray(m_specular.GetValue(), 3);
    stream->WriteFloatArray(m_emissive.GetValue(), 3);
    stream->WriteFloat(m_shininess);
    // The stored field is written, not the built value, so a transparency of 0.05 survives saving
    // although it builds as 0.
    stream->WriteFloat(m_transparency);
}

void LcOaExMaterial::ReadContents(LcUReadStream *stream)
{
    LcOaMaterial::ReadContents(stream);
    if (stream->IsError())
        return;
    // Old documents keep the names between the base part and the colours, so they must be taken
    // off the stream before the floats. An error in either part leaves the colours as they were.
    ReadExplicitNamesIfOldVersion(stream);
    if (stream->IsError())
        return;
    stream->ReadFloatArray(m_ambient.GetValue(), 3);
    stream->ReadFloatArray(m_diffuse.GetValue(), 3);
    stream->ReadFloatArray(m_specular.GetValue(), 3);
    stream->ReadFloatArray(m_emissive.GetValue(), 3);
    m_shininess = stream->ReadFloat();
    m_transparency = stream->ReadFloat();
}
