// Embree 3's scene of a triangle soup, built on the calling thread, and
// its nearest hit along a ray: the outside reference of the octree's test
// and benchmark.
#pragma once

#include "RayScene.h"

#include <embree3/rtcore.h>

#include <limits>
#include <vector>

namespace raytest
{

// Builds a single-geometry Embree scene from the triangles in the constructor, then answers
// nearest-hit queries against it. Positions and rays are narrowed to float, so results can differ
// from double-precision tracing near edges. If no device can be made, both handles stay null, so
// check scene before the first query.
struct EmbreeScene
{
    explicit EmbreeScene(const std::vector<Triangle> &triangles)
    {
        device = rtcNewDevice("threads=1");
        if (!device)
            return;
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto *vertices = static_cast<float *>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * triangles.size()));
        auto *indices = static_cast<unsigned *>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangles.size()));
        // Triangles share no vertices: triangle 2 owns vertices 6, 7 and 8, with floats from 18
        // on. Keeping the input order makes Embree's primitive number equal the index in
        // triangles.
        for (size_t i = 0; i < triangles.size(); ++i)
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k)
                    vertices[9 * i + 3 * j + k] = static_cast<float>(triangles[i].v[j][k]);
                indices[3 * i + j] = static_cast<unsigned>(3 * i + j);
            }
        // The buffers must be filled before this commit, and the geometry attached before the
        // scene's.
        rtcCommitGeometry(geometry);
        scene = rtcNewScene(device);
        rtcAttachGeometry(scene, geometry);
        // The scene holds its own reference, so the local one can go.
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    ~EmbreeScene()
    {
        if (scene)
            rtcReleaseScene(scene);
        if (device)
            rtcReleaseDevice(device);
    }
    // The index of the nearest triangle, or -1.
    long Nearest(const double o[3], const double d[3], double farDistance) const
    {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit ray{};
        ray.ray.org_x = static_cast<float>(o[0]);
        ray.ray.org_y = static_cast<float>(o[1]);
        ray.ray.org_z = static_cast<float>(o[2]);
        ray.ray.dir_x = static_cast<float>(d[0]);
        ray.ray.dir_y = static_cast<float>(d[1]);
        ray.ray.dir_z = static_cast<float>(d[2]);
        ray.ray.tnear = 0.0f;
        // Anything above 1e30 counts as unbounded, which also avoids converting doubles too large
        // for a float.
        ray.ray.tfar = farDistance > 1e30 ? std::numeric_limits<float>::infinity() : float(farDistance);
        ray.ray.mask = 0xFFFFFFFF;
        // Embree leaves this field alone on a miss. Zero would name the first geometry, so a miss
        // would read as a hit on triangle 0.
        ray.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &context, &ray);
        return ray.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : long(ray.hit.primID);
    }
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
};

} // namespace raytest
