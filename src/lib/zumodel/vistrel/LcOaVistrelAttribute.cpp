// The rendering material and texture space attributes, registered by one
// component.
#include "vistrel/LcOaVistrelAttribute.h"

#include "attribute/LcOaExPropertyAttribute.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "object/LcOaBaseStreamContext.h"
#include "object/LcOaExplicitDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

// Both types are 0 until Initialise registers the classes, and Terminate sets them back to 0.
int LcOaVistrelMaterialAttribute::m_class_type = 0;
int LcOaVistrelTextureSpaceAttribute::m_class_type = 0;

namespace
{

// Gates the set-up and tear-down below: their work runs only when the component's own call returns
// nonzero.
LcUComponent s_component;

// Documents before this version know neither class; they get a property
// set in their place.
constexpr int kVersionVistrel = 40;
// The selector asking every class for its properties.
constexpr int kAllProperties = 12;

LcOaBase::ProxyStatus WriteAsPropertySet(LcUWriteStream *stream, const LcOaBase *object,
                                         LcOaBase **replacement)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    // The name dictionary used for the properties comes from this context, so no set can be built
    // without one.
    if (!context)
        return LcOaBase::ePROXY_NONE;
    // The cast relies on Initialise registering this function only for the two attribute classes.
    const LcOaAttribute *attribute = static_cast<const LcOaAttribute *>(object);
    LcOaExPropertyAttribute *set = new LcOaExPropertyAttribute(attribute->GetUserNameEx());
    LcOaPropertyVector properties;
    attribute->GetProperties(&properties, context->EditNameDict(), (LcOaAttribute::WhichProps)kAllProperties);
    set->SetProperties(properties);
    // Whatever is not a material is labelled as a texture space. Registering the proxy for a third
    // class would need another branch here.
    const char *className = attribute->IsOfType(LcOaVistrelMaterialAttribute::GetClassType())
                                ? "LcOaVistrelMaterialAttribute"
                                : "LcOaVistrelTextureSpaceAttribute";
    set->SetClassNameEx(new LcOaName(className, (const unsigned short *)nullptr));
    *replacement = set;
    return LcOaBase::ePROXY_REPLACED;
}

} // namespace

// ---------------------------------------------------------------------------

LcOaVistrelMaterialAttribute::~LcOaVistrelMaterialAttribute() = default;

int LcOaVistrelMaterialAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaVistrelMaterialAttribute::InternalSizeOf() const
{
    return sizeof(LcOaVistrelMaterialAttribute);
}

void *LcOaVistrelMaterialAttribute::Create(LcUReadStream *, int)
{
    // The pointer leaves as void *, which loses its type. Converting to the LcOaBase part first
    // fixes which address is passed, so code that gets it back must cast to LcOaBase * and not to
    // the derived class.
    return static_cast<LcOaBase *>(new LcOaVistrelMaterialAttribute);
}

void LcOaVistrelMaterialAttribute::WriteContents(LcUWriteStream *stream) const
{
    // The base part goes first, and ReadContents takes it in the same order; changing one without
    // the other would break the format.
    LcOaAttribute::WriteContents(stream);
    m_material.WriteContents(stream);
}

void LcOaVistrelMaterialAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaAttribute::ReadContents(stream);
    // After an error in the base part the stream position means nothing for the material, so
    // m_material keeps what it had.
    if (!stream->IsError())
        m_material.ReadContents(stream);
}

// Turns an object of a derived type into a plain material attribute. An object that already has
// exactly this type is returned as it is, with no copy and no dictionary entry.
LcOaSceneBase *LcOaVistrelMaterialAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    if (GetType() == m_class_type)
        return this;
    // An object reached a second time yields the copy made the first time, so sharing is kept.
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaVistrelMaterialAttribute *copy = new LcOaVistrelMaterialAttribute;
    MakeContentsExplicit(dict, copy);
    // The base call gets the copy to fill in the inherited contents; the material belongs to this
    // class and is copied here.
    copy->m_material = m_material;
    dict->Enter(this, copy);
    return copy;
}

// ---------------------------------------------------------------------------

LcOaVistrelTextureSpaceAttribute::~LcOaVistrelTextureSpaceAttribute() = default;

int LcOaVistrelTextureSpaceAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaVistrelTextureSpaceAttribute::InternalSizeOf() const
{
    return sizeof(LcOaVistrelTextureSpaceAttribute);
}

void *LcOaVistrelTextureSpaceAttribute::Create(LcUReadStream *, int)
{
    // Goes through LcOaBase * for the same reason as the material's Create.
    return static_cast<LcOaBase *>(new LcOaVistrelTextureSpaceAttribute);
}

void LcOaVistrelTextureSpaceAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaAttribute::WriteContents(stream);
    m_texture_space.WriteContents(stream);
}

void LcOaVistrelTextureSpaceAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaAttribute::ReadContents(stream);
    // As with the material, the own part is read only if the base part succeeded.
    if (!stream->IsError())
        m_texture_space.ReadContents(stream);
}

// Follows the same steps as the material version: itself for the exact type, a known copy from the
// dictionary, else a new copy that is entered for later lookups.
LcOaSceneBase *LcOaVistrelTextureSpaceAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    if (GetType() == m_class_type)
        return this;
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    LcOaVistrelTextureSpaceAttribute *copy = new LcOaVistrelTextureSpaceAttribute;
    MakeContentsExplicit(dict, copy);
    copy->m_texture_space = m_texture_space;
    dict->Enter(this, copy);
    return copy;
}

// Adds a single property, the mapping, whatever selector is passed. A property set written in
// place of this attribute therefore carries the mapping and no other texture space setting.
void LcOaVistrelTextureSpaceAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names,
                                                     WhichProps) const
{
    LcUStringBuffer mapping;
    // The mapping's number is turned into its enum name, so the property holds a name and not a
    // bare integer.
    LcOaName::MakeEnumName("LcOaVistrelTextureSpaceMappingEnum", (int)m_texture_space.GetMapping(), &mapping);
    out->AddName(LcOaNameDict::Find(nullptr, "LcOaVistrelTextureSpaceMapping", names),
                 LcOaNameDict::Find(nullptr, mapping.GetString(), names));
}

// ---------------------------------------------------------------------------

int LcOaVistrelAttribute::Initialise()
{
    if (s_component.Initialise("LcOaVistrelAttribute", "LcOaVistrelAttribute.cpp")) {
        // The base classes come first because the passive type read below serves as parent in both
        // registrations.
        LcOaPassiveAttribute::Initialise();
        LcOaPropertyAttribute::Initialise();
        int passive = LcOaPassiveAttribute::GetClassType();
        LcOaBase::RegisterSubClass(&LcOaVistrelMaterialAttribute::m_class_type,
                                   "LcOaVistrelMaterialAttribute", passive,
                                   &LcOaVistrelMaterialAttribute::Create);
        LcOaBase::RegisterSubClass(&LcOaVistrelTextureSpaceAttribute::m_class_type,
                                   "LcOaVistrelTextureSpaceAttribute", passive,
                                   &LcOaVistrelTextureSpaceAttribute::Create);
        // The proxies must follow the class registrations: they take the type by value, and it is
        // still 0 until RegisterSubClass has been given its address.
        LcOaBase::RegisterWriteProxy(LcOaVistrelMaterialAttribute::m_class_type, &WriteAsPropertySet,
                                     kVersionVistrel);
        LcOaBase::RegisterWriteProxy(LcOaVistrelTextureSpaceAttribute::m_class_type, &WriteAsPropertySet,
                                     kVersionVistrel);
    }
    // The result is 1 whether or not this call did the work.
    return 1;
}

int LcOaVistrelAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // Tear-down runs in reverse: the two subclasses go before the base classes they were
        // registered under.
        LcOaBase::UnregisterSubClass(&LcOaVistrelTextureSpaceAttribute::m_class_type);
        LcOaBase::UnregisterSubClass(&LcOaVistrelMaterialAttribute::m_class_type);
        LcOaVistrelTextureSpaceAttribute::m_class_type = LcOaVistrelMaterialAttribute::m_class_type = 0;
        LcOaPropertyAttribute::Terminate();
        LcOaPassiveAttribute::Terminate();
    }
    return 1;
}

int LcOaVistrelAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}
