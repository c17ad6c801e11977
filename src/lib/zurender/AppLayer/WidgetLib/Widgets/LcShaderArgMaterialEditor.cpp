/*
 * Shows a material as rows of argument controls, gathered from its child shaders and its texture
 * space. Setting the entity stores the material, and a rebuild sorts its children into slots, adds
 * a scale row if the material's flags ask for one, then passes the chosen arguments of each slot
 * to the base class, which makes the controls. A material without a texture space may be shown one
 * that the editor generates and holds itself. When an argument changes, that generated space is
 * compared with its defaults and is handed to the material once it differs.
 */
#include "Widgets/LcShaderArgMaterialEditor.h"

#include "Widgets/LfArgEditorWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "SubWidgets/LcShdrMaterialScale.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "lishaddb.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The values index m_slots; the order on screen comes from kShownOrder, so the two can differ.
enum Slot
{
    kColour,
    kReflectance,
    kTransparency,
    kDisplacement,
    kTextureSpace
};
// The order the slots are shown in.
constexpr int kShownOrder[5] = {kColour, kTransparency, kDisplacement, kReflectance, kTextureSpace};
constexpr LtNat32 kShaderClass = 0x400003, kTextureSpaceType = 13, kShaderType = 4;
constexpr LtNat32 kRendered = 0x41, kIndex = 0x8045;
constexpr unsigned kStLayout = 1209;
constexpr unsigned kEntityChangedMsg = 0xC0009, kPreviewMsg = 0xC0004;
constexpr LtNat32 kArgList = 0x170027, kArgListPrivate = 0x170028, kArgLevel = 0x170004, kArgName = 0x17000C;

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}

// Returns a copy of the argument numbers, so callers can loop without holding on to the kit's
// array. A failed query, another value type, a null array or a failed allocation gives an empty
// list, which shows as no rows.
std::vector<uint16_t> Arguments(_LtEntity *shader, bool withPrivate)
{
    LtData list{};
    std::vector<uint16_t> out;
    // Bit 2 of a result marks failure, here and in the other tests of this kind below.
    if (!(LfShaderArgGet(shader, 0, withPrivate ? kArgListPrivate : kArgList, list) & 2) && list.type == 38 &&
        list.value.arr.elements) {
        const auto *n = static_cast<const uint16_t *>(list.value.arr.elements);
        try {
            out.assign(n, n + list.value.arr.count);
        } catch (const std::bad_alloc &) {
            out.clear();
        }
    }
    return out;
}

// An unreadable or null name becomes an empty string, in which the word searches of ShowShader
// find nothing.
std::string NameOf(_LtEntity *shader, uint16_t argument)
{
    LtData name{};
    if ((LfShaderArgGet(shader, argument, kArgName, name) & 2) || !name.value.str)
        return {};
    return name.value.str;
}

// The shader a texture-space entity renders with.
LtShader RenderedOf(_LtEntity *space)
{
    LtData v{};
    if (!space || (LiEntityGetVariable(space, kRendered, &v) & 2))
        return nullptr;
    return static_cast<LtShader>(v.value.ptr);
}

unsigned IndexOf(_LtEntity *entity)
{
    LtData v{};
    return entity && !(LiEntityGetVariable(entity, kIndex, &v) & 2) ? v.value.n32 : 0;
}
} // namespace

// The base constructor has already given these members its own defaults, so they are assigned in
// the body.
LcShaderArgMaterialEditor::LcShaderArgMaterialEditor(QWidget *parent) : LcShaderArgEditor(parent)
{
    m_rowExtra = 0;
    m_sliderSteps = 1000;
    m_skipObjects = true;
}

LcShaderArgMaterialEditor::~LcShaderArgMaterialEditor()
{
    // The scale control also sits in m_thumbs and goes with the other controls, so m_scale is just
    // reset and not deleted a second time.
    Clear(false);
    m_scale = nullptr;
    if (m_generatedInUse)
        DestroyGenerated();
}

// Resetting the pointer makes the next MakeGenerated build a new space with default values.
void LcShaderArgMaterialEditor::DestroyGenerated()
{
    if (m_generated)
        LiEntityDestroy(m_generated);
    m_generated = nullptr;
}

// Creates the space on first need and returns the same one afterwards. The result is null if
// either creation fails, so callers set m_generatedInUse from the pointer.
_LtEntity *LcShaderArgMaterialEditor::MakeGenerated()
{
    if (!m_generated)
        if (LtShader layout = LiShaderCreate(0x50005, "st layout"))
            m_generated = LiEntityCreateTextureSpace("texture space", layout);
    return m_generated;
}

// Fills m_slots from the material's children; if two children fit one slot, the later one wins.
// The material's own texture space takes precedence over the generated one, and m_generatedInUse
// records whether the slot holds the editor's entity.
void LcShaderArgMaterialEditor::FindSlots()
{
    for (_LtEntity *&slot : m_slots)
        slot = nullptr;
    bool ownSpace = false;
    for (_LtEntity *child : LfEntityChildren(m_material)) {
        const LtNat32 type = LiEntityGetType(child, nullptr);
        if (type == kTextureSpaceType) {
            m_slots[kTextureSpace] = child;
            ownSpace = true;
            continue;
        }
        if (type != kShaderType)
            continue;
        LtData cls{};
        if (LiEntityGetVariable(child, kShaderClass, &cls) & 2)
            continue;
        switch (cls.value.n32) {
        case 0x50001:
            m_slots[kColour] = child;
            break;
        case 0x50002:
            m_slots[kReflectance] = child;
            break;
        case 0x50003:
            m_slots[kTransparency] = child;
            break;
        case 0x50004:
            m_slots[kDisplacement] = child;
            break;
        default:
            break;
        }
    }
    LtData flags{};
    // Unreadable flags count as 0, which means no scale row and no texture space rows.
    m_flags = LiEntityGetVariable(m_material, kMaterialFlags, &flags) & 2 ? 0 : flags.value.n32;
    if (ownSpace) {
        m_generatedInUse = 0;
    } else if (m_autoTexSp && (m_flags & kWantsTextureSpace)) {
        m_slots[kTextureSpace] = MakeGenerated();
        m_generatedInUse = m_generated != nullptr;
    } else {
        m_generatedInUse = 0;
    }
}

void LcShaderArgMaterialEditor::Rebuild()
{
    Clear(true);
    // A fresh tool tip: the help of the rows to come, and none for the
    // editor itself.
    ToolTipCreate(this);
    ToolTipAddTool(this, "");
    m_scale = nullptr;
    if (!m_material) {
        SetSize(m_nextTop);
        return;
    }
    // Must come before the test below, which relies on the m_generatedInUse set here for the new
    // material.
    FindSlots();
    if (m_material != m_last) {
        // A texture space the editor still holds starts again from its
        // defaults for another material.
        if (m_generatedInUse && m_generated) {
            DestroyGenerated();
            // The slot still points at the entity just destroyed, so it has to be given the new
            // one.
            m_slots[kTextureSpace] = MakeGenerated();
            m_generatedInUse = m_generated != nullptr;
        }
        m_last = m_material;
    }
    if (m_flags & kHasScale) {
        const QFont font = m_font ? *static_cast<const QFont *>(m_font) : this->font();
        // One and a half text heights, cut to whole pixels: a font height of 15 gives 22.
        m_rowHeight = static_cast<int>(QFontMetrics(font).height() * 1.5);
        try {
            m_scale = new LcShdrMaterialScale(LfArgLiveUpdate(), this);
        } catch (const std::bad_alloc &) {
            m_scale = nullptr;
        }
        if (m_scale) {
            LfArgNameChild(m_scale, &m_nextId);
            m_scale->HideValueBox(m_hideBoxes);
            m_scale->SetMinMax(1e-05, 1e20);
            m_scale->show();
            if (m_scale->Initialise(&m_nextId, m_material, m_rowHeight, 0, m_nextTop, m_font)) {
                // From here on the scale belongs to the list that Clear empties; a control that
                // failed to initialise never enters it and is deleted on the spot.
                m_thumbs.push_back(m_scale);
                m_nextTop += m_rowHeight + m_spacing;
            } else {
                delete m_scale;
                m_scale = nullptr;
            }
        }
    }
    for (int slot : kShownOrder)
        if (m_slots[slot])
            ShowShader(slot, m_slots[slot]);
    // With neither a scale nor an argument row the height is 0, whatever m_nextTop holds.
    SetSize(m_shown.empty() && !m_scale ? 0 : m_nextTop);
    CollectEdits();
    // Comes last, so that it reaches every control made above.
    if (!m_writable)
        DisableAll();
}

// Chooses which arguments of one slot get a row. Outside basic mode the level alone decides. In
// basic mode a texture space shows level 0, while the other slots consider levels 0 and 1 and then
// apply their own test; displacement has none and shows nothing.
void LcShaderArgMaterialEditor::ShowShader(int slot, _LtEntity *shader)
{
    // This holds for the material's own texture space as well as for the generated one.
    if (slot == kTextureSpace && !(m_basicTexSp && (m_flags & kWantsTextureSpace)))
        return;
    int colours = 0;
    bool specular = false, mirror = false, refraction = false, seenColour = false;
    for (uint16_t argument : Arguments(shader, m_private != 0)) {
        // A caption set for an argument that got no row must not pass to the next one.
        m_caption.clear();
        LtData levelData{};
        if (LfShaderArgGet(shader, argument, kArgLevel, levelData) & 2)
            continue;
        const unsigned level = levelData.value.n32;
        bool show = false;
        if (slot == kTextureSpace) {
            show = m_basic ? level == 0 : level <= m_level;
        } else if (!m_basic) {
            show = level <= m_level;
        } else if (level <= 1) {
            LtData value{};
            const bool readable = !(LfShaderArgGet(shader, argument, kArgQueryValue, value) & 2);
            const std::string name = NameOf(shader, argument);
            switch (slot) {
            case kColour:
                // Values of type 10 all qualify, those of type 7 just twice: for types 7, 7, 7, 10
                // the first, second and fourth arguments get rows.
                if (readable && value.type == 10)
                    show = true;
                else if (readable && value.type == 7 && colours < 2)
                    show = true, ++colours;
                break;
            case kReflectance:
                // Each word is used up by its first match, so a second "specular" argument falls
                // through to the mirror and refraction tests.
                if (!specular && name.find("specular") != std::string::npos) {
                    show = specular = true;
                    m_caption = Text(kSpecularCaption);
                } else if (!mirror && name.find("mirror") != std::string::npos) {
                    show = mirror = true;
                    m_caption = Text(kMirrorCaption);
                } else if (!refraction && name.find("refraction") != std::string::npos) {
                    show = refraction = true;
                }
                break;
            case kTransparency:
                // The first value of type 7 ends the search: it can still get a row itself if its
                // name contains "coverage", but later arguments are passed over.
                if (seenColour)
                    break;
                if (readable && value.type == 7) {
                    seenColour = true;
                    m_caption = Text(kTransparencyCaption);
                }
                show = name.find("coverage") != std::string::npos;
                break;
            default:
                break;
            }
        }
        if (show) {
            AddArgument(shader, argument);
            SetSize(m_nextTop);
        }
    }
    m_caption.clear();
}

// Accepts entities of type 3, or null to empty the editor; others are ignored. Unless flag is 1
// the material is stored but the controls stay as they were until the next rebuild.
unsigned LcShaderArgMaterialEditor::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (entity && LiEntityGetType(entity, nullptr) != 3)
        return 0;
    m_material = entity;
    m_shader = entity;
    if (flag == 1)
        Rebuild();
    return 0;
}

// A bit present in both masks ends up set. The three bits handled here are masked out of the call
// to the base.
unsigned LcShaderArgMaterialEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    if (remove & kBasicBit)
        m_basic = 0;
    if (add & kBasicBit)
        m_basic = 1;
    if ((add | remove) & kAutoTexSpBit)
        m_autoTexSp = (add & kAutoTexSpBit) != 0;
    bool rebuild = false;
    if ((add | remove) & kBasicTexSpBit) {
        m_basicTexSp = (add & kBasicTexSpBit) != 0;
        rebuild = true;
    }
    // The base stores the drop, boxes and show bits and rebuilds for them.
    const unsigned result =
        LcShaderArgEditor::LFM_ModifyStyle(remove & ~(kBasicBit | kBasicTexSpBit | kAutoTexSpBit),
                                           add & ~(kBasicBit | kBasicTexSpBit | kAutoTexSpBit));
    // Runs after the base call, so the rows are built with the base's style bits already updated.
    if (rebuild)
        Rebuild();
    return result;
}

unsigned LcShaderArgMaterialEditor::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id == kLevelControl) {
        // A level sent this way always turns basic mode on.
        m_level = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
        // In basic mode ShowShader compares levels with 0 or 1 and not with m_level, which counts
        // there again once kBasicBit is removed.
        m_basic = 1;
        Rebuild();
        return 0;
    }
    return LcShaderArgEditor::LFM_ModifyControl(id, value, children);
}

unsigned LcShaderArgMaterialEditor::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!m_material)
        return 0;
    // The values are shown again without a rebuild, so the controls and the focus among them stay.
    if ((entity == m_material && (flags & 0x20)) || (!entity && flags == 128))
        RefreshValues();
    return 0;
}

// Passes colour clicks to the base and answers other messages with 0, except for an argument
// change. That is reported to the parent for all five slots, empty ones as null, followed by a
// preview request; then the fate of the generated space is settled.
unsigned LcShaderArgMaterialEditor::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == kColourClick)
        return LcShaderArgEditor::LFM_GenUserMsg(id, param0, param1, param2);
    if (id != kArgumentChanged)
        return 0;
    if (parentWidget()) {
        for (int slot : kShownOrder)
            LfSendGenMsgToParent(this, kEntityChangedMsg, m_slots[slot],
                                 reinterpret_cast<void *>(uintptr_t{0x20}), nullptr, 0);
        LfSendGenMsgToParent(this, kPreviewMsg, param0, nullptr, nullptr, 0);
    }
    if (!m_material || !m_generated)
        return 0;
    const unsigned index = IndexOf(m_generated);
    // A new shader of the same index serves as the measure of the defaults. If it can't be made or
    // compared, the space counts as changed, so an edit isn't dropped.
    LtShader fresh = LiShaderCreateByIndex(0x50005, index);
    LtNat32 differences = 0;
    const char *const *names = nullptr;
    const bool differ = !fresh ||
                        (LiShaderCompare(RenderedOf(m_generated), fresh, &differences, &names) & 2) ||
                        differences > 0;
    if (fresh)
        LiShaderDestroy(fresh);
    if (differ && m_generatedInUse) {
        // Stops a running render before the material it may be using is altered.
        if (LcApplication *app = LfApp())
            app->RenderCancel();
        // On failure the editor keeps the space and tries again at the next change. On success the
        // pointer must be cleared, or the destructor could destroy an entity that belongs to the
        // material.
        if (!(LiEntitySetEntity(m_material, m_generated, nullptr, 0x30000) & 2)) {
            // The material owns it now.
            m_generated = nullptr;
            m_generatedInUse = 0;
        }
    } else if (!differ && m_generatedInUse) {
        // While the space still equals its defaults the material goes without one: its
        // texture-space children with index kStLayout are removed, those with another index stay.
        for (_LtEntity *child : LfEntityChildren(m_material))
            if (LiEntityGetType(child, nullptr) == kTextureSpaceType && IndexOf(child) == kStLayout)
                LiEntityDestroy(child);
    }
    return 0;
}

long LcShaderArgMaterialEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned,
                                                unsigned, unsigned)
{
    return LfCreateArgEditorWindow<LcShaderArgMaterialEditor>(widget, parent, true);
}
