// The sample plant for the host benchmarks: the shared plant generator
// (plant.py, in the folder TK_SHARED_BENCH names, else the one beside the
// project) writes its Wavefront OBJ of a given triangle count, which is
// read into one mesh primitive per item ("o" line); with the plant's
// bounds and a view over it from above one corner.
#pragma once

#include "ligeom.h"
#include "lipoly.h"
#include "liview.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

struct PlantMeshes
{
    std::vector<LtPrimitive> prims;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    size_t triangles = 0;

    PlantMeshes() = default;
    PlantMeshes(const PlantMeshes &) = delete;
    PlantMeshes &operator=(const PlantMeshes &) = delete;
    ~PlantMeshes()
    {
        for (LtPrimitive p : prims)
            LiPrimitiveDestroy(p);
    }
};

// The generator's path, or empty when it is not there.
inline std::string PlantGenerator()
{
    const char *folder = std::getenv("TK_SHARED_BENCH");
#ifdef ZURTKIT_SHARED_BENCH
    const std::string path = std::string(folder ? folder : ZURTKIT_SHARED_BENCH) + "/plant.py";
#else
    const std::string path = folder ? std::string(folder) + "/plant.py" : std::string();
#endif
    return !path.empty() && access(path.c_str(), R_OK) == 0 ? path : std::string();
}

namespace plant_detail
{

inline void AddItem(PlantMeshes *plant, const std::vector<double> &vertices, size_t first,
                    const std::vector<LtNat32> &corners)
{
    if (corners.empty())
        return;
    const std::vector<LtNat32> counts(corners.size() / 3, 3);
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {vertices.data() + 3 * first};
    if (LtPrimitive p = LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(), corners.data(),
                                              1, ids, data)) {
        plant->prims.push_back(p);
        plant->triangles += counts.size();
    }
}

} // namespace plant_detail

// Reads the OBJ's vertices and triangles; false when the file cannot be
// read or a face names a vertex outside its item.
inline bool ReadPlantObj(const std::string &path, PlantMeshes *plant)
{
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    std::vector<double> vertices;
    std::vector<LtNat32> corners;
    size_t first = 0;
    bool good = true;
    char line[256];
    while (good && std::fgets(line, sizeof line, f)) {
        if (line[0] == 'o' && line[1] == ' ') {
            plant_detail::AddItem(plant, vertices, first, corners);
            corners.clear();
            first = vertices.size() / 3;
        } else if (line[0] == 'v' && line[1] == ' ') {
            double v[3];
            good = std::sscanf(line + 2, "%lf %lf %lf", &v[0], &v[1], &v[2]) == 3;
            for (int i = 0; good && i < 3; ++i) {
                vertices.push_back(v[i]);
                plant->lo[i] = std::min(plant->lo[i], v[i]);
                plant->hi[i] = std::max(plant->hi[i], v[i]);
            }
        } else if (line[0] == 'f' && line[1] == ' ') {
            unsigned long a = 0, b = 0, c = 0;
            good = std::sscanf(line + 2, "%lu %lu %lu", &a, &b, &c) == 3;
            for (unsigned long k : {a, b, c}) {
                good = good && k > first && k <= vertices.size() / 3;
                corners.push_back(LtNat32(k - 1 - first));
            }
        }
    }
    std::fclose(f);
    if (good)
        plant_detail::AddItem(plant, vertices, first, corners);
    return good && !plant->prims.empty();
}

// The OBJ of about triangles triangles, written by the generator once per
// process into a scratch folder that goes when the process ends; empty,
// with why saying what failed, when it could not be written.
inline std::string PlantObj(size_t triangles, std::string *why)
{
    struct Written
    {
        std::string folder, obj;
        ~Written()
        {
            if (!obj.empty())
                std::remove(obj.c_str());
            if (!folder.empty())
                rmdir(folder.c_str());
        }
    };
    static std::map<size_t, Written> written;
    Written &w = written[triangles];
    if (!w.obj.empty())
        return w.obj;
    const std::string generator = PlantGenerator();
    if (generator.empty()) {
        *why = "the plant generator plant.py is not there (TK_SHARED_BENCH names its folder)";
        return std::string();
    }
    char folder[] = "/tmp/plantXXXXXX";
    if (!mkdtemp(folder)) {
        *why = "no temporary folder";
        return std::string();
    }
    w.folder = folder;
    const std::string obj = w.folder + "/plant.obj";
    const std::string command =
        "python3 '" + generator + "' " + std::to_string(triangles) + " '" + obj + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::remove(obj.c_str());
        *why = "the plant generator failed";
        return std::string();
    }
    w.obj = obj;
    return obj;
}

// The plant of about triangles triangles read into plant.
inline bool MakePlant(size_t triangles, PlantMeshes *plant, std::string *why)
{
    const std::string obj = PlantObj(triangles, why);
    if (obj.empty())
        return false;
    if (!ReadPlantObj(obj, plant)) {
        *why = "the plant could not be read";
        return false;
    }
    return true;
}

// A view of the whole plant from above and in front of its low y side, z
// up, its longest extent across the picture (the generator lays its bays
// in rows of forty, so a small plant is one long row).
inline LtStatus SetPlantView(const PlantMeshes &plant, LtNat32 width, LtNat32 height)
{
    double at[3], size = 0;
    for (int i = 0; i < 3; ++i) {
        at[i] = (plant.lo[i] + plant.hi[i]) / 2;
        size = std::max(size, plant.hi[i] - plant.lo[i]);
    }
    const double eye[3] = {at[0] - 0.15 * size, at[1] - 0.55 * size, at[2] + 0.3 * size}, up[3] = {0, 0, 1};
    const LtStatus status = LiViewSetPinhole(nullptr, eye, at, up, 2, 60);
    return status | LiViewSetResolution(nullptr, width, height, 1.0);
}
