// The lit road scene both kinds of renderer are compared in: the road's
// box, sphere and floor in the kit's matte reflectance of three colours
// under a point light, a distant light and the ambient light, and POV-Ray
// 3.7's pictures of the same meshes, camera, lights and colours (linear
// colours). A picture of flat colours gives each object's region (and
// each face of the box), eroded so that edges, where renderers' sampling
// differs, stay out; inside a region the mean colours are compared.
#pragma once

#include "RoadPovMask.h"
#include "RoadScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Box, sphere, floor.
inline const std::array<double, 3> kRoadLitColours[3] = {
    {0.85, 0.3, 0.15}, {0.2, 0.7, 0.35}, {0.75, 0.75, 0.6}};
inline const char *const kRoadLitObjects[3] = {"box", "sphere", "floor"};
// The lights: a point light of intensity 0.6 and a distant light of 0.5,
// both white and without fall-off, and the ambient light's default 0.1,
// which the matte surface takes with its ambient factor of 0.1.
inline constexpr double kRoadPointAt[3] = {-3, 4, 3}, kRoadPointIntensity = 0.6;
inline constexpr double kRoadDistantFrom[3] = {3, 5, 2}, kRoadDistantTo[3] = {0, 0, 0},
                        kRoadDistantIntensity = 0.5;
inline constexpr double kRoadAmbient = 0.1;
// The distant light of the shadow picture comes low from the left, so
// that the shadows of the box and the sphere fall on the floor in view.
inline constexpr double kRoadShadowFrom[3] = {-5, 3, 2};

// What POV-Ray's picture shows: flat colours of the objects and of the
// box's faces, the lit scene whose meshes cast no shadows, or the scene
// under the distant light and the ambient light alone, casting shadows.
enum class RoadPicture
{
    Regions,
    Lit,
    Shadowed
};

// The scene's meshes: box, sphere, floor.
struct RoadLitMeshes
{
    RoadMesh box = RoadBox(), sphere = RoadSphere(), floor = RoadFloor();
};

inline std::string RoadPovVector(const double *v)
{
    std::ostringstream out;
    out.precision(17);
    out << "<" << v[0] << ", " << v[1] << ", " << v[2] << ">";
    return out.str();
}

// The distant light of the shadow picture when it is not the low light
// from the left: where it comes from (towards the origin) and its colour.
struct RoadDistantLight
{
    double from[3];
    double colour[3];
};

// POV-Ray's picture of the scene through the camera, three doubles a
// pixel, top row first; empty when povray cannot run (why says what it
// printed).
inline std::vector<double> RoadPovLitPicture(RoadPicture kind, const RoadCamera &camera,
                                             const std::vector<std::string> &antialiasing, std::string *why,
                                             const RoadLitMeshes &meshes = RoadLitMeshes{},
                                             const RoadDistantLight *shadowLight = nullptr)
{
    const bool regions = kind == RoadPicture::Regions;
    std::ostringstream out;
    out.precision(17);
    out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light rgb "
        << (regions ? 1.0 : kRoadAmbient) << " }\nbackground { rgb 0 }\n"
        << RoadCameraToPov(camera);
    if (regions) {
        // Each face of the box apart (red 1/8 to 6/8), the sphere green and
        // the floor blue.
        const RoadMesh &box = meshes.box;
        size_t at = 0;
        for (size_t f = 0; f < box.counts.size(); ++f) {
            RoadMesh face = box;
            face.counts = {box.counts[f]};
            face.indices.assign(box.indices.begin() + long(at),
                                box.indices.begin() + long(at + box.counts[f]));
            at += box.counts[f];
            out << RoadMeshToPov(face, "texture { pigment { rgb <" + std::to_string(double(f + 1) / 8) +
                                           ", 0, 0> } finish { ambient 1 diffuse 0 } }");
        }
        out << RoadMeshToPov(meshes.sphere,
                             "texture { pigment { rgb <0, 1, 0> } finish { ambient 1 diffuse 0 } }")
            << RoadMeshToPov(meshes.floor,
                             "texture { pigment { rgb <0, 0, 1> } finish { ambient 1 diffuse 0 } }");
    } else {
        if (kind == RoadPicture::Lit)
            out << "light_source { " << RoadPovVector(kRoadPointAt) << " color rgb " << kRoadPointIntensity
                << " }\n";
        const bool own = kind == RoadPicture::Shadowed && shadowLight;
        const double grey[3] = {kRoadDistantIntensity, kRoadDistantIntensity, kRoadDistantIntensity};
        out << "light_source { "
            << RoadPovVector(own                             ? shadowLight->from
                             : kind == RoadPicture::Shadowed ? kRoadShadowFrom
                                                             : kRoadDistantFrom)
            << " color rgb " << RoadPovVector(own ? shadowLight->colour : grey) << " parallel point_at "
            << RoadPovVector(kRoadDistantTo) << " }\n";
        const RoadMesh *list[] = {&meshes.box, &meshes.sphere, &meshes.floor};
        for (int i = 0; i < 3; ++i) {
            std::ostringstream texture;
            texture.precision(17);
            texture << "texture { pigment { rgb " << RoadPovVector(kRoadLitColours[i].data())
                    << " } finish { ambient 0.1 diffuse 1 } }"
                    << (kind == RoadPicture::Lit ? " no_shadow" : "");
            out << RoadMeshToPov(*list[i], texture.str());
        }
    }
    std::vector<std::string> options = {"File_Gamma=1.0"};
    options.insert(options.end(), antialiasing.begin(), antialiasing.end());
    const std::vector<unsigned char> rgb =
        RoadPovRender(out.str(), int(camera.width), int(camera.height), options, why);
    std::vector<double> picture(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        picture[i] = rgb[i] / 255.0;
    return picture;
}

// Each pixel's face in the flat picture (0 to 5 the box's, 6 the sphere,
// 7 the floor), or its object (0 box, 1 sphere, 2 floor), or -1 for the
// background; then only pixels whose neighbours within the erosion all
// show the same keep it.
inline std::vector<int> RoadRegions(const std::vector<double> &flat, int width, int height, bool faces,
                                    int erosion)
{
    std::vector<int> id(size_t(width) * size_t(height), -1);
    for (size_t p = 0; p < id.size() && 3 * p + 2 < flat.size(); ++p) {
        const double *c = &flat[3 * p];
        const int face = c[2] > 0.5 ? 7 : c[1] > 0.5 ? 6 : c[0] > 0.06 ? int(std::lround(c[0] * 8)) - 1 : -1;
        id[p] = faces || face < 0 ? face : face < 6 ? 0 : face - 5;
    }
    std::vector<int> eroded(id.size(), -1);
    for (int y = erosion; y < height - erosion; ++y)
        for (int x = erosion; x < width - erosion; ++x) {
            const int own = id[size_t(y) * size_t(width) + size_t(x)];
            bool same = own >= 0;
            for (int dy = -erosion; same && dy <= erosion; ++dy)
                for (int dx = -erosion; same && dx <= erosion; ++dx)
                    same = id[size_t(y + dy) * size_t(width) + size_t(x + dx)] == own;
            if (same)
                eroded[size_t(y) * size_t(width) + size_t(x)] = own;
        }
    return eroded;
}

// The mean colour of a picture (three doubles a pixel) over the pixels
// whose region is `id`, and how many there are.
struct RoadRegionMean
{
    double colour[3] = {};
    size_t count = 0;
};
inline RoadRegionMean RoadMeanInRegion(const std::vector<double> &picture, const std::vector<int> &region,
                                       int id)
{
    RoadRegionMean mean;
    for (size_t p = 0; p < region.size() && 3 * p + 2 < picture.size(); ++p) {
        if (region[p] != id)
            continue;
        ++mean.count;
        for (size_t k = 0; k < 3; ++k)
            mean.colour[k] += picture[3 * p + k];
    }
    for (double &c : mean.colour)
        c = mean.count ? c / double(mean.count) : 0;
    return mean;
}

// The floor's shadow masks in two pictures of the low distant light and
// the ambient light: a floor pixel (of the regions) is in shadow where its
// red is below half of the floor's red in the light.
struct RoadFloorShadows
{
    size_t floor = 0, shadowed[2] = {}, differ = 0;
};
// The floor's red in the light of the shadow picture, or of a distant
// light from `from` of red `red`.
inline double RoadLitFloorRed(const double *from = kRoadShadowFrom, double red = kRoadDistantIntensity)
{
    double travel[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        travel[i] = kRoadDistantTo[i] - from[i];
        length += travel[i] * travel[i];
    }
    return kRoadLitColours[2][0] * (kRoadAmbient * kRoadAmbient + red * -travel[1] / std::sqrt(length));
}

inline RoadFloorShadows RoadCompareFloorShadows(const std::vector<double> &ours,
                                                const std::vector<double> &theirs,
                                                const std::vector<int> &region,
                                                double lit = RoadLitFloorRed())
{
    RoadFloorShadows f;
    for (size_t p = 0; p < region.size() && 3 * p < ours.size() && 3 * p < theirs.size(); ++p) {
        if (region[p] != 2)
            continue;
        ++f.floor;
        const bool a = ours[3 * p] < 0.5 * lit, b = theirs[3 * p] < 0.5 * lit;
        f.shadowed[0] += a;
        f.shadowed[1] += b;
        f.differ += a != b;
    }
    return f;
}

// Writes the picture (three doubles a pixel, top row first) as PPM when
// TK_KEEP_ROAD_PICTURES names a path prefix.
inline void RoadKeepPicture(const std::vector<double> &picture, int width, int height,
                            const std::string &name)
{
    const char *keep = std::getenv("TK_KEEP_ROAD_PICTURES");
    if (!keep)
        return;
    std::ofstream out(std::string(keep) + "-" + name + ".ppm", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (double v : picture)
        out.put(static_cast<char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
}
