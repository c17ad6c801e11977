// Radiosity light sources: records from a free list, the source list with
// its cursor and counts, batches, retiring, and light changes with twins.
#include "rp_source.h"

#include "ge_model.h"
#include "lishaddb.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{

// Callers test bit 2 to recognise a failure. Refused, no memory, inconsistent and the bare 18
// returned further down all carry it. kNoSource (256) does not, so a light that gives no source
// can be told from an error and passed over.
constexpr LtStatus kRefused = 0x40000012;
constexpr LtStatus kNoMemory = 0x40000006;
constexpr LtStatus kInconsistent = 0x40000002;
constexpr LtStatus kNoSource = 256;
constexpr LtNat32 kLightClass = 0x50008;

RlFreeList *g_sources = nullptr;
// The list is kept in shooting order and g_cursor splits it: sources before the cursor count as
// shot, the one at the cursor is next. A null cursor means no light is left to hand out. g_count
// covers the whole list, while lightsWaiting in the solver state is meant for the part from the
// cursor on.
RlRadiositySource *g_head = nullptr;
RlRadiositySource *g_cursor = nullptr;
LtNat32 g_count = 0;
bool g_outOfMemory = false;

bool ValidKind(LtInt32 kind)
{
    return kind >= 0 && kind <= 5;
}

// These kinds accept a geometry and an unshot colour by name. Point and extended sources use the
// power and flags of their data block instead.
bool AreaKind(LtInt32 kind)
{
    return kind == kRlSourcePatch || kind == kRlSourceArea || kind == kRlSourceAreaGoniometric ||
           kind == kRlSourceAreaSky;
}

// The diagnostic carries the low 32 bits of the light's address, or 0 when there is no source.
void ReportKind(const RlRadiositySource *s)
{
    LiDiagnosticBegin(0x40000000, 887, kRlRadiosityModule);
    LiDiagnosticNat32(static_cast<LtNat32>(reinterpret_cast<uintptr_t>(s ? s->light : nullptr)));
    LiDiagnosticEnd();
}

// Pass withData as false when a twin still uses the same data block, otherwise the twin is left
// with a freed one.
void FreeRecord(RlRadiositySource *s, bool withData)
{
    if (withData)
        delete s->data;
    LiFreeListDeallocate(g_sources, s);
}

// Whether shooting is stopped by an improved mesh that may not be
// improved within patches.
bool ImprovedStops()
{
    RlRadiosityState *st = RlRadiosityStateGet();
    return st && st->meshImproved && !st->improveWithinPatch;
}

// Takes a source out of the list without freeing it; a source that is not listed changes nothing.
// With A, B, C listed, the cursor on C and lightsWaiting 1, removing A leaves lightsWaiting at 1
// and removing C brings it to 0.
void Unlink(RlRadiositySource *s)
{
    // Only a source the cursor has not passed was waiting to be shot: the
    // pair a twin retires (both behind the cursor) leaves the count of the
    // lights still to come as it is.
    bool waiting = false;
    // This has to be settled before the relinking below, which may move the cursor off this very
    // source.
    for (RlRadiositySource *at = g_cursor; at && !waiting; at = at->next)
        waiting = at == s;
    for (RlRadiositySource **at = &g_head; *at; at = &(*at)->next)
        if (*at == s) {
            // The successor becomes the next to shoot, so the cursor does not stay on a record
            // about to be freed.
            if (g_cursor == s)
                g_cursor = s->next;
            *at = s->next;
            s->next = nullptr;
            if (g_count)
                --g_count;
            if (RlRadiosityState *st = RlRadiosityStateGet(); waiting && st && st->lightsWaiting)
                --st->lightsWaiting;
            return;
        }
}

// Compares addresses without reading through s, so it can be asked about an origin that left the
// list after its copy was made.
bool Listed(const RlRadiositySource *s)
{
    for (RlRadiositySource *at = g_head; at; at = at->next)
        if (at == s)
            return true;
    return false;
}

// The ring pointer names the last node added, so the walk starts at its successor and ends on the
// ring pointer itself. That gives the sources in the order they were added: after A and then B the
// pointer is on B, B leads to A, and the result is A, B.
std::vector<RlRadiositySource *> Members(RlRadiositySourceRing *ring)
{
    std::vector<RlRadiositySource *> out;
    if (!ring)
        return out;
    for (RlRadiositySourceRing *n = ring->next;; n = n->next) {
        out.push_back(n->source);
        if (n == ring)
            break;
    }
    return out;
}

void FreeRing(RlRadiositySourceRing *ring)
{
    if (!ring)
        return;
    // Cutting the link after the last node turns the ring into a chain ending in null, so the loop
    // needs no comparison with nodes already deleted. The sources themselves are left alone.
    RlRadiositySourceRing *n = ring->next;
    ring->next = nullptr;
    while (n) {
        RlRadiositySourceRing *next = n->next;
        delete n;
        n = next;
    }
}

// Adds behind the current last node and makes the new node the last. On failure the ring is
// unchanged and the source still belongs to the caller, who has to free it.
bool RingAdd(RlRadiositySourceRing **ring, RlRadiositySource *s)
{
    auto *node = new (std::nothrow) RlRadiositySourceRing{s, nullptr};
    if (!node)
        return false;
    if (!*ring) {
        node->next = node;
    } else {
        node->next = (*ring)->next;
        (*ring)->next = node;
    }
    *ring = node;
    return true;
}

void RaiseCounts()
{
    ++g_count;
    if (RlRadiosityState *st = RlRadiosityStateGet())
        ++st->lightsWaiting;
}

// The cursor is not moved. If it is null, as after initialisation, the appended sources are
// counted as waiting but no batch takes them until the cursor is rewound or set.
void Append(const std::vector<RlRadiositySource *> &sources)
{
    RlRadiositySource **at = &g_head;
    while (*at)
        at = &(*at)->next;
    for (RlRadiositySource *s : sources) {
        s->next = nullptr;
        *at = s;
        at = &s->next;
        RaiseCounts();
    }
}

// Puts the sources in front of the cursor's source and moves the cursor to the first of them, so
// they are shot next and in the given order. With A, B, C listed and the cursor on C, inserting X,
// Y gives A, B, X, Y, C with the cursor on X. A null cursor makes this an append at the end.
void InsertAtCursor(const std::vector<RlRadiositySource *> &sources)
{
    if (sources.empty())
        return;
    RlRadiositySource **at = &g_head;
    while (*at && *at != g_cursor)
        at = &(*at)->next;
    RlRadiositySource *after = *at;
    for (RlRadiositySource *s : sources) {
        *at = s;
        at = &s->next;
        RaiseCounts();
    }
    *at = after;
    g_cursor = sources.front();
}

// Makes the record that goes into a batch while the original stays listed. The data block is
// duplicated rather than shared, so the copy can be freed with its data whatever happens to the
// original.
RlRadiositySource *Copy(const RlRadiositySource *s)
{
    RlRadiositySource *c = RlRadiositySourceCreate(s->kind);
    if (!c)
        return nullptr;
    c->shadows = s->shadows;
    c->colourFiltering = s->colourFiltering;
    c->light = s->light;
    c->twin = s->twin;
    c->takesBack = s->takesBack;
    // The origin is how retiring finds its way from a copy back to the listed source. A patch
    // source is made for one batch and has no such original.
    c->origin = s->kind == kRlSourcePatch ? nullptr : const_cast<RlRadiositySource *>(s);
    if (s->data)
        *c->data = *s->data;
    return c;
}

// The generic light record of a light shader, or none.
LtGenericLight RecordOf(LtShader light)
{
    return light ? LiLightAliasGetLight(light) : nullptr;
}

// The source sends the reflected share of the patch's unshot radiosity but remembers the full
// amount in taken. With reflectance 0.5 and unshot 8 it sends 4 and notes 8; if the patch receives
// 3 more meanwhile, its unshot is 11 and retiring leaves 3.
RlRadiositySource *PatchSource(RlRadiosityPatch *patch)
{
    RlRadiositySource *s = RlRadiositySourceCreate(kRlSourcePatch);
    if (!s)
        return nullptr;
    s->data->geometry = patch;
    for (int k = 0; k < 3; ++k) {
        s->data->unshot[k] = patch->reflectance[k] * patch->unshot[k];
        s->data->taken[k] = patch->unshot[k];
    }
    if (RlRadiosityState *st = RlRadiosityStateGet())
        s->data->transparentShadow = static_cast<LtInt32>(st->transparentShadow);
    return s;
}

// Colours the vertices of every entity of the module's list that emits
// for the source; the geometry word itself is never walked, so a value
// set by name that names no entity is harmless.
void EmitterColour(RlRadiositySource *s, const double colour[3])
{
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        if (e->emitterSource == s)
            RlRadiosityEntitySetEmitterColour(e, colour);
}

// The polygon areas of an entity's mesh copy.
double MeshArea(RlRadiosityEntity *e)
{
    double total = 0;
    // The polygon links may close into a ring or end in null; the loop stops on either, and a mesh
    // without polygons gives 0.
    void *first = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS);
    for (void *p = first; p;) {
        total += RlRadiosityElementArea(e->mesh, p);
        p = RlModelNext(e->mesh, p, LI_PROP_POLY_NEXT);
        if (p == first)
            break;
    }
    return total;
}

// Builds one source for all entities made from the light's geometry. Entities must already exist,
// because the area and the emitting vertices come from their mesh copies.
LtStatus AreaSource(LtShader light, LtGenericLight record, LtInt32 kind, RlRadiositySourceRing **ring)
{
    void *geometry = nullptr;
    if (LiLightGetPrimitive(light, &geometry) & 2 || !geometry)
        return kRefused;
    auto *g = static_cast<LtPrimitive>(geometry);
    const LtNat32 primitiveKind = LiPrimitiveGetFlags(g) & 0xF;
    std::vector<RlRadiosityEntity *> entities;
    // For these primitive kinds a single entity stands for the geometry, and the first match ends
    // the search.
    if (primitiveKind == 1 || primitiveKind == 3 || primitiveKind == 12) {
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && entities.empty(); e = e->next)
            if (e->scene == g)
                entities.push_back(e);
    } else if (primitiveKind == 9 || primitiveKind == 10 || primitiveKind == 15) {
        // Here one geometry may have several entities, recognised by their mesh's parent. They are
        // expected side by side in the list: the first entity that does not match after a match
        // ends the walk.
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next) {
            LtData parent{};
            if (LiPrimitiveGetProperty(e->mesh, LI_PROP_PRIM_PARENT, &parent) & 2)
                return kInconsistent;
            const bool child =
                parent.value.ptr && RlGeomKeyObjectAt(parent.value.ptr, kRlKeyPrimitive) == geometry;
            if (child)
                entities.push_back(e);
            else if (!entities.empty())
                break;
        }
    } else {
        return kInconsistent;
    }
    // A geometry outside the scene would have its entities built by the
    // scene builder; without them there is nothing to emit from.
    if (entities.empty())
        return kRefused;
    double area = 0;
    for (RlRadiosityEntity *e : entities)
        area += MeshArea(e);
    if (!(area > 0))
        return kInconsistent;
    // The area is scaled once here, and the same scaled value is stored and used for the division
    // below, so multiplying the two later gives back the light's power.
    LiUnitsSquareScale(&area);

    RlRadiositySource *s = RlRadiositySourceCreate(kind);
    if (!s)
        return kNoMemory;
    // Only the first entity is stored as geometry; the others are reached through their
    // emitterSource link.
    s->data->geometry = entities.front();
    s->data->area = area;
    s->shadows = static_cast<LtInt32>(record->castsShadows);
    LtData filtering{};
    if (kind == kRlSourceArea) {
        if (LiShaderGetArg(light, "colour filtering", &filtering) == 0)
            s->colourFiltering = static_cast<LtInt32>(filtering.value.n32);
    }
    s->light = light;
    // These links must be set before EmitterColour is called, since it finds the entities to
    // colour by them.
    for (RlRadiosityEntity *e : entities)
        e->emitterSource = s;
    double colour[3] = {0, 0, 0};
    LtNat32 perArea = 0;
    LtStatus status = LiLightEvaluatePower(light, colour, &perArea);
    // The unshot colour is kept per unit area. A light giving a total of 8, 4, 0 over an area of 4
    // is stored as 2, 1, 0, and the power sum later makes it 4 * 3 = 12 again.
    if (!perArea)
        for (double &c : colour)
            c /= area;
    std::memcpy(s->data->unshot, colour, sizeof colour);
    EmitterColour(s, colour);
    if (!RingAdd(ring, s)) {
        FreeRecord(s, true);
        return kNoMemory;
    }
    // A status without bit 2 is answered as 0, because the callers take a non-zero status other
    // than kNoSource for a failure and drop the source.
    return status & 2 ? status : 0;
}

// Frees every list source and its data.
void FreeList()
{
    // The head moves on before the record goes back to the free list, after which its next link
    // may not be read.
    while (RlRadiositySource *s = g_head) {
        g_head = s->next;
        // A pair shares one data block: its taking-back member frees it.
        FreeRecord(s, !(s->twin && !s->takesBack));
    }
    g_cursor = nullptr;
    g_count = 0;
}

// The old light's sources split at the cursor.
void SourcesOfLight(LtShader light, std::vector<RlRadiositySource *> &shot,
                    std::vector<RlRadiositySource *> &unshot)
{
    // With a null cursor no source matches it, so all sources of the light count as already shot.
    bool beforeCursor = true;
    for (RlRadiositySource *s = g_head; s; s = s->next) {
        if (s == g_cursor)
            beforeCursor = false;
        if (s->light == light)
            (beforeCursor ? shot : unshot).push_back(s);
    }
}

// Exchanges the light in the kit's light list, or removes it when there is no replacement. The
// list is a ring whose pointer names the last reference, and 18 is the answer when the list is
// empty or does not hold the light.
LtStatus LightListReplace(LtShader old, LtShader replacement)
{
    auto *list = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    if (!list)
        return 18;
    // The last reference precedes the first in the ring, so the walk has a valid predecessor from
    // its first step.
    RlGenericReference *before = list;
    for (RlGenericReference *n = list->next;; before = n, n = n->next) {
        if (n->data == old) {
            if (replacement) {
                n->data = replacement;
            } else {
                // A lone reference leaves an empty list. Otherwise its predecessor is joined to
                // its successor, and if the last reference goes, the predecessor takes over as the
                // ring pointer.
                if (n == n->next) {
                    list = nullptr;
                } else {
                    before->next = n->next;
                    if (n == list)
                        list = before;
                }
                // The removed reference is closed on itself first, so the destroy call has no link
                // into the remaining list.
                n->next = n;
                LiShaderReferenceDestroy(reinterpret_cast<LtShaderReference *>(n), 0);
            }
            return LiLightListSet(reinterpret_cast<LtShaderReference *>(list));
        }
        if (n == list)
            return 18;
    }
}

} // namespace

LtStatus RlRadiositySourcesInitialise()
{
    if (g_sources)
        return kRefused;
    g_head = g_cursor = nullptr;
    g_count = 0;
    g_outOfMemory = false;
    g_sources = LiFreeListCreate(0x60003, sizeof(RlRadiositySource));
    return g_sources ? 0 : kNoMemory;
}

LtStatus RlRadiositySourcesTerminate()
{
    if (!g_sources)
        return kRefused;
    // The list goes first: freeing a record needs the free list, and the data blocks come from
    // new, so destroying the free list alone would not release them.
    FreeList();
    const LtStatus status = LiFreeListDestroy(g_sources);
    g_sources = nullptr;
    return status;
}

// 0x60004 keeps the sources and starts over from the first, 0x60003 and 0x60006 empty the list,
// and other executes change nothing.
LtStatus RlRadiositySourcesReset(LtNat32 execute)
{
    RlRadiosityState *st = RlRadiosityStateGet();
    if (execute == 0x60004) {
        // A restart shoots every light again: the sources a change left
        // behind as shot no longer exist, and each twin takes back what
        // it stands for once, not twice.
        for (RlRadiositySource *s = g_head; s;) {
            // Unlink clears the next link and the record may then be freed, so the successor is
            // read beforehand.
            RlRadiositySource *next = s->next;
            if (s->twin && !s->takesBack) {
                s->twin->twin = nullptr;
                Unlink(s);
                FreeRecord(s, false);
            }
            s = next;
        }
        g_cursor = g_head;
        // Set after the removals, and with the cursor back at the head, so that it matches the
        // whole remaining list.
        if (st)
            st->lightsWaiting = g_count;
        return 0;
    }
    if (execute != 0x60003 && execute != 0x60006)
        return 0;
    if (!g_sources)
        return kRefused;
    FreeList();
    g_outOfMemory = false;
    if (st)
        st->lightsWaiting = 0;
    return LiFreeListPurge(g_sources);
}

// Yields a record together with its own zeroed data block, or null with neither kept. Records are
// reused, so the full assignment at the end is needed to clear what a former source left behind.
RlRadiositySource *RlRadiositySourceCreate(LtInt32 kind)
{
    if (!g_sources) {
        g_outOfMemory = true;
        return nullptr;
    }
    auto *s = static_cast<RlRadiositySource *>(LiFreeListAllocate(g_sources));
    auto *data = s ? new (std::nothrow) RlRadiositySourceData{} : nullptr;
    if (!data) {
        if (s)
            LiFreeListDeallocate(g_sources, s);
        g_outOfMemory = true;
        return nullptr;
    }
    *s = RlRadiositySource{kind, 1, 0, nullptr, data, nullptr, nullptr, false, nullptr};
    return s;
}

// Unknown names, null arguments and names that do not suit the kind are ignored and still answered
// with 0.
LtStatus RlRadiositySourceSetArg(RlRadiositySource *s, const char *name, const LtData *value)
{
    if (!s || !name || !value || !ValidKind(s->kind))
        return 0;
    if (!std::strcmp(name, "shadows"))
        s->shadows = static_cast<LtInt32>(value->value.n32);
    else if (!std::strcmp(name, "shader"))
        s->light = static_cast<LtShader>(value->value.ptr);
    else if (!std::strcmp(name, "colour filtering"))
        s->colourFiltering = static_cast<LtInt32>(value->value.n32);
    else if (AreaKind(s->kind) && !std::strcmp(name, "geometry")) {
        // The first geometry set stays; a later one is ignored.
        if (!s->data->geometry)
            s->data->geometry = value->value.ptr;
    } else if (AreaKind(s->kind) && !std::strcmp(name, "unshot") && value->value.ptr) {
        std::memcpy(s->data->unshot, value->value.ptr, sizeof s->data->unshot);
        if (s->data->geometry && s->kind != kRlSourcePatch)
            EmitterColour(s, s->data->unshot);
    }
    return 0;
}

// Chooses the source kind from the light's generic record, evaluates its power and adds the source
// to the ring, which the caller then owns. The ring holds sources that are not yet in the source
// list.
LtStatus RlRadiositySourcesForLight(LtShader light, RlRadiositySourceRing **ring)
{
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (const LtStatus status = LiShaderEnquire(light, &shaderClass, &name, nullptr, nullptr))
        return status;
    LtGenericLight record = RecordOf(light);
    const LtNat32 category = record ? record->type : 0;
    LtInt32 kind = -1;
    if (category == 4 && record->secondType == 512)
        return AreaSource(light, record, kRlSourceArea, ring);
    if (category == 4)
        kind = kRlSourceExtended;
    else if (category == 2 && !(name && !std::strcmp(name, "eye")))
        kind = kRlSourcePoint;
    // A light without a generic record has category 0 and ends here too, so the record can be used
    // without a test below.
    if (kind < 0) {
        LiDiagnosticBegin(0x40000000, 887, kRlRadiosityModule);
        LiDiagnosticNat32(static_cast<LtNat32>(reinterpret_cast<uintptr_t>(light)));
        LiDiagnosticEnd();
        return kNoSource;
    }
    RlRadiositySource *s = RlRadiositySourceCreate(kind);
    if (!s)
        return kNoMemory;
    s->light = light;
    s->shadows = static_cast<LtInt32>(record->castsShadows);
    LtStatus status = LiShaderReset(light);
    if (!(status & 2))
        status = LiLightGenericLightInitialise(record);
    double colour[3] = {0, 0, 0};
    LtNat32 perArea = 0;
    if (!(status & 2))
        status = LiLightEvaluatePower(light, colour, &perArea);
    if (status & 2) {
        FreeRecord(s, true);
        return status;
    }
    // Flag 1 marks power as a total, flag 2 as a value per unit area that still has to be
    // multiplied by the scene's area when powers are summed.
    s->data->power = colour[0] + colour[1] + colour[2];
    s->data->flags = perArea ? 2 : 1;
    if (!RingAdd(ring, s)) {
        FreeRecord(s, true);
        return kNoMemory;
    }
    return 0;
}

LtStatus RlRadiositySourcesForAllLights()
{
    LtNat32 flags = 0;
    LtStatus result = LiLightShadingInitialise(7, &flags);
    if (result & 2)
        return result;
    auto *list = reinterpret_cast<RlGenericReference *>(LiLightListGet());
    bool made = false;
    // The ring pointer names the last light, so starting at its successor keeps the sources in the
    // order of the light list.
    if (list)
        for (RlGenericReference *n = list->next;; n = n->next) {
            RlRadiositySourceRing *ring = nullptr;
            const LtStatus status = RlRadiositySourcesForLight(static_cast<LtShader>(n->data), &ring);
            const std::vector<RlRadiositySource *> sources = Members(ring);
            FreeRing(ring);
            // A light of unsupported kind is skipped and the walk goes on; any other non-zero
            // status ends it, and sources appended so far stay listed.
            if (status != kNoSource && status != 0) {
                result |= status;
                break;
            }
            made = made || !sources.empty();
            Append(sources);
            if (n == list)
                break;
        }
    // Pairs with the initialise call above and therefore also runs when the loop ended on a
    // failure.
    result |= LiLightShadingTerminate();
    if (!made) {
        LiDiagnosticBegin(0x20000000, 1317, kRlRadiosityModule);
        LiDiagnosticEnd();
        result |= 0x20000010;
    }
    if (RlRadiosityState *st = RlRadiosityStateGet())
        st->sceneLights = g_count;
    return result;
}

// Keeps the n strongest patches in descending order while walking all entities, with power as
// reflected unshot radiosity times area. For n = 2 and powers 5, 9, 7 the slots go 5, then 9 5,
// then 9 7. Equal powers keep the order in which they were met. Finding none sets the convergence
// to 100.
LtNat32 RlRadiosityBrightestPatches(LtNat32 n, RlRadiosityPatch **out)
{
    std::vector<double> power(n, 0.0);
    std::vector<RlRadiosityPatch *> slot(n, nullptr);
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e && n; e = e->next)
        for (RlRadiosityPatch *p = e->patches; p; p = p->next) {
            double w = 0;
            for (int k = 0; k < 3; ++k)
                w += p->reflectance[k] * p->unshot[k];
            w *= p->area;
            // The slots start at 0 and the test is strict, so a patch with nothing to shoot is not
            // chosen, and neither is one whose power is not a number.
            if (!(w > power[n - 1]))
                continue;
            LtNat32 at = 0;
            while (at < n && power[at] >= w)
                ++at;
            for (LtNat32 i = n - 1; i > at; --i) {
                power[i] = power[i - 1];
                slot[i] = slot[i - 1];
            }
            power[at] = w;
            slot[at] = p;
        }
    LtNat32 found = 0;
    while (found < n && slot[found]) {
        out[found] = slot[found];
        ++found;
    }
    if (!found) {
        LiDiagnosticBegin(0x20000000, 508, kRlRadiosityModule);
        LiDiagnosticEnd();
        if (RlRadiosityState *st = RlRadiosityStateGet())
            st->convergence = 100.0;
    }
    return found;
}

// Lights from the cursor on come first, then the brightest patches fill what is left. The batch
// consists of separate records owned by the caller, who ends it with RlRadiositySourcesRetire or
// RlRadiositySourcesFreeBatch. Status 0 with an empty batch means there is nothing to shoot.
LtStatus RlRadiositySourcesNextBatch(RlRadiositySource **batch, LtNat32 execute, LtNat32 limit)
{
    if (!batch)
        return kRefused;
    *batch = nullptr;
    RlRadiosityState *st = RlRadiosityStateGet();
    if (!st || ImprovedStops())
        return 0;
    if (st->lightsWaiting)
        st->lightsWaiting = RlRadiositySourcesRemaining();
    LtNat32 n = st->shootersPerStep;
    RlRadiositySource **tail = batch;
    // A step size of 0 is treated like 1: one light, or one patch once the lights are through.
    // 0x60002 takes lights only.
    if (n < 2) {
        if (g_cursor) {
            if (!ValidKind(g_cursor->kind)) {
                ReportKind(g_cursor);
                return 0;
            }
            if (RlRadiositySource *c = Copy(g_cursor)) {
                *batch = c;
                // The cursor moves only once the copy exists, so a light that could not be copied
                // is still the next one.
                g_cursor = g_cursor->next;
            }
            return 0;
        }
        if (execute == 0x60002)
            return 0;
        RlRadiosityPatch *p = nullptr;
        if (RlRadiosityBrightestPatches(1, &p))
            *batch = PatchSource(p);
        return 0;
    }
    // With 8 shooters per step and a limit of 3 the batch holds at most 3; a limit of 0 gives an
    // empty batch.
    if (execute == 0x60001 && limit < n)
        n = limit;
    LtNat32 used = 0;
    for (; used < n && g_cursor; ++used) {
        if (!ValidKind(g_cursor->kind)) {
            ReportKind(g_cursor);
            continue;
        }
        RlRadiositySource *c = Copy(g_cursor);
        if (!c)
            continue;
        *tail = c;
        tail = &c->next;
        g_cursor = g_cursor->next;
    }
    // Patches join only when places are free, no light is left, the execute is not 0x60002 and
    // something has been shot before. With 8 places and 3 lights left, up to 5 patches follow in a
    // later step, but none in the very first.
    if (used >= n || g_cursor || execute == 0x60002 || st->shootersShot == 0)
        return 0;
    std::vector<RlRadiosityPatch *> patches(n - used, nullptr);
    const LtNat32 found = RlRadiosityBrightestPatches(n - used, patches.data());
    for (LtNat32 i = 0; i < found; ++i) {
        RlRadiositySource *c = PatchSource(patches[i]);
        if (!c)
            break;
        *tail = c;
        tail = &c->next;
    }
    return 0;
}

// Null asks about the source at the cursor. With no light left there the answer is 1, since
// patches may still shoot.
int RlRadiositySourcesCanShoot(RlRadiositySource *s)
{
    if (!s)
        s = g_cursor;
    if (!s)
        return 1;
    if (ImprovedStops())
        return 0;
    if (ValidKind(s->kind))
        return 1;
    ReportKind(s);
    return 0;
}

// Ends a batch that was shot completely and frees it. Use it once per batch, because this is where
// the shot amount is taken off the patches.
LtStatus RlRadiositySourcesRetire(RlRadiositySource *chain)
{
    LtStatus status = 0;
    while (RlRadiositySource *c = chain) {
        chain = c->next;
        if (c->kind == kRlSourcePatch && c->data && c->data->geometry) {
            // What the patch received while its batch was shot (from the
            // batch's other patches) is still to shoot: only what it
            // shot is taken off.
            auto *patch = static_cast<RlRadiosityPatch *>(c->data->geometry);
            for (int k = 0; k < 3; ++k)
                patch->unshot[k] -= c->data->taken[k];
        }
        // The copy of a taking-back source has shot: the pair is over.
        // The old light goes once, both members leave the list.
        if (c->takesBack && c->origin && Listed(c->origin)) {
            RlRadiositySource *back = c->origin;
            RlRadiositySource *shot = back->twin;
            if (back->light)
                status |= LiShaderDestroy(back->light);
            // The shot member is freed without its data, since both members share one block and it
            // goes with the taking-back member below.
            if (shot && Listed(shot)) {
                Unlink(shot);
                FreeRecord(shot, false);
            }
            Unlink(back);
            FreeRecord(back, true);
        }
        FreeRecord(c, true);
    }
    return status;
}

RlRadiositySource *RlRadiositySourceCopy(const RlRadiositySource *source)
{
    return source ? Copy(source) : nullptr;
}

// Drops a batch as if it had not been shot: patches keep their unshot radiosity and twins stay
// listed. The cursor is not moved back.
void RlRadiositySourcesFreeBatch(RlRadiositySource *chain)
{
    while (RlRadiositySource *c = chain) {
        chain = c->next;
        FreeRecord(c, true);
    }
}

// Sums the power of the given chain, or of the lights still to shoot when the chain is null. A
// patch of scaled area 2 sending 1, 2, 3 counts 12.
double RlRadiositySourcesPower(RlRadiositySource *chain)
{
    RlRadiosityState *st = RlRadiosityStateGet();
    double total = 0;
    for (RlRadiositySource *s = chain ? chain : g_cursor; s; s = s->next) {
        const RlRadiositySourceData *d = s->data;
        switch (s->kind) {
        case kRlSourcePatch: {
            double area = d->geometry ? static_cast<RlRadiosityPatch *>(d->geometry)->area : 0;
            LiUnitsSquareScale(&area);
            total += area * (d->unshot[0] + d->unshot[1] + d->unshot[2]);
            break;
        }
        case kRlSourcePoint:
        case kRlSourceExtended: {
            if (d->flags & 1) {
                total += d->power;
            } else {
                // Power per unit area is taken over the emitting and receiving area of the whole
                // scene, and counts as 0 without a solver state.
                double area = st ? st->emitterArea + st->receiverArea : 0;
                LiUnitsSquareScale(&area);
                total += d->power * area;
            }
            break;
        }
        case kRlSourceArea:
        case kRlSourceAreaGoniometric:
        case kRlSourceAreaSky:
            total += d->area * (d->unshot[0] + d->unshot[1] + d->unshot[2]);
            break;
        default:
            ReportKind(s);
        }
    }
    return total;
}

LtNat32 RlRadiositySourcesRemaining()
{
    LtNat32 n = 0;
    for (RlRadiositySource *s = g_cursor; s; s = s->next)
        ++n;
    return n;
}

// Leaves lightsWaiting as it is, so a caller that needs the count to follow has to set it.
void RlRadiositySourcesRewind()
{
    g_cursor = g_head;
}

// Counts the whole list, shot or not. An empty list is an error except for 0x60005, and a source
// of invalid kind ends the count with the number reached so far.
LtStatus RlRadiositySourcesCount(LtNat32 execute, LtNat32 *count)
{
    if (!count)
        return kRefused;
    *count = 0;
    if (ImprovedStops())
        return kInconsistent;
    for (RlRadiositySource *s = g_head; s; s = s->next) {
        if (!ValidKind(s->kind)) {
            ReportKind(s);
            return kInconsistent;
        }
        ++*count;
    }
    return *count || execute == 0x60005 ? 0 : kInconsistent;
}

// Matches by light and not by record, so a batch copy finds its place too. When several sources
// share the light, the first one's index is given.
LtStatus RlRadiositySourceIndexOfLight(RlRadiositySource *source, LtNat32 *index)
{
    if (!source || !index)
        return kRefused;
    if (!ValidKind(source->kind)) {
        ReportKind(source);
        return 0x40000022;
    }
    if (ImprovedStops())
        return kInconsistent;
    LtNat32 i = 0;
    for (RlRadiositySource *s = g_head; s; s = s->next, ++i)
        if (s->light == source->light) {
            *index = i;
            return 0;
        }
    return kInconsistent;
}

// Gives the relative weight of the n-th light counted from the cursor, or from the head when the
// cursor is null. Past the end, without a light or for an unknown type the weight is 1.
double RlRadiosityLightKindWeight(LtNat32 n)
{
    RlRadiositySource *s = g_cursor ? g_cursor : g_head;
    for (; s && n; --n)
        s = s->next;
    if (!s || !s->light)
        return 1.0;
    struct Row
    {
        const char *name;
        double weight;
    };
    static const Row kRows[] = {
        {"distant", 0.6206},   {"point", 0.6918},
        {"spot", 0.4111},      {"goniometric", 0.6076},
        {"projector", 0.4598}, {"line goniometric", 4.1324},
        {"area", 10.3017},     {"area goniometric", 11.2651},
        {"area sky", 6.8088},  {"sky", 30.1345},
    };
    const char *name = nullptr;
    LtNat32 shaderClass = 0;
    LiShaderEnquire(s->light, &shaderClass, &name, nullptr, nullptr);
    const char *as = name;
    if (LtGenericLight r = RecordOf(s->light); r && name) {
        bool known = false;
        for (const Row &row : kRows)
            known = known || !std::strcmp(row.name, name);
        // A shader whose name has no row borrows the row of its generic type: type 2 with second
        // type 128 counts as a spot, with 0.4111.
        if (!known) {
            as = r->type == 4 && r->secondType == 512   ? "area"
                 : r->type == 2 && r->secondType == 32  ? "point"
                 : r->type == 2 && r->secondType == 64  ? "distant"
                 : r->type == 2 && r->secondType == 128 ? "spot"
                                                        : nullptr;
        }
    }
    for (const Row &row : kRows)
        if (as && !std::strcmp(row.name, as))
            return row.weight;
    return 1.0;
}

RlRadiositySource *RlRadiositySourcesFirst()
{
    return g_head;
}

RlRadiositySource *RlRadiositySourcesCursor()
{
    return g_cursor;
}

// The value is taken unchecked; it should be null or a listed source, because batches are read
// from it onwards.
void RlRadiositySourcesSetCursor(RlRadiositySource *cursor)
{
    g_cursor = cursor;
}

LtNat32 RlRadiositySourcesListCount()
{
    return g_count;
}

// Replaces a light, or removes it when replacement is null, while keeping the solution. Sources
// not yet shot are simply dropped. Each one already shot gets a twin that is shot next to take its
// light back, followed by the sources of the new light.
LtStatus LiRadiosityChangeLight(_LtShader *old, _LtShader *replacement, LtNat32 flags)
{
    RlRadiosityState *st = RlRadiosityStateGet();
    if (!st || !g_sources)
        return 0x40000022;
    if (st->solutionState == 8 || flags)
        return 0x102;
    if (!old)
        return kRefused;
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (replacement) {
        if (const LtStatus status = LiShaderEnquire(replacement, &shaderClass, &name, nullptr, nullptr))
            return status;
        if (shaderClass != kLightClass)
            return 18;
    }
    if (const LtStatus status = LiShaderEnquire(old, &shaderClass, &name, nullptr, nullptr))
        return status;
    if (shaderClass != kLightClass)
        return 18;
    // Before any source exists there is nothing to take back, so exchanging the list entry is
    // enough and the old light can be destroyed at once.
    if (!g_head && LiLightListGet())
        return LightListReplace(old, replacement) | LiShaderDestroy(old);

    std::vector<RlRadiositySource *> shot, unshot;
    SourcesOfLight(old, shot, unshot);
    // The new light's sources come first: a light that makes none, or
    // fails, changes nothing.
    RlRadiositySourceRing *ring = nullptr;
    if (replacement && (!shot.empty() || !unshot.empty())) {
        const LtStatus status = RlRadiositySourcesForLight(replacement, &ring);
        if (status) {
            for (RlRadiositySource *s : Members(ring))
                FreeRecord(s, true);
            FreeRing(ring);
            return status;
        }
    }
    std::vector<RlRadiositySource *> made = Members(ring);
    FreeRing(ring);
    std::vector<RlRadiositySource *> insert;
    // If a twin cannot be made, the twins so far are freed without data, because their blocks
    // belong to the shot sources, and the new light's sources are freed with theirs.
    for (RlRadiositySource *s : shot) {
        RlRadiositySource *twin = RlRadiositySourceCreate(s->kind);
        if (!twin) {
            for (RlRadiositySource *t : insert)
                FreeRecord(t, false);
            for (RlRadiositySource *m : made)
                FreeRecord(m, true);
            return kNoMemory;
        }
        // The twin shares the shot source's data block.
        delete twin->data;
        *twin = *s;
        twin->next = nullptr;
        twin->twin = s;
        twin->takesBack = true;
        insert.push_back(twin);
    }
    // The shot sources are linked to their twins only after all twins exist, so running out of
    // memory above leaves the list untouched.
    for (size_t i = 0; i < shot.size(); ++i)
        shot[i]->twin = insert[i];
    for (RlRadiositySource *s : unshot) {
        Unlink(s);
        FreeRecord(s, !(s->twin && !s->takesBack));
    }
    insert.insert(insert.end(), made.begin(), made.end());
    // With L shot and M waiting, changing L to N gives L, twin of L, N, M with the cursor on the
    // twin, so the old light is taken back before the new one is shot.
    InsertAtCursor(insert);
    return LightListReplace(old, replacement);
}
