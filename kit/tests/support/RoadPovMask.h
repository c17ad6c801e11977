// POV-Ray's pictures of the road scene for the renderers' tests: any scene
// text rendered, and the pixels one mesh of the road scene covers alone
// (white, ambient 1, on black, no anti-aliasing), top row first, as the
// silhouette tests compare them; empty when povray cannot run (why says
// what it printed).
#pragma once

#include "RoadScene.h"
#include "TkTestRunProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// POV-Ray's picture of a scene (the text of a .pov file) at the size given,
// with options added to the usual ones (no display, quiet, no gamma), as
// bytes, three a pixel, top row first; empty when povray cannot run (why
// says what it printed).
inline std::vector<unsigned char> RoadPovRender(const std::string &sceneText, int width, int height,
                                                const std::vector<std::string> &options, std::string *why)
{
    char folder[] = "/tmp/roadpovrender.XXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string scene = std::string(folder) + "/scene.pov", image = std::string(folder) + "/scene.ppm";
    {
        std::ofstream out(scene);
        out << sceneText;
    }
    std::vector<std::string> command = {"povray",
                                        "+I" + scene,
                                        "+O" + image,
                                        "+FP",
                                        "+W" + std::to_string(width),
                                        "+H" + std::to_string(height),
                                        "-D",
                                        "-V",
                                        "-GA"};
    command.insert(command.end(), options.begin(), options.end());
    const int status = TkTestRunProgram(command, why);
    std::ifstream in(image, std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(scene.c_str());
    unlink(image.c_str());
    rmdir(folder);
    const size_t start = RoadPpmPixelStart(ppm), bytes = size_t(width) * size_t(height) * 3;
    if (status != 0 || ppm.size() < start + bytes)
        return {};
    return std::vector<unsigned char>(ppm.begin() + std::ptrdiff_t(start),
                                      ppm.begin() + std::ptrdiff_t(start + bytes));
}

inline std::vector<bool> RoadPovMask(const RoadMesh &mesh, int width, int height, std::string *why)
{
    std::ostringstream scene;
    scene << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { rgb 0 }\n"
          << RoadCameraToPov(RoadCamera{})
          << RoadMeshToPov(mesh, "texture { pigment { rgb 1 } finish { ambient 1 diffuse 0 } }");
    const std::vector<unsigned char> rgb = RoadPovRender(scene.str(), width, height, {"-A"}, why);
    std::vector<bool> mask(rgb.size() / 3);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = rgb[3 * i] > 127;
    return mask;
}
