// The Cornell box with both blocks (the published geometry and measured
// reflectances of ../tests/data/cornell-box.txt) solved from a reset to 90 %
// convergence at quality 2, 6 and 9, shadows through the ray tracer, its
// point light just under the ceiling's lamp. Beside it, in the same run,
// POV-Ray 3.7 renders the same meshes from the published camera at 160 x
// 160 with its radiosity (count 1000, recursion limit 6) and the lamp as a
// jittered area light, on one thread (+WT1). The counter is receiving
// vertices times shooters per second; the ratio of times per iteration is
// printed after the runs. POV-Ray's time holds its parse and picture too:
// it answers a different question (a picture) at its own accuracy, which
// is what a user would pick it for.
#include "../tests/RadiosityLights.h"
#include "BenchRatio.h"
#include "ge_model.h"
#include "ligeops.h"
#include "lishaddb.h"
#include "lishader.h"
#include "limultit.h"
#include "liradios.h"
#include "liview.h"
#include "rc_api.h"
#include "rp_entity.h"
#include "rp_state.h"
#include "si_light.h"
#include "si_slist.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Both renderers are fed from one parser: CornellSurfaces reads the fixture, MakeScene turns its
// quadrilaterals into kit primitives in metres, and PovrayScene writes them out as text in
// millimetres, with Reflectance colouring both. The kit and its scene live in function statics, so
// they are set up once and shared by the three quality runs. Every kit iteration must therefore
// put the solver back and set its controls again before timing starts. The POV-Ray side is a child
// process run through the shell, and its scene and picture sit in a scratch folder that is removed
// afterwards.
LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

// All three qualities are set against the same POV-Ray run, because only the kit's side has a
// quality argument. The strings must equal the registered names, argument included; UseRealTime is
// what makes the library append "/real_time", so dropping it from a registration would break the
// match.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int q : {2, 6, 9})
        pairs.push_back(
            {"BM_KitCornellBox/" + std::to_string(q) + "/real_time", "BM_PovrayCornellBox/160/real_time"});
    return pairs;
}

namespace
{

using Vec = std::array<double, 3>;

// One named surface of the box. A surface may own several quads, and they all share the
// reflectance looked up from its material.
struct Surface
{
    std::string name, material;
    std::vector<std::array<Vec, 4>> quads;
};

// The fixture's surfaces, in millimetres.
std::vector<Surface> CornellSurfaces()
{
    // Lines are told apart by their first word. A "surface" line opens a new entry, and the
    // numeric lines after it add quads to the latest entry, so the order of lines in the file
    // matters. If the file can't be opened, the loop never runs and the result is empty.
    std::vector<Surface> out;
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/liradios/tests/data/cornell-box.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        // Everything from the first "reflectance" line on is left unread; Reflectance supplies the
        // colours from its own constants.
        if (first == "reflectance")
            break;
        if (first == "surface") {
            Surface s;
            words >> s.name >> s.material;
            out.push_back(s);
            continue;
        }
        // Numbers before the first surface have no owner, and calling back() on an empty vector
        // would be undefined, so they are passed over.
        if (out.empty() || first == "emission")
            continue;
        // The first word has already been taken from the other stream, and on a quad line it is
        // the first coordinate. The line is therefore parsed afresh to get all twelve numbers.
        std::istringstream values(line);
        std::array<Vec, 4> quad{};
        for (Vec &corner : quad)
            for (double &c : corner)
                values >> c;
        // One missing or malformed number fails the stream, and the whole quad is then dropped
        // instead of being kept with zeros in it.
        if (!values.fail())
            out.back().quads.push_back(quad);
    }
    return out;
}

// The measured spectra in linear sRGB (cornell_box_reference.py).
Vec Reflectance(const std::string &material)
{
    // Only "green" and "red" are matched. Any other material name, even a misspelt one, falls
    // through to the nearly neutral 0.74 at the end.
    if (material == "green")
        return {0.068618, 0.399148, 0.086383};
    if (material == "red")
        return {0.489096, 0.048806, 0.051674};
    return {0.739306, 0.737842, 0.739339};
}

bool StartKit()
{
    // The lambda runs on the first call and its result is kept, so a failed start is not tried
    // again: later callers get the same false.
    static bool started = [] {
        LiSystemInitialise();
        for (LtEntryFunc e : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry,
                              LiEntryGeometryOperators, LiEntryView, LiEntryShader, LiEntrySuperLiteShaders,
                              LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows,
                              LiEntryRadiosity, RadiosityLightsEntry})
            LiInstallModule(e);
        if (LiSystemStart() != 0)
            return false;
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        return LiControlSet(0x880004, &on) == 0;
    }();
    return started;
}

// Builds a mesh primitive of one four-cornered polygon. Its contents list has to name each
// property that is written below, along with the links of the vertex and polygon rings. The corner
// order of the input is kept in the reference ring.
LtPrimitive Quad(const std::array<Vec, 4> &at, LtMaterial material)
{
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_MATERIAL,
                                   LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    LtContents contents = LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds);
    LtPrimitive p = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH);
    RlGenericReference *ring = nullptr;
    for (const Vec &point : at) {
        void *v = LiVertexCreate(p);
        // The fixture is in millimetres and the kit's scene in metres: a corner at 556 becomes
        // 0.556. The light's position in MakeScene is in metres too, so the two must change
        // together.
        double metres[3] = {point[0] / 1000, point[1] / 1000, point[2] / 1000};
        std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), metres, sizeof metres);
        RlVertexRingInsert(p, v);
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(v));
    }
    void *polygon = LiPolygonCreate(p);
    RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
    RlPolygonRingInsert(p, polygon, nullptr);
    LiPrimitiveSetMaterial(p, material);
    return p;
}

// The scene, made the kit's current primitive and light lists once.
bool MakeScene()
{
    static bool made = [] {
        const std::vector<Surface> surfaces = CornellSurfaces();
        // The box has exactly seven surfaces. This also catches a missing fixture, which comes
        // back as an empty list and would otherwise give a benchmark of nothing.
        if (surfaces.size() != 7)
            return false;
        LtReference *list = nullptr;
        for (const Surface &s : surfaces) {
            // One material is made for each surface and shared by all its quads, each of which
            // becomes a primitive of its own in the list.
            LtMaterial m = LiMaterialCreate();
            LiMaterialSetShaderByPrototype(m, 0x50001, "plain");
            LiMaterialSetShaderByPrototype(m, 0x50002, "matte");
            LtData colour{};
            colour.type = LtTypeColour;
            const Vec rho = Reflectance(s.material);
            for (int i = 0; i < 3; ++i)
                colour.value.v[i] = rho[i];
            LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &colour);
            LtData one = RlDataReal(1.0, LtTypeFloat);
            LiShaderSetArg(LiMaterialGetShader(m, 0x50002), "diffuse factor", &one);
            for (const auto &quad : s.quads)
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(Quad(quad, m)));
        }
        if (LiPrimitiveListSet(list) != 0)
            return false;
        LtShader l = LiShaderCreate(0x50008, "point");
        LtData d = RlDataReal(0.3, LtTypeFloat);
        LiShaderSetArg(l, "intensity", &d);
        LtData place{};
        place.type = LtTypePoint;
        // In metres, so 0.540 is 540 mm up. The lamp in PovrayScene hangs at 548.0 in its own
        // millimetre scene.
        const double at[3] = {0.278, 0.540, 0.2795};
        std::memcpy(place.value.v, at, sizeof at);
        LiShaderSetArg(l, "location", &place);
        LtData fall = RlDataNat32(5, LtTypeEnum), casts = RlDataNat32(1, LtTypeBoolean),
               traced = RlDataNat32(2, LtTypeEnum);
        LiShaderSetArg(l, "fall off", &fall);
        LiShaderSetArg(l, "shadows", &casts);
        LiShaderSetArg(l, "shadow type", &traced);
        return LiLightListSet(LiShaderReferenceAppend(nullptr, LiShaderReferenceCreate(l))) == 0;
    }();
    return made;
}

uint64_t Receivers()
{
    uint64_t n = 0;
    // Each entity's vertices form a closed ring, so the walk stops on coming back to the first
    // vertex and not at a null link. A mesh without vertices has a null first pointer and adds
    // nothing. The count is taken after a solve, so it covers the vertices the meshes have by
    // then.
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
        for (void *v = RlModelFirst(e->mesh, LI_PROP_PRIM_VERTS), *first = v; v;) {
            ++n;
            v = RlModelNext(e->mesh, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
    return n;
}

void BM_KitCornellBox(benchmark::State &state)
{
    if (!StartKit() || !MakeScene()) {
        state.SkipWithError("the kit or its scene did not start");
        return;
    }
    // transfers adds up over the iterations because the rate counter divides it by the total time.
    // The other two keep only the last iteration's values: 2,000 receivers and 300 shooters would
    // add 600,000 transfers for each iteration.
    double transfers = 0, receivers = 0, shooters = 0;
    for (auto _ : state) {
        // The command and the two controls that prepare a solve stay outside the clock, as do the
        // counts taken after it.
        state.PauseTiming();
        LiExecute(0x60003);
        const LtData quality = RlDataNat32(static_cast<LtNat32>(state.range(0)), LtTypeNat32),
                     target = RlDataReal(90.0, LtTypeFloat);
        LiControlSet(0x60014, &quality);
        LiControlSet(0x60026, &target);
        state.ResumeTiming();
        // Starting at 64 lets the loop make its first call. It goes on while the command keeps
        // returning 64 and stops at any other status, or after 1,000 calls so that a solve that
        // never settles can't hang the run.
        LtStatus status = 64;
        for (int i = 0; i < 1000 && status == 64; ++i)
            status = LiExecute(0x60007);
        state.PauseTiming();
        // Both tests are needed: running out of calls leaves the status at 64, and a status of 0
        // alone doesn't show that the target was reached.
        if (status != 0 || RlRadiosityStateGet()->convergence < 90.0) {
            state.SkipWithError("the solve did not reach 90 %");
            return;
        }
        receivers = double(Receivers());
        shooters = double(RlRadiosityStateGet()->shootersShot);
        transfers += receivers * shooters;
        state.ResumeTiming();
    }
    state.counters["receivers x shooters/s"] = benchmark::Counter(transfers, benchmark::Counter::kIsRate);
    state.counters["receivers"] = receivers;
    state.counters["shooters"] = shooters;
}

// The POV-Ray scene: the same quadrilaterals as two triangles each (the
// published left wall is not flat), the published camera with x mirrored
// (POV-Ray's axes are left-handed), the lamp as a jittered area light.
std::string PovrayScene()
{
    std::ostringstream o;
    // The camera's direction and up lengths set the field of view: half of 0.025 over 0.035 gives
    // about 19.65 degrees, so 39.3 in full. The negative right vector does the mirroring, which
    // lets the vertices go out unchanged. The lamp is 130 by 105 with a 5 by 5 grid of samples.
    o << "global_settings { assumed_gamma 1 ambient_light 0 radiosity { count 1000 recursion_limit 6 } }\n"
         "camera { perspective location <278, 273, -800> direction <0, 0, 0.035> up <0, 0.025, 0>"
         " right <-0.025, 0, 0> }\n"
         "light_source { <278, 548.0, 279.5> color rgb <1, 1, 1> area_light <130, 0, 0>, <0, 0, 105>, 5, 5"
         " jitter adaptive 1 fade_distance 100 fade_power 2 }\n";
    for (const Surface &s : CornellSurfaces()) {
        const Vec rho = Reflectance(s.material);
        o << "mesh {\n";
        auto v = [&](const Vec &p) {
            return "<" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
                   ">";
        };
        // The cut runs from corner 0 to corner 2, and both triangles keep the quad's winding.
        for (const auto &q : s.quads)
            o << "  triangle { " << v(q[0]) << ", " << v(q[1]) << ", " << v(q[2]) << " }\n  triangle { "
              << v(q[0]) << ", " << v(q[2]) << ", " << v(q[3]) << " }\n";
        o << "  texture { pigment { rgb <" << rho[0] << ", " << rho[1] << ", " << rho[2]
          << "> } finish { diffuse 1 ambient 0 emission 0 } }\n}\n";
    }
    return o.str();
}

void BM_PovrayCornellBox(benchmark::State &state)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/BenchRadiosityCornellXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string dir = folder, scene = dir + "/cornell.pov", picture = dir + "/cornell.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before povray opens it.
    std::ofstream(scene) << PovrayScene();
    const std::string size = std::to_string(state.range(0));
    const std::string command =
        "povray +I" + scene + " +O" + picture + " +W" + size + " +H" + size + " +WT1 -D -GA > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            // Leaves the loop with break, not return, so that the clean-up below still runs after
            // a failure.
            state.SkipWithError("povray failed (is it installed?)");
            break;
        }
    // rmdir removes only an empty folder, so both files have to go first. If no picture was
    // written, its remove merely fails.
    std::remove(picture.c_str());
    std::remove(scene.c_str());
    rmdir(folder);
}

} // namespace

BENCHMARK(BM_KitCornellBox)->Arg(2)->Arg(6)->Arg(9)->UseRealTime()->Unit(benchmark::kMillisecond);
// Wall-clock time is essential here: the rendering happens in a child process, whose work this
// process's own CPU time would not show.
BENCHMARK(BM_PovrayCornellBox)->Arg(160)->UseRealTime()->Unit(benchmark::kMillisecond);
