// The module runtime's life, its watch of the review state and its options.
#include "runtime/ZurenderRuntime.h"

#include "lisystem.h"

#include "custom/ZurenderCustomRender.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "name/LcOaName.h"
#include "viewer/LcOaViewer.h"
#include "name/LcOaNameDict.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOpPropertyPlugin2.h"
#include "state/LcOpUserPropertyData.h"
#include "resource/LcUResource.h"
#include "runtime/ZurenderFileAccess.h"
#include "scope/ZurenderResourceScope.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "util/LcOwUtil.h"
#include "value/LcOaData.h"

#include <charconv>
#include <cstring>

namespace
{

// Kit controls the options set.
constexpr LtNat32 kTextureQualityControl = 0x6F0007, kMipmapControl = 0x6F001D,
                  kMaxTextureSizeControl = 0x6F000F, kMaxImageTextureSizeControl = 0x6F001F,
                  kClampImageTexturesControl = 0x6F001E, kMaxBGTextureSizeControl = 0x6F0018,
                  kAntiAliasModeControl = 0x5001C;
// The texture anti-aliasing bit of the kit's anti-aliasing mode flags.
constexpr LtNat32 kTextureAntiAliasBit = 0x800;
// Texture quality: 2 smooth, 1 not.
constexpr LtNat32 kSmoothQuality = 2, kPlainQuality = 1;

// Decides how an option travels through a data value: as a boolean, or as an enum name built from
// the option's number.
enum class Kind
{
    eBOOLEAN,
    eENUM
};

// One row per option. ReadLabels looks at resource first and uses key only when it is 0, so a row
// with 0 there needs a key.
struct OptionRecord
{
    Kind kind;
    const char *enumName; // for eENUM
    int defaultValue;
    unsigned resource; // a numbered string of the resource library, or 0
    const char *key;   // a localised string's key when resource is 0
};

// Rows are found by option index, so their order must follow the option constants. A row left out
// at the end would be zero-filled without an error.
constexpr OptionRecord kOptionRecords[ZurenderRuntime::eNUM_OPTIONS] = {
    {Kind::eBOOLEAN, nullptr, 1, 40024, nullptr},
    {Kind::eBOOLEAN, nullptr, 1, 40057, nullptr},
    {Kind::eBOOLEAN, nullptr, 1, 40032, nullptr},
    {Kind::eBOOLEAN, nullptr, 1, 40046, nullptr},
    {Kind::eENUM, ZurenderRuntime::kTextureEnum, 3, 40040, nullptr},
    {Kind::eENUM, ZurenderRuntime::kTextureEnum, 4, 0, "zurender_max_image_texture_size_label"},
    {Kind::eENUM, ZurenderRuntime::kBGTextureEnum, 4, 40041, nullptr},
    // The alpha cut-off has no stored value of its own: it reads the
    // custom render's switch.
    {Kind::eBOOLEAN, nullptr, 0, 40043, nullptr},
    {Kind::eBOOLEAN, nullptr, 0, 40042, nullptr},
    {Kind::eENUM, ZurenderRuntime::kHardwareShadingEnum, 0, 0, "zurender_hardware_shading_label"},
    {Kind::eBOOLEAN, nullptr, 0, 0, "zurender_hardware_displacement_label"},
    {Kind::eBOOLEAN, nullptr, 0, 0, "zurender_hardware_solid_shaders_label"},
};

// The pointer is borrowed from the string and is valid only while that string lives unchanged.
const unsigned short *Wide(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

std::u16string FromWide(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// Leaves the value as it was when the name dictionary has no such enum name.
void SetEnumValue(LcOaData *value, const char *enumName, int n)
{
    LcUStringBuffer key;
    LcOaName::MakeEnumName(enumName, n, &key);
    LcOaName *name = LcOaNameDict::Find(nullptr, key.GetString(), nullptr);
    if (name)
        value->SetName(name);
}

// The integer a text begins with (after blanks); 0 when none.
int LeadingInt(const unsigned short *text)
{
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(text, &narrow);
    if (narrow.IsNull())
        return 0;
    // "  256 px" gives 256 and "px 256" gives 0. A number too large for an int is reported as an
    // error and also gives 0.
    const char *s = narrow.GetString();
    while (*s == ' ' || *s == '\t')
        ++s;
    int number = 0;
    const auto result = std::from_chars(s, s + std::strlen(s), number, 10);
    return result.ec == std::errc() ? number : 0;
}

// Takes the base size from the label of the enum's entry 0, an override first and the resource
// string second. A label beginning with "128" gives 128; no text, or a number not above 0, gives
// the fallback.
int ReadBase(const char *enumName, int fallback)
{
    LcUStringBuffer key;
    LcOaName::MakeEnumName(enumName, 0, &key);
    LcUWideStringBuffer text;
    if (!LcOaName::GetOverride(key.GetString(), &text) && !LcUResource::FindString(key.GetString(), &text))
        return fallback;
    const int base = LeadingInt(text.GetString());
    return base > 0 ? base : fallback;
}

// The type must suit the control: the callers pass boolean, enum or bitfield where a plain number
// is not meant.
void SetNat32Control(LtNat32 code, LtNat32 value, LtNat32 type = LtTypeNat32)
{
    const LtData data = RlDataNat32(value, type);
    LiControlSet(code, &data);
}

} // namespace

// Leaves the runtime inactive: defaults and labels are ready and the object is registered as the
// current runtime and file resolver, but nothing is watched or drawn until Activate.
ZurenderRuntime::ZurenderRuntime() : m_access(ZurenderFileAccess::GetDefault())
{
    for (int i = 0; i < eNUM_OPTIONS; ++i)
        m_options[i] = kOptionRecords[i].defaultValue;
    ReadLabels();
    m_s_p_runtime = this;
    LcOwUtil::SetFileResolver(this);
}

ZurenderRuntime::~ZurenderRuntime()
{
    // Both registrations are withdrawn only if they still name this object, so one made later by
    // another runtime survives.
    if (m_s_p_runtime == this)
        m_s_p_runtime = nullptr;
    if (LcOwUtil::GetFileResolver() == this)
        LcOwUtil::SetFileResolver(nullptr);
    Deactivate();
    m_resolved.clear();
    m_missing.clear();
}

void ZurenderRuntime::ReadLabels()
{
    for (int i = 0; i < eNUM_OPTIONS; ++i) {
        LcUWideStringBuffer text;
        if (kOptionRecords[i].resource) {
            // The scope covers just this numbered lookup and ends with the block; keyed strings
            // are looked up outside it.
            ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
            LcOmWin32BasicString::LoadResString(kOptionRecords[i].resource, &text);
        } else {
            LcUResource::FindString(kOptionRecords[i].key, &text);
        }
        m_labels[i] = FromWide(text.GetString());
    }
}

// Doubles base n times: 128 and 3 give 1024. A base of 0 or less gives 0, and a negative n gives
// the base itself. Once the size reaches 0x80000000 the loop stops, since one more doubling would
// wrap to 0.
unsigned ZurenderRuntime::SizeFromBase(int base, int n)
{
    unsigned size = base > 0 ? (unsigned)base : 0u;
    // The kit's sizes are 32-bit: doublings stop before they overflow.
    for (int i = 0; i < n && size <= 0x7FFFFFFFu; ++i)
        size *= 2;
    return size;
}

int ZurenderRuntime::GetTextureBase()
{
    // Read once, on the first call; a label override made after that no longer changes the sizes.
    static const int base = ReadBase(kTextureEnum, kFallbackTextureBase);
    return base;
}

int ZurenderRuntime::GetBGTextureBase()
{
    static const int base = ReadBase(kBGTextureEnum, kFallbackBGTextureBase);
    return base;
}

// Starts the watch, takes the render lock, then creates and attaches the custom render. A second
// call, or one without a state, does nothing, so Deactivate has to come before a move to another
// state.
void ZurenderRuntime::Activate(LcOpState *state)
{
    if (m_active || !state)
        return;
    // These are the two parts Notify handles. The watches added next lead to NotifyEvent for a
    // publish and to NotifyElement for the two element classes.
    BeginWatch(state, kRenderPart | kSceneChangedPart);
    if (auto *kernel = dynamic_cast<LcOpKernel *>(state))
        AddWatch(kernel->GetPublishFileEvent());
    if (const LcOpElementClass *c = LcOwVistrelElement::GetClass())
        AddWatch(c);
    if (const LcOpElementClass *c = LcOwPrimitiveFlagsElement::GetClass())
        AddWatch(c);
    // Kept for Deactivate to release; Revoke clears it if the state takes the lock back first.
    m_lock = state->Lock(kRenderPart, eACCESS_BEGIN_WRITE, this);
    m_active = 1;
    // Owned by the runtime through a raw pointer and deleted in Deactivate. A non-null pointer is
    // also what the option setters take as the sign that there is a render to update.
    m_custom_render = new ZurenderCustomRender(state);
    m_custom_render->SetDialog(m_dialog);
    // Without a dock-bar window a frame that needs shadow maps queues their
    // regeneration here: the maps are made and the view drawn again.
    m_custom_render->SetRegenerationRequest([this] { RegenerateShadowMaps(); });
    AttachCustomRender();
    // Options set before activation were partly just stored, so all of them are sent again now
    // that the custom render exists.
    ApplyAllOptions();
}

void ZurenderRuntime::ApplyAllOptions()
{
    SetMaterialInteraction(m_options[eMATERIAL_INTERACTION]);
    SetLightingInteraction(m_options[eLIGHTING_INTERACTION]);
    SetSmoothTextures(m_options[eSMOOTH_TEXTURES]);
    SetFilterTextures(m_options[eFILTER_TEXTURES]);
    SetMaxTextureSize(m_options[eMAX_TEXTURE_SIZE]);
    SetMaxImageTextureSize(m_options[eMAX_IMAGE_TEXTURE_SIZE]);
    SetMaxBGTextureSize(m_options[eMAX_BG_TEXTURE_SIZE]);
    SetTextureAntiAliasing(m_options[eTEXTURE_ANTI_ALIASING]);
    // This option has no stored value to send. Passing 0 turns the wrapped-mask alpha test on, so
    // GetAlphaCutOff then reports 0.
    SetAlphaCutOff(0);
    SetHardwareShading(m_options[eHARDWARE_SHADING]);
    SetHardwareDisplacement(m_options[eHARDWARE_DISPLACEMENT]);
    SetHardwareSolidShaders(m_options[eHARDWARE_SOLID_SHADERS]);
}

// The order matters: the viewer must let go of the custom render before it is deleted, or it would
// keep a dangling pointer, and the lock is released through the state before the watch ends.
// Calling it while inactive does nothing, so the destructor can call it freely.
void ZurenderRuntime::Deactivate()
{
    if (!m_active)
        return;
    RemoveCustomRender();
    delete m_custom_render;
    m_custom_render = nullptr;
    if (m_lock && GetState())
        GetState()->Unlock(m_lock);
    m_lock = nullptr;
    EndWatch();
    m_active = 0;
}

LcOaViewer *ZurenderRuntime::GetViewer() const
{
    LcOpState *state = GetState();
    return state ? const_cast<LcOaViewer *>(state->GetViewer()) : nullptr;
}

void ZurenderRuntime::AttachCustomRender()
{
    LcOaViewer *viewer = GetViewer();
    if (!viewer || !m_custom_render)
        return;
    // Notify may call this repeatedly; comparing first means a redraw is requested only on a real
    // change.
    if (viewer->GetCustomRender() != m_custom_render) {
        viewer->SetCustomRender(m_custom_render);
        viewer->RequestRedraw(kRedrawBits);
    }
}

void ZurenderRuntime::RemoveCustomRender()
{
    LcOaViewer *viewer = GetViewer();
    if (!viewer || !m_custom_render)
        return;
    // A custom render that someone else has put into the viewer is left in place.
    if (viewer->GetCustomRender() == m_custom_render) {
        viewer->SetCustomRender(nullptr);
        viewer->RequestRedraw(kRedrawBits);
    }
}

void ZurenderRuntime::SetDialog(ZurenderDialog *dialog)
{
    // Remembered even without a custom render, because Activate passes it to the one it creates.
    m_dialog = dialog;
    if (m_custom_render)
        m_custom_render->SetDialog(dialog);
}

// Called back by the custom render through the request set in Activate. The lights are updated
// first, so that the redraw finds the new maps.
void ZurenderRuntime::RegenerateShadowMaps()
{
    if (!m_custom_render)
        return;
    m_custom_render->UpdateLightsGuarded(1);
    if (LcOaViewer *viewer = GetViewer())
        viewer->RequestRedraw(kRedrawBits);
}

// Returns the option's label and, if value is given, fills in the current setting. The label
// points into m_labels and must not be freed; an index out of range gives an empty string and
// leaves value alone.
const unsigned short *ZurenderRuntime::IGetParameter(int index, LcOaData *value)
{
    static const char16_t kEmpty[] = u"";
    if (index < 0 || index >= eNUM_OPTIONS)
        return reinterpret_cast<const unsigned short *>(kEmpty);
    if (value) {
        const OptionRecord &record = kOptionRecords[index];
        const int current = index == eALPHA_CUT_OFF ? GetAlphaCutOff() : m_options[index];
        if (record.kind == Kind::eENUM)
            SetEnumValue(value, record.enumName, current);
        else
            value->SetBoolean(current);
    }
    return Wide(m_labels[index]);
}

// Only the three hardware options can be disabled. That happens when the custom render reports
// hardware shading as disabled, and also while there is no custom render; value is then
// overwritten with the off setting, whatever is stored.
int ZurenderRuntime::IGetParameterEnabled(int index, LcOaData *value)
{
    if (index != eHARDWARE_SHADING && index != eHARDWARE_DISPLACEMENT && index != eHARDWARE_SOLID_SHADERS)
        return 1;
    if (m_custom_render && !m_custom_render->IsHardwareShadingDisabled())
        return 1;
    if (value) {
        if (index == eHARDWARE_SHADING)
            SetEnumValue(value, kHardwareShadingEnum, 0);
        else
            value->SetBoolean(0);
    }
    return 0;
}

int ZurenderRuntime::ISetParameter(int index, const LcOaData &value)
{
    if (index < 0 || index >= eNUM_OPTIONS)
        return 0;
    int v = 0;
    if (kOptionRecords[index].kind == Kind::eENUM) {
        const LcOaName *name = value.GetSafeName();
        // An enum option accepts either its name, decoded to its number, or a plain integer when
        // there is no name or it does not decode.
        if (!name || !LcOaName::DecodeEnumName(name->GetInternalName(), &v, nullptr))
            v = value.GetSafeInt32();
    } else {
        v = value.IsBoolean() ? value.GetBoolean() : value.GetSafeInt32();
    }
    switch (index) {
    case eSMOOTH_TEXTURES:
        SetSmoothTextures(v);
        break;
    case eFILTER_TEXTURES:
        SetFilterTextures(v);
        break;
    case eMATERIAL_INTERACTION:
        SetMaterialInteraction(v);
        break;
    case eLIGHTING_INTERACTION:
        SetLightingInteraction(v);
        break;
    case eMAX_TEXTURE_SIZE:
        SetMaxTextureSize(v);
        break;
    case eMAX_IMAGE_TEXTURE_SIZE:
        SetMaxImageTextureSize(v);
        break;
    case eMAX_BG_TEXTURE_SIZE:
        SetMaxBGTextureSize(v);
        break;
    case eALPHA_CUT_OFF:
        SetAlphaCutOff(v);
        break;
    case eTEXTURE_ANTI_ALIASING:
        SetTextureAntiAliasing(v);
        break;
    case eHARDWARE_SHADING:
        SetHardwareShading(v);
        break;
    case eHARDWARE_DISPLACEMENT:
        SetHardwareDisplacement(v);
        break;
    // With the index already range-checked, this stands for the solid-shader option. A new option
    // needs its own case, or its value would end up here.
    default:
        SetHardwareSolidShaders(v);
        break;
    }
    return 1;
}

// The choice is stored in every case, but the kit control is touched only while a custom render
// exists; Activate sends the stored value later. Materials are invalidated because they were made
// with the old texture quality.
void ZurenderRuntime::SetSmoothTextures(int on)
{
    m_options[eSMOOTH_TEXTURES] = on ? 1 : 0;
    if (!m_custom_render)
        return;
    SetNat32Control(kTextureQualityControl, on ? kSmoothQuality : kPlainQuality, LtTypeEnum);
    m_custom_render->InvalidateMaterials(1);
}

void ZurenderRuntime::SetFilterTextures(int on)
{
    m_options[eFILTER_TEXTURES] = on ? 1 : 0;
    if (!m_custom_render)
        return;
    SetNat32Control(kMipmapControl, on ? 1 : 0, LtTypeBoolean);
    m_custom_render->InvalidateMaterials(1);
}

void ZurenderRuntime::SetMaterialInteraction(int on)
{
    m_options[eMATERIAL_INTERACTION] = on ? 1 : 0;
    if (m_custom_render)
        m_custom_render->SetMaterialInteraction(m_options[eMATERIAL_INTERACTION]);
}

void ZurenderRuntime::SetLightingInteraction(int on)
{
    m_options[eLIGHTING_INTERACTION] = on ? 1 : 0;
    if (m_custom_render)
        m_custom_render->SetLightingInteraction(m_options[eLIGHTING_INTERACTION]);
}

// The value counts doublings and is not a size: with a base of 256, a value of 3 sets 2048. Unlike
// the smoothing and filter options, the control is set even without a custom render.
void ZurenderRuntime::SetMaxTextureSize(int value)
{
    m_options[eMAX_TEXTURE_SIZE] = value;
    SetNat32Control(kMaxTextureSizeControl, SizeFromBase(GetTextureBase(), value));
}

void ZurenderRuntime::SetMaxImageTextureSize(int value)
{
    m_options[eMAX_IMAGE_TEXTURE_SIZE] = value;
    SetNat32Control(kMaxImageTextureSizeControl, SizeFromBase(GetTextureBase(), value));
    // The size limit is set together with the kit's clamp switch for image textures, which is
    // turned on at every call.
    SetNat32Control(kClampImageTexturesControl, 1, LtTypeBoolean);
}

void ZurenderRuntime::SetMaxBGTextureSize(int value)
{
    m_options[eMAX_BG_TEXTURE_SIZE] = value;
    // Background textures have their own enum and base, so the same value can mean a different
    // size here than for the other two limits.
    SetNat32Control(kMaxBGTextureSizeControl, SizeFromBase(GetBGTextureBase(), value));
    if (m_custom_render)
        m_custom_render->InvalidateBackground();
}

void ZurenderRuntime::SetTextureAntiAliasing(int on)
{
    m_options[eTEXTURE_ANTI_ALIASING] = on ? 1 : 0;
    LtData flags{};
    // The control holds other mode flags too, so it is read, changed in one bit and written back:
    // 0x801 becomes 0x1 when switched off. If the read fails, the flags start from 0.
    if (LiControlGet(kAntiAliasModeControl, &flags) != 0)
        flags = RlDataNat32(0, LtTypeBitfield);
    LtNat32 bits = flags.value.n32;
    bits = on ? (bits | kTextureAntiAliasBit) : (bits & ~kTextureAntiAliasBit);
    SetNat32Control(kAntiAliasModeControl, bits, LtTypeBitfield);
}

void ZurenderRuntime::SetAlphaCutOff(int on)
{
    // The custom render's switch says whether wrapped masks are alpha-tested;
    // the option is its negation.
    if (m_custom_render)
        m_custom_render->SetWrappedMaskAlphaTest(on ? 0 : 1);
}

int ZurenderRuntime::GetAlphaCutOff() const
{
    return m_custom_render ? !m_custom_render->GetWrappedMaskAlphaTest() : 1;
}

void ZurenderRuntime::SetHardwareShading(int value)
{
    // Stored as the enum's number and not reduced to 0 or 1 as the on/off options are.
    m_options[eHARDWARE_SHADING] = value;
    if (m_custom_render)
        m_custom_render->SetHardwareShading(value);
}

void ZurenderRuntime::SetHardwareDisplacement(int on)
{
    m_options[eHARDWARE_DISPLACEMENT] = on ? 1 : 0;
    if (m_custom_render)
        m_custom_render->SetHardwareDisplacement(m_options[eHARDWARE_DISPLACEMENT]);
}

void ZurenderRuntime::SetHardwareSolidShaders(int on)
{
    m_options[eHARDWARE_SOLID_SHADERS] = on ? 1 : 0;
    if (m_custom_render)
        m_custom_render->SetHardwareSolidShaders(m_options[eHARDWARE_SOLID_SHADERS]);
}

void ZurenderRuntime::Notify(unsigned parts, Access access)
{
    LcOpState *state = GetState();
    if (!state)
        return;
    // A scene change may need lights added. The list of missing files is forgotten only when the
    // state has no partition, so names that failed before can be tried again.
    if (parts & kSceneChangedPart) {
        LcOwLightsElement::AddSceneLightsIfNeeded(state);
        if (!state->GetPartition())
            m_missing.clear();
    }
    // The custom render is out of the viewer while the render part is being written. Any other
    // access puts it back, which does nothing if it is already there.
    if (parts & kRenderPart) {
        if (access == eACCESS_BEGIN_WRITE)
            RemoveCustomRender();
        else
            AttachCustomRender();
    }
}

// Searches the plugin list by class name at each call and returns null when the property plugin is
// not loaded; entries of another type or without a class name are passed over.
LcOpPropertyPlugin2 *ZurenderRuntime::FindPropertyPlugin()
{
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        auto *plugin = dynamic_cast<LcOpPropertyPlugin2 *>(LcOpDB::GetPlugin(i));
        const char *name = plugin ? plugin->GetClassNameA() : nullptr;
        if (name && std::strcmp(name, kPropertyClass) == 0)
            return plugin;
    }
    return nullptr;
}

void ZurenderRuntime::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    // Changes to other element classes do not concern the module's properties and are dropped
    // before the plugin search.
    if (!elementClass || (elementClass != LcOwVistrelElement::GetClass() &&
                          elementClass != LcOwPrimitiveFlagsElement::GetClass()))
        return;
    LcOpPropertyPlugin2 *plugin = FindPropertyPlugin();
    if (!plugin)
        return;
    // Property views of the module's properties refresh.
    ZurenderResourceScope scope(ZurenderResourceScope::eMODULE_INSTANCE);
    static const char16_t kUserName[] = u"Vistrel";
    const LcOpUserPropertyData data(nullptr, kPropertyClass,
                                    reinterpret_cast<const unsigned short *>(kUserName), nullptr, nullptr,
                                    LcOpUserPropertyData::eTYPE_NO_PATH);
    // The module's resource scope opened above is still in force during this call.
    plugin->NotifyChange(GetState(), data);
}

void ZurenderRuntime::NotifyEvent(const LcOpStateEvent *event, Access)
{
    auto *kernel = dynamic_cast<LcOpKernel *>(GetState());
    // Events are told apart by address, and a state that is not a kernel has no publish event to
    // compare with.
    if (!kernel || event != kernel->GetPublishFileEvent())
        return;
    LcUStringBuffer published;
    LcUWideString::ExtractUTF8String(kernel->GetPublishFilename(), &published);
    // Without a published file name there is no document to place a maps folder beside.
    if (!published.IsNull() && published.GetString()[0])
        PublishMaps(published.GetString());
}

void ZurenderRuntime::Revoke(LcOpLock *lock)
{
    // The lock is already being taken back, so it is only forgotten here; otherwise Deactivate
    // would unlock it a second time. Other locks belong to the watcher base.
    if (lock == m_lock && m_lock) {
        m_lock = nullptr;
        return;
    }
    LcOpStateWatcher::Revoke(lock);
}

void ZurenderRuntime::SetFileAccess(ZurenderFileAccess *access)
{
    // Null restores the default access, so m_access is never null. A given access is borrowed and
    // has to outlive its use by the runtime.
    m_access = access ? access : ZurenderFileAccess::GetDefault();
}
