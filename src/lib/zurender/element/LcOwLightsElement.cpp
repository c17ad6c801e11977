// The lights element: its component and class, the list and its record,
// its deltas and their records, the edits committed through the kernel,
// and the lights taken from the model.
#include "element/LcOwLightsElement.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "container/LcUWideStrVoidPtrDict.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "element/LcOwDeltaCommit.h"
#include "element/LcOwModuleElement.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "light/LcOwLightConvert.h"
#include "partition/LcOaPartition.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <algorithm>
#include <string>

namespace
{

// The kit variable of an entity's name; the kit's failure bit of a status.
constexpr LtNat32 kNameVariable = 0x8001;
// Tested with &, so a status of 1 still passes as success while 2 or 3 is a failure. The light
// conversions further down are stricter and accept only 0.
constexpr LtStatus kKitFailureBit = 2;
constexpr unsigned kLightClass = LcOwLightEntity::kShaderClass;

constexpr LcUWideLiteral kUserNameDefault(u"Undo Vistrel");
// A light read without a usable name is called so.
constexpr LcUWideLiteral kNoName(u"???");
constexpr LcUWideLiteral kNullName(u"<Null>");
// The texts of the lights taken from the model, and their defaults.
constexpr const char *kSpotKey = "lcowvistrel_res_spotlight_name";
constexpr const char *kPointKey = "lcowvistrel_res_pointlight_name";
constexpr const char *kDistantKey = "lcowvistrel_res_distantlight_name";
constexpr const char *kAmbientKey = "lcowvistrel_res_ambient_name";
constexpr LcUWideLiteral kSpotDefault(u"Spot Light");
constexpr LcUWideLiteral kPointDefault(u"Point Light");
constexpr LcUWideLiteral kDistantDefault(u"Distant Light");
constexpr LcUWideLiteral kAmbientDefault(u"Ambient Light");
// The light shader of the placeholder that carries a rename's old name.
constexpr const char *kPlaceholderType = "eye";

// Start and stop both go through this one component, which also answers IsInitialised.
LcUComponent s_component;
// The class's user name, kept for the registration.
LcUWideStringBuffer s_user_name;

// The entity's kit name as kit data; false when it has none.
bool NameOf(_LtEntity *entity, LtData *name)
{
    *name = LtData{};
    // The name is cleared first, so a caller sees an empty value rather than an old one when
    // entity is null or the kit has no name for it.
    return entity && !(LiEntityGetVariable(entity, kNameVariable, name) & kKitFailureBit);
}

// A comparison that the kit fails counts as different, so a failed comparison never selects a
// light to edit or remove.
bool SameName(const LtData &a, const LtData &b)
{
    int equal = 0;
    return !(LiDataCompare(&a, &b, &equal) & kKitFailureBit) && equal;
}

// The new light keeps its own copy of entity, so the caller goes on owning what it passed in.
std::unique_ptr<LcOwLightEntity> NewLight(_LtEntity *entity)
{
    auto light = std::make_unique<LcOwLightEntity>();
    light->SetEntity(entity);
    return light;
}

// Runs fill on a delta and commits it. With create true a state that has no lights element gets
// one; only adding asks for that, since the other edits need a light that is already there.
template <typename Fill>
int Commit(LcOpState *state, bool create, Fill &&fill)
{
    return LcOwCommitDelta<LcOwLightsElement, LcOwLightsDelta>(state, create ? 1 : 0, fill);
}

// Whether the state's element has a light of entity's name: an edit of a
// light that is not there is not committed.
bool HasLight(LcOpState *state, _LtEntity *entity)
{
    // Only the name counts here: an entity with quite different settings passes when a light has
    // its name. A null entity or a state without the element gives false.
    const LcOwLightsElement *lights =
        entity ? LcOwLightsElement::Get(static_cast<const LcOpState *>(state)) : nullptr;
    return lights && lights->Find(entity) >= 0;
}

// The localised text of key ("Spot Light") and, when number is not 0,
// " number" after it.
LcUWideStringBuffer LightName(const char *key, const unsigned short *fallback, int number)
{
    LcUWideStringBuffer name(LcUResource::FindString(key, fallback));
    if (number) {
        LcUWideStringBuffer digits;
        digits.SetFromMultiString((" " + std::to_string(number)).c_str());
        name.Append(digits.GetString());
    }
    return name;
}

LtStatus SetTriple(_LtShader *shader, const char *argument, LtNat32 type, double a, double b, double c)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = a;
    d.value.v[1] = b;
    d.value.v[2] = c;
    return LiShaderSetArg(shader, argument, &d);
}

} // namespace

// Deltas.

LcOwLightsDelta::~LcOwLightsDelta()
{
    // The body of the destructor runs before the members are destroyed, so m_kit_hold still keeps
    // the kit running while the entity and the name string are freed.
    if (m_entity)
        LiEntityDestroy(m_entity);
    if (m_new_name)
        LiGStringDestroy(m_new_name);
}

void LcOwLightsDelta::TakeEntity(_LtEntity *entity)
{
    // Handing back the entity already held must not destroy it, hence the comparison. Otherwise
    // the old entity goes, and any pointer to it obtained earlier from GetEntity is dead after
    // this call.
    if (m_entity && m_entity != entity)
        LiEntityDestroy(m_entity);
    m_entity = entity;
    m_kit_hold.Take();
}

void LcOwLightsDelta::SetNewName(const char *name)
{
    // The copy is made before the old string is freed, so name may point into the string this
    // delta already holds.
    char *copy = name ? LiGStringCreate(name) : nullptr;
    if (m_new_name)
        LiGStringDestroy(m_new_name);
    m_new_name = copy;
}

void LcOwLightsDelta::WriteContents(LcOpElementWriteContext *context) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // The kind comes first because it tells the reader what follows. A kind outside 1 to 4 is
    // written alone, and ReadContents stops at the same point, so both sides must change together.
    stream->WriteEnum(m_kind);
    if (m_kind < eADD || m_kind > eREMOVE)
        return;
    LcOwUtil::WriteEntity(stream, m_entity, LcOwSerialize::eHINT_SINGLE);
    if (m_kind == eRENAME)
        stream->WriteString(m_new_name);
    else if (m_kind == eADD || m_kind == eREMOVE)
        stream->WriteInt32(m_position);
}

void LcOwLightsDelta::ReadContents(LcOpElementReadContext *context)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // Everything held is dropped before reading, so a record that breaks off leaves no value of an
    // earlier one behind. It also lets the entity read below be assigned directly without leaking
    // an old one.
    TakeEntity(nullptr);
    SetNewName(nullptr);
    m_position = -1;
    m_kind = stream->ReadEnum();
    if (stream->IsError() || m_kind < eADD || m_kind > eREMOVE)
        return;
    m_entity = LcOwUtil::ReadEntity(stream, LcOwSerialize::eHINT_SINGLE);
    m_kit_hold.Take();
    if (!m_entity) {
        // Nothing says where an unreadable entity ends.
        if (!stream->IsError())
            stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (m_kind == eRENAME) {
        LcUStringBuffer name;
        stream->ReadString(&name);
        if (!stream->IsError())
            SetNewName(name.IsNull() ? "" : name.GetString());
    } else if (m_kind == eADD || m_kind == eREMOVE) {
        const int position = stream->ReadInt32();
        // Negative positions all come down to -1, the value for no known place: a stored -7 is
        // kept as -1, a stored 4 as 4.
        if (!stream->IsError())
            m_position = std::max(position, -1);
    }
}

// Component and class.

const unsigned short *LcOwLightsElement::ClassUserName()
{
    return s_user_name.GetString();
}

int LcOwLightsElement::Initialise()
{
    return LcOwModuleElement::StartComponent(&s_component, kClassName, [] {
        // The user name must be in place before the class is started, because ClassUserName hands
        // out this buffer. An empty resource text falls back to the built-in default.
        s_user_name = LcOwVistrelResourceFile::GetString(LcOwVistrelResourceFile::eLIGHTS_ELEMENT_NAME);
        if (s_user_name.IsEmpty())
            s_user_name = kUserNameDefault.Get();
        ElementT::Initialise();
    });
}

int LcOwLightsElement::Terminate()
{
    return LcOwModuleElement::StopComponent(&s_component, [] {
        // The class stops before its user name is cleared, the reverse of the start, so the name
        // outlasts the class that uses it.
        ElementT::Terminate();
        s_user_name.SetString(nullptr);
    });
}

int LcOwLightsElement::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwLightsElement::GetComponent()
{
    return &s_component;
}

// The list.

LcOwLightsElement::~LcOwLightsElement()
{
    // The pending deltas hold kit entities: free them before the lights.
    ClearDeltas();
}

_LtEntity *LcOwLightsElement::Get(int i) const
{
    // Any index is accepted, so the result of Find can be passed straight in: -1 gives null. The
    // entity returned stays owned by the list.
    return i >= 0 && i < GetNum() ? m_lights[(size_t)i]->GetEntity(kLightClass) : nullptr;
}

// Looks a light up by name, through the index when there is one and by walking the list otherwise.
// With lights "A", "B", "A", a look-up of "A" gives 0 either way, because the walk stops at the
// first match and the index keeps the first place entered. Names that are not text always take the
// walk.
int LcOwLightsElement::Find(_LtEntity *entity) const
{
    LtData wanted;
    if (!NameOf(entity, &wanted))
        return -1;
    const bool text = wanted.type == LtTypeString && wanted.value.str;
    if (text && m_namesKnown) {
        // Once the index is known a miss is final and the list is not walked again. The index must
        // therefore never outlive a change of a name or of a light's place.
        const auto found = m_names.find(wanted.value.str);
        return found == m_names.end() ? -1 : found->second;
    }
    for (int i = 0; i < GetNum(); ++i) {
        LtData name;
        if (NameOf(Get(i), &name) && SameName(name, wanted))
            return i;
    }
    // A name no light has: the walk read every name, so the index is built
    // now, for the lights that come next.
    if (text) {
        m_names.clear();
        for (int i = 0; i < GetNum(); ++i) {
            LtData name;
            // emplace leaves an existing key alone, so a repeated name keeps the lowest index, as
            // the walk would find it.
            if (NameOf(Get(i), &name) && name.type == LtTypeString && name.value.str)
                m_names.emplace(name.value.str, i);
        }
        m_namesKnown = true;
    }
    return -1;
}

// Const because the index is only a cache, filled from the const Find. Call it after any change
// that moves lights or alters a name, except an append that Insert has entered itself.
void LcOwLightsElement::ForgetNames() const
{
    m_names.clear();
    m_namesKnown = false;
}

int LcOwLightsElement::FindAt(_LtEntity *entity, int position) const
{
    LtData wanted, name;
    // Names may repeat, so the recorded place is tried first. With "A", "B", "A" and position 2
    // this gives 2, where Find alone would give 0 and the wrong light would be removed. If the
    // light has moved since, the look-up by name takes over.
    if (position >= 0 && position < GetNum() && NameOf(entity, &wanted) && NameOf(Get(position), &name) &&
        SameName(name, wanted))
        return position;
    return Find(entity);
}

void LcOwLightsElement::Insert(_LtEntity *entity, int position)
{
    // Any position outside the list means the end: with 3 lights, positions 0 to 2 insert before
    // that light, while -1, 3 and 9 append.
    const bool atEnd = !(position >= 0 && position < GetNum());
    auto at = atEnd ? m_lights.end() : m_lights.begin() + position;
    m_lights.insert(at, NewLight(entity));
    LtData name;
    // Only an append leaves the other indexes as they were. An insertion in the middle shifts
    // every later light, and a new light without a text name cannot be entered, so in those cases
    // the index is dropped and rebuilt when needed.
    if (!atEnd || !m_namesKnown || !NameOf(Get(GetNum() - 1), &name) || name.type != LtTypeString ||
        !name.value.str)
        ForgetNames();
    else
        m_names.emplace(name.value.str, GetNum() - 1);
}

int LcOwLightsElement::EditLight(_LtEntity *entity)
{
    const int i = Find(entity);
    if (i < 0)
        return 0;
    // The replacement is built before the old light is destroyed, so entity may even be the one
    // the list holds.
    m_lights[(size_t)i] = NewLight(entity);
    ForgetNames();
    return 1;
}

int LcOwLightsElement::RemoveLight(_LtEntity *entity)
{
    const int i = Find(entity);
    if (i < 0)
        return 0;
    // Goes by name alone and so takes the first light of that name. ApplyDelta erases by position
    // instead, to reach a later light of a repeated name.
    m_lights.erase(m_lights.begin() + i);
    ForgetNames();
    return 1;
}

int LcOwLightsElement::RenameLight(_LtEntity *entity, const char *newName)
{
    // A light that is not found gives -1, which Get turns into null, so one test covers both
    // failures.
    _LtEntity *light = Get(Find(entity));
    if (!light || !newName)
        return 0;
    const LtData name = RlDataText(newName);
    // The kit entity is renamed in place, which would leave the old name in the index as a key.
    ForgetNames();
    return (LiEntitySetVariable(light, kNameVariable, &name) & kKitFailureBit) ? 0 : 1;
}

void LcOwLightsElement::CopyFrom(const LcOpElement *other)
{
    // Copying from itself would empty the list before reading it, and the type comparison is what
    // makes the cast below valid.
    if (!other || other == this || other->GetTypeData() != GetTypeData())
        return;
    m_lights.clear();
    ForgetNames();
    for (const std::unique_ptr<LcOwLightEntity> &light :
         static_cast<const LcOwLightsElement *>(other)->m_lights)
        m_lights.push_back(std::make_unique<LcOwLightEntity>(*light));
    // Pending deltas describe changes to the list that has just been replaced, so they are dropped
    // with it.
    ClearDeltas();
}

unsigned LcOwLightsElement::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return kBytesPerLight * (unsigned)GetNum();
}

LcOpDelta *LcOwLightsElement::CreateDelta()
{
    return new LcOwLightsDelta;
}

void LcOwLightsElement::WriteValue(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // ReadValue relies on this count to know how many records follow, as nothing marks the end of
    // the list.
    stream->WriteInt32(GetNum());
    for (const std::unique_ptr<LcOwLightEntity> &light : m_lights)
        light->WriteContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
}

void LcOwLightsElement::ReadValue(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    if (!stream)
        return;
    // The context is set for the whole read and reset at the end. Nothing between the two returns
    // early; keep it so, or a finished context would stay set.
    LcOwUtil::SetReadContext(context);
    m_lights.clear();
    ForgetNames();
    const int count = stream->ReadInt32();
    // The count comes from the stream, so it only limits the space reserved: 5000 reserves 1000
    // and the vector grows from there, while -1 reserves nothing and the loop reads no light.
    if (!stream->IsError())
        m_lights.reserve((size_t)std::clamp(count, 0, kMaxReserve));
    LcUWideStrVoidPtrDict names;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        auto light = std::make_unique<LcOwLightEntity>();
        light->ReadContents(stream, LcOpElementRWContext::eACTION_NONE, LcOwSerialize::eHINT_SINGLE);
        // A record that held a kit entity the kit could not read leaves the
        // stream somewhere inside it: nothing after it can be found.
        if (!stream->IsError() && !light->IsEntityRep() && light->GetShader().IsEmpty() &&
            light->GetType() != LcOwSerialize::eENTITY_STUB)
            stream->SetError(LcUStream::ePARSE_ERROR);
        // This is where a light stored as a description becomes a kit entity. When the kit cannot
        // make one the light is dropped and reading goes on with the next; after a stream error
        // the loop ends, and the lights read before it stay.
        _LtEntity *entity = stream->IsError() ? nullptr : light->GetEntity(kLightClass);
        if (!entity) {
            LcUError::Log("Failed to read light\n");
            continue;
        }
        LcUWideStringBuffer own, unique;
        LcOwUtil::GetEntityName(entity, &own);
        const int unnamed = own.IsNull() || own.IsEmpty() || own.Equal(kNullName);
        // Later look-ups go by name, so two lights must not share one. Two lights called "Key"
        // come out as "Key" and "Key (1)", and the entity is renamed only when its name really
        // changes.
        const int changed = names.MakeUniqueName(&unique, unnamed ? kNoName.Get() : own.GetString(), nullptr);
        if (unnamed || changed)
            LcOwUtil::SetEntityName(entity, unique.GetString());
        // Entered before the next record is read, so that the next name is checked against this
        // one.
        names.Enter(unique.GetString(), light.get());
        m_lights.push_back(std::move(light));
    }
    const LcOpElementRWContext::Action action = context->GetAction();
    // File names are resolved only after the whole list has been read without error, and only for
    // these two actions; otherwise they stay as written.
    if (!stream->IsError() &&
        (action == LcOpElementRWContext::eACTION_TKD || action == LcOpElementRWContext::eACTION_TKF))
        for (const std::unique_ptr<LcOwLightEntity> &light : m_lights)
            light->ResolveFilenames(kLightClass);
    LcOwUtil::SetReadContext(nullptr);
}

// Carries out the change and turns the same delta into the one that undoes it, so applying it
// twice restores the list. Null means that nothing was changed. The delta keeps its own entity
// throughout, as the list stores copies.
LcOpDelta *LcOwLightsElement::ApplyDelta(LcOpDelta *delta)
{
    auto *change = static_cast<LcOwLightsDelta *>(delta);
    _LtEntity *entity = change ? change->GetEntity() : nullptr;
    if (!entity)
        return nullptr;
    switch (change->GetKind()) {
    case LcOwLightsDelta::eADD: {
        // The place is settled before inserting, because the inverse needs the real index: with 3
        // lights, -1 becomes 3, and the removal that undoes it looks at 3 first.
        const int position =
            change->GetPosition() >= 0 && change->GetPosition() < GetNum() ? change->GetPosition() : GetNum();
        Insert(entity, position);
        change->SetKind(LcOwLightsDelta::eREMOVE);
        change->SetPosition(position);
        return change;
    }
    case LcOwLightsDelta::eEDIT: {
        _LtEntity *present = Get(Find(entity));
        if (!present)
            return nullptr;
        // The present light is copied before EditLight destroys it. The copy has the same name as
        // the new entity, so the inverse edit finds the same light again.
        _LtEntity *before = LcOwUtil::CopyEntity(present, nullptr);
        EditLight(entity);
        // This destroys the entity that the local variable still points to, so it must come after
        // the last use of entity.
        change->TakeEntity(before);
        return change;
    }
    case LcOwLightsDelta::eRENAME: {
        LtData oldName;
        if (!change->GetNewName() || !NameOf(entity, &oldName) || oldName.type != LtTypeString)
            return nullptr;
        // Copied into a string of its own, since the name in the delta's entity is overwritten
        // below while the old text is still needed for the inverse.
        const std::string old = oldName.value.str ? oldName.value.str : "";
        if (!RenameLight(entity, change->GetNewName()))
            return nullptr;
        // The inverse renames from the new name back to the old one.
        const LtData newName = RlDataText(change->GetNewName());
        // The delta's entity serves to find the light, which now has the new name. After renaming
        // "Key" to "Fill" the delta holds an entity named "Fill" and the new name "Key".
        LiEntitySetVariable(entity, kNameVariable, &newName);
        change->SetNewName(old.c_str());
        return change;
    }
    case LcOwLightsDelta::eREMOVE: {
        const int position = FindAt(entity, change->GetPosition());
        if (position < 0)
            return nullptr;
        // The inverse adds the light that goes, where it was.
        _LtEntity *present = LcOwUtil::CopyEntity(Get(position), nullptr);
        // Removing light 1 of 3 leaves an add at 1, which goes in before the present light 1.
        // Removing the last, at 2, leaves 2 lights, so an add at 2 falls outside the list and
        // appends: each returns to its old place.
        m_lights.erase(m_lights.begin() + position);
        ForgetNames();
        // The delta now holds the light as it was in the list, not the entity the caller passed,
        // which may have matched by name only.
        change->TakeEntity(present);
        change->SetKind(LcOwLightsDelta::eADD);
        change->SetPosition(position);
        return change;
    }
    default:
        return nullptr;
    }
}

// Edits.

int LcOwLightsElement::DeltaAddLight(LcOpState *state, _LtEntity *entity)
{
    // Null is turned down before the commit, so no element is made for it. The delta gets a copy,
    // and entity remains the caller's.
    if (!entity)
        return 0;
    return Commit(state, true, [&](LcOwLightsDelta *delta) {
        delta->SetKind(LcOwLightsDelta::eADD);
        delta->TakeEntity(LcOwUtil::CopyEntity(entity, nullptr));
    });
}

int LcOwLightsElement::DeltaAddLight(LcOpState *state, const unsigned short *name, _LtShader *shader)
{
    if (!shader)
        return 0;
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    _LtEntity *entity = LiEntityCreateLight(multi.IsNull() ? "" : multi.GetString(), shader);
    if (!entity)
        return 0;
    // The other overload copies the entity, so the one made here is destroyed whether or not the
    // commit succeeded.
    const int done = DeltaAddLight(state, entity);
    LiEntityDestroy(entity);
    return done;
}

int LcOwLightsElement::DeltaRemoveLight(LcOpState *state, _LtEntity *entity)
{
    if (!HasLight(state, entity))
        return 0;
    // No position is recorded, so among lights of the same name the first is removed.
    return Commit(state, false, [&](LcOwLightsDelta *delta) {
        delta->SetKind(LcOwLightsDelta::eREMOVE);
        delta->TakeEntity(LcOwUtil::CopyEntity(entity, nullptr));
    });
}

int LcOwLightsElement::DeltaEditLight(LcOpState *state, _LtEntity *entity)
{
    if (!HasLight(state, entity))
        return 0;
    // The light is found by the name of entity, so this cannot change a name; DeltaRenameLight
    // does that.
    return Commit(state, false, [&](LcOwLightsDelta *delta) {
        delta->SetKind(LcOwLightsDelta::eEDIT);
        delta->TakeEntity(LcOwUtil::CopyEntity(entity, nullptr));
    });
}

int LcOwLightsElement::DeltaRenameLight(LcOpState *state, const char *oldName, const char *newName)
{
    if (!oldName || !newName)
        return 0;
    // The look-up compares names only, so the kind of shader in this placeholder does not matter;
    // it exists to carry oldName.
    _LtShader *eye = LiShaderCreate(kLightClass, kPlaceholderType);
    _LtEntity *placeholder = eye ? LiEntityCreateLight(oldName, eye) : nullptr;
    if (!placeholder)
        return 0;
    if (!HasLight(state, placeholder)) {
        LiEntityDestroy(placeholder);
        return 0;
    }
    // Set once the delta has taken the placeholder. If the commit ends without running the lambda,
    // the placeholder is still owned here and is destroyed below; destroying it in both cases
    // would free it twice.
    bool taken = false;
    const int done = Commit(state, false, [&](LcOwLightsDelta *delta) {
        delta->SetKind(LcOwLightsDelta::eRENAME);
        delta->TakeEntity(placeholder);
        delta->SetNewName(newName);
        taken = true;
    });
    if (!taken)
        LiEntityDestroy(placeholder);
    return done;
}

// Lights from the model.

void LcOwLightsElement::AddSceneLightsIfNeeded(LcOpState *state)
{
    const LcOwLightsElement *element = Get(state);
    if (element && element->GetNum() > 0)
        return;
    const LcOaPartition *partition = state ? state->GetPartition() : nullptr;
    if (!partition)
        return;
    // The early returns all come before this call, so every BeginEdit is matched by the EndEdit at
    // the end. A return added in between would leave the edit open.
    state->BeginEdit(nullptr);
    int spots = 0, points = 0, distants = 0;
    for (int i = 0; i < partition->GetNumLights(); ++i) {
        const LcOaLight *light = partition->GetLight(i);
        if (!light)
            continue;
        const int type = light->GetType();
        _LtShader *shader = nullptr;
        LtStatus status = 0;
        LcUWideStringBuffer name;
        if (type == LcOaSpotLight::GetClassType()) {
            status =
                LcOwLightConvert::MakeSpotLightShader(*static_cast<const LcOaSpotLight *>(light), &shader);
            // The number moves on only after a successful conversion, so names have no gaps: if
            // the second of three spotlights fails, the others become 1 and 2.
            if (status == 0 && shader)
                name = LightName(kSpotKey, kSpotDefault, ++spots);
        } else if (type == LcOaPointLight::GetClassType()) {
            status =
                LcOwLightConvert::MakePointLightShader(*static_cast<const LcOaPointLight *>(light), &shader);
            if (status == 0 && shader)
                name = LightName(kPointKey, kPointDefault, ++points);
        } else if (type == LcOaDistantLight::GetClassType()) {
            status = LcOwLightConvert::MakeDistantLightShader(*static_cast<const LcOaDistantLight *>(light),
                                                              &shader);
            if (status == 0 && shader)
                name = LightName(kDistantKey, kDistantDefault, ++distants);
        } else {
            continue;
        }
        // A shader may exist even though the status reports a problem. It has no light to own it
        // yet, so it is destroyed here.
        if (status != 0 || !shader) {
            if (shader)
                LiShaderDestroy(shader);
            continue;
        }
        DeltaAddLight(state, name.GetString(), shader);
    }
    const LcLVec3f &ambient = partition->GetGlobalAmbient();
    const double r = ambient[0], g = ambient[1], b = ambient[2];
    // A black ambient colour adds no light at all.
    if (r != 0 || g != 0 || b != 0) {
        if (_LtShader *shader = LiShaderCreate(kLightClass, "ambient")) {
            // A grey ambient colour is white light of that intensity.
            const bool grey = r == g && g == b;
            // An ambient of (0.2, 0.2, 0.2) becomes colour (1, 1, 1) with intensity 0.2, while
            // (0.2, 0.1, 0) keeps its colour and gets intensity 1. The product is the model's
            // colour in both cases.
            SetTriple(shader, "colour", LtTypeColour, grey ? 1 : r, grey ? 1 : g, grey ? 1 : b);
            const LtData intensity = RlDataReal(grey ? r : 1.0, LtTypeFloat);
            LiShaderSetArg(shader, "intensity", &intensity);
            DeltaAddLight(state, LightName(kAmbientKey, kAmbientDefault, 0).GetString(), shader);
        }
    }
    state->EndEdit();
}
