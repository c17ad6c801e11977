/*
 * Renders one scene in two ways so that the pictures can be compared: as text given to the povray
 * program, and by a small ray caster that asks the caller for the colour of each hit. Both take
 * their camera from FrameOf, which is what makes their pixels line up. Pictures hold three floats
 * per pixel, row by row from the top. PovRender leaves its temporary folder behind, even when the
 * render fails, and the caller hands it to PovRemoveFolder when done. The remaining functions
 * build meshes and measure differences, either in memory or through ImageMagick's compare.
 */
#include "PovHarness.h"
#include "ImagePng.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

PovVector Sub(const PovVector &a, const PovVector &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
PovVector Add(const PovVector &a, const PovVector &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
PovVector Scale(const PovVector &a, double k)
{
    return {a[0] * k, a[1] * k, a[2] * k};
}
double Dot(const PovVector &a, const PovVector &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
PovVector Cross(const PovVector &a, const PovVector &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
PovVector Unit(const PovVector &a)
{
    // A zero vector comes back unchanged instead of being divided by zero.
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1 / l) : a;
}

// The camera's basis: the direction to the image centre and the vectors
// that span the image, one width and one height long.
struct Frame
{
    PovVector direction, right, up;
};
// The camera's angle is the full horizontal one in degrees, so dividing by 360 halves it and turns
// it to radians: 90 degrees give a width of 2 tan 45 = 2, and a 200 by 100 image a height of 1.
// Looking along -z with y up, right comes out as +x. The up vector must not be parallel to the
// view, or right and up collapse to zero.
Frame FrameOf(const PovCamera &c)
{
    const PovVector f = Unit(Sub(c.lookAt, c.location));
    const PovVector r = Unit(Cross(f, c.up));
    const PovVector u = Cross(r, f);
    const double width = 2 * std::tan(c.angle * M_PI / 360);
    return {f, Scale(r, width), Scale(u, width * c.height / c.width)};
}

// Seventeen significant digits bring a double back exactly when it is read, so the text describes
// the same geometry PovTrace uses.
std::string Vec(const PovVector &v)
{
    std::ostringstream out;
    out.precision(17);
    out << '<' << v[0] << ", " << v[1] << ", " << v[2] << '>';
    return out.str();
}

// Runs the command through the shell and returns its output with the error stream mixed in. The
// status is the exit code, or -1 if the pipe could not be opened or the process did not exit
// normally.
std::string Run(const std::string &command, int *status)
{
    std::string output;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n = 0;
    // Reads to the end before pclose, so that a long log cannot fill the pipe and stall the
    // command.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// Möller and Trumbore's ray and triangle test: the distance along the ray
// and the barycentric weights of the second and third vertices.
bool Intersect(const PovVector &o, const PovVector &d, const PovVector &a, const PovVector &b,
               const PovVector &c, double *t, double *u, double *v)
{
    // A determinant this small means the ray runs along the triangle's plane or the triangle has
    // no area. The sign is ignored, so both sides of a face are hit and winding does not matter.
    constexpr double kParallel = 1e-14;
    const PovVector e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(d, e2);
    const double det = Dot(e1, p);
    if (std::fabs(det) < kParallel)
        return false;
    const double inv = 1 / det;
    const PovVector s = Sub(o, a);
    *u = Dot(s, p) * inv;
    if (*u < 0 || *u > 1)
        return false;
    const PovVector q = Cross(s, e1);
    *v = Dot(d, q) * inv;
    if (*v < 0 || *u + *v > 1)
        return false;
    *t = Dot(e2, q) * inv;
    // Rejects hits behind the origin or practically on it. The outputs mean something only when
    // the result is true, since u and v are written before their checks.
    return *t > 1e-9;
}

} // namespace

// Makes stacks + 1 rings of slices vertices from the +y pole to the -y pole, each pole being a
// whole ring of coinciding points. With 4 slices and 2 stacks that is 12 vertices and 8 faces.
PovMesh PovSphere(const PovVector &centre, double radius, int slices, int stacks)
{
    PovMesh m;
    for (int j = 0; j <= stacks; ++j) {
        const double phi = M_PI * j / stacks;
        for (int i = 0; i < slices; ++i) {
            const double theta = 2 * M_PI * i / slices;
            const PovVector n{std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta)};
            m.normals.push_back(n);
            m.vertices.push_back(Add(centre, Scale(n, radius)));
        }
    }
    // The modulo joins the last slice to the first, so the seam needs no second column of
    // vertices.
    auto at = [slices](int i, int j) { return j * slices + i % slices; };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            // In the first and last stack one triangle of each quad would have two corners on the
            // pole and no area, so it is left out.
            if (j > 0)
                m.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            if (j < stacks - 1)
                m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return m;
}

// A ring around the y axis: R reaches from the centre to the middle of the tube, r is the tube's
// own radius. The normal depends on the two angles alone.
PovMesh PovTorus(double R, double r, int slices, int stacks)
{
    PovMesh m;
    for (int i = 0; i < slices; ++i) {
        const double u = 2 * M_PI * i / slices;
        for (int j = 0; j < stacks; ++j) {
            const double v = 2 * M_PI * j / stacks;
            const PovVector n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
            m.normals.push_back(n);
            m.vertices.push_back(
                {(R + r * std::cos(v)) * std::cos(u), r * std::sin(v), (R + r * std::cos(v)) * std::sin(u)});
        }
    }
    // Both directions close on themselves, so slices * stacks vertices are enough for twice as
    // many faces.
    auto at = [&](int i, int j) { return (i % slices) * stacks + j % stacks; };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < stacks; ++j) {
            m.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            m.faces.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return m;
}

// A square of side 2 * half centred on the y axis, cut along the diagonal from corner 0 to corner
// 2.
PovMesh PovFloor(double y, double half)
{
    PovMesh m;
    m.vertices = {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}};
    m.normals.assign(4, {0, 1, 0});
    m.faces = {{0, 2, 1}, {0, 3, 2}};
    return m;
}

std::string PovSceneText(const PovScene &s)
{
    std::ostringstream out;
    out.precision(17);
    const Frame f = FrameOf(s.camera);
    // The view is given by the lengths of direction, right and up, with no angle keyword, so it is
    // exactly the one FrameOf computed. The black background matches the zeros PovTrace leaves
    // where a ray misses.
    out << "global_settings { assumed_gamma 1 ambient_light rgb " << Vec(s.ambient) << " }\n"
        << "background { rgb 0 }\n"
        << "camera { perspective location " << Vec(s.camera.location) << " direction " << Vec(f.direction)
        << " right " << Vec(f.right) << " up " << Vec(f.up) << " }\n";
    for (const PovLight &l : s.lights) {
        out << "light_source { " << Vec(l.location) << " color rgb " << Vec(l.colour);
        if (l.kind == PovLight::Parallel)
            out << " parallel point_at " << Vec(l.pointAt);
        // A fade distance of zero or less writes no fading, which leaves the light's strength
        // independent of distance.
        if (l.fadeDistance > 0)
            out << " fade_distance " << l.fadeDistance << " fade_power " << l.fadePower;
        // No shadows are cast in these scenes, but not through shadowless
        // lights: POV-Ray gives a shadowless light no specular or phong
        // highlight (at the centre of a sphere lit from the eye, specular
        // 0.5 and roughness 0.1 give 0 with it, 127 of 255 without). The
        // meshes carry no_shadow instead.
        out << " }\n";
    }
    // No separate normal indices are written, so the face indices select normals too. A mesh
    // therefore needs one normal per vertex in the same order, as PovTrace also assumes.
    for (const PovMesh &m : s.meshes) {
        out << "mesh2 {\n  vertex_vectors { " << m.vertices.size();
        for (const PovVector &v : m.vertices)
            out << ",\n    " << Vec(v);
        out << " }\n  normal_vectors { " << m.normals.size();
        for (const PovVector &n : m.normals)
            out << ",\n    " << Vec(n);
        out << " }\n  face_indices { " << m.faces.size();
        for (const auto &t : m.faces)
            out << ",\n    <" << t[0] << ", " << t[1] << ", " << t[2] << '>';
        out << " }\n  pigment { " << (m.pigment.empty() ? "rgb " + Vec(m.colour) : m.pigment)
            << " }\n  finish { " << m.finish << " }\n  no_shadow\n}\n";
    }
    // Appended as it stands. PovTrace does not read it, so objects described here appear in
    // POV-Ray's picture alone.
    out << s.extra;
    return out.str();
}

PovPicture PovRender(const PovScene &scene, std::string *folder, std::string *log)
{
    PovPicture picture;
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char made[] = "/tmp/light105-pov.XXXXXX";
    if (!mkdtemp(made)) {
        *log = "no folder";
        return picture;
    }
    *folder = made;
    {
        // The inner block closes the stream, so the whole scene is on disk before povray opens it.
        std::ofstream pov(*folder + "/scene.pov");
        pov << PovSceneText(scene);
    }
    // Linear output (File_Gamma 1 with assumed_gamma 1), one sample per
    // pixel unless the scene asks for anti-aliasing, no display, no
    // preview; the folder is the working folder, as POV-Ray's file access
    // allows.
    int status = 0;
    *log = Run(
        "cd '" + *folder + "' && HOME='" + *folder + "' povray +Iscene.pov +Oscene.png +FN8 +W" +
            std::to_string(scene.camera.width) + " +H" + std::to_string(scene.camera.height) +
            (scene.antialias ? " +AM1 +A0.0 +R" + std::to_string(scene.antialiasDepth) : std::string(" -A")) +
            " -D -P -V +Q9 File_Gamma=1.0 Output_Alpha=off",
        &status);
    if (status != 0)
        return picture;
    LtImage image = ImagePngRead((*folder + "/scene.png").c_str());
    if (!image) {
        *log += "\nthe PNG could not be read";
        return picture;
    }
    picture.width = static_cast<int>(image->width);
    picture.height = static_cast<int>(image->height);
    // Pixels are stepped by their real size and rows by the stride, so a further channel or row
    // padding is skipped. Dividing by 255 brings the bytes to 0..1.
    const LtNat32 bytes = RlImagePixelBytes(image->depth);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.rgb.push_back(image->data[y * image->stride + x * bytes + c] / 255.0f);
    LiImageDestroy(image);
    return picture;
}

void PovRemoveFolder(const std::string &folder)
{
    // Files that do not exist are passed over. rmdir removes an empty folder only, so a file under
    // another name would keep it in place.
    for (const char *name : {"scene.pov", "scene.png", "ours.ppm"})
        std::remove((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

PovVector PovCameraRay(const PovCamera &c, int x, int y)
{
    const Frame f = FrameOf(c);
    // Rays go through pixel centres: in a width of 4, column 0 lies at 0.5 / 4 - 0.5 = -0.375 of
    // the image's width. Rows count downwards while up points upwards, hence the reversed sign.
    // PovTrace repeats this formula, and the two must stay the same.
    const double sx = (x + 0.5) / c.width - 0.5, sy = 0.5 - (y + 0.5) / c.height;
    return Unit(Add(f.direction, Add(Scale(f.right, sx), Scale(f.up, sy))));
}

// Casts one ray per pixel and gives the nearest hit to shade. Lights, ambient and finishes are
// left to that function, and its colours are stored unclamped.
PovPicture PovTrace(const PovScene &scene, const std::function<PovVector(const PovHit &)> &shade)
{
    const PovCamera &c = scene.camera;
    const Frame f = FrameOf(c);
    PovPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 0.0f);
    // A bounding sphere per mesh, so that most rays skip most triangles.
    std::vector<std::pair<PovVector, double>> bounds;
    for (const PovMesh &m : scene.meshes) {
        PovVector centre{0, 0, 0};
        for (const PovVector &v : m.vertices)
            centre = Add(centre, v);
        centre = Scale(centre, 1.0 / m.vertices.size());
        double r = 0;
        for (const PovVector &v : m.vertices)
            r = std::fmax(r, std::sqrt(Dot(Sub(v, centre), Sub(v, centre))));
        // The average of the vertices need not be the best centre, but the farthest vertex's
        // distance still encloses all the triangles. The slight enlargement keeps rounding from
        // cutting off a ray at the rim.
        bounds.push_back({centre, r * (1 + 1e-9)});
    }
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const double sx = (x + 0.5) / c.width - 0.5, sy = 0.5 - (y + 0.5) / c.height;
            const PovVector d = Unit(Add(f.direction, Add(Scale(f.right, sx), Scale(f.up, sy))));
            double best = INFINITY;
            PovHit hit{};
            for (size_t k = 0; k < scene.meshes.size(); ++k) {
                const PovMesh &m = scene.meshes[k];
                const PovVector oc = Sub(c.location, bounds[k].first);
                // The direction has unit length, so the quadratic's leading factor is 1 and drops
                // out. A sphere behind the camera can pass this test; Intersect then rejects its
                // triangles.
                const double b = Dot(oc, d),
                             disc = b * b - (Dot(oc, oc) - bounds[k].second * bounds[k].second);
                if (disc < 0)
                    continue;
                for (const auto &t : m.faces) {
                    double dist = 0, u = 0, v = 0;
                    if (!Intersect(c.location, d, m.vertices[t[0]], m.vertices[t[1]], m.vertices[t[2]], &dist,
                                   &u, &v) ||
                        dist >= best)
                        continue;
                    // The nearest distance carries over from mesh to mesh, and of two hits at the
                    // same distance the first one found stays.
                    best = dist;
                    hit.point = Add(c.location, Scale(d, dist));
                    // The first vertex gets the weight the other two leave, 1 - u - v. Blending
                    // unit normals shortens them, so the result is made unit length again.
                    hit.normal = Unit(Add(Scale(m.normals[t[0]], 1 - u - v),
                                          Add(Scale(m.normals[t[1]], u), Scale(m.normals[t[2]], v))));
                    hit.incident = d;
                    hit.mesh = &m;
                }
            }
            if (!hit.mesh)
                continue;
            const PovVector colour = shade(hit);
            for (int i = 0; i < 3; ++i)
                picture.rgb[(static_cast<size_t>(y) * c.width + x) * 3 + i] = static_cast<float>(colour[i]);
        }
    return picture;
}

// Here i is the index of the pixel's first component, three times its number. Our value is clamped
// and rounded to 8 bits like the PNG's, so 0.5 becomes 128 / 255 and rounding does not count as a
// difference. The sums are added to, so the caller sets them to zero first.
double PovPixelDifference(const PovPicture &ours, const PovPicture &theirs, size_t i, double sumOurs[3],
                          double sumTheirs[3])
{
    double worst = 0;
    for (size_t c = 0; c < 3; ++c) {
        const double a =
            double(std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i + c]))) * 255)) / 255.0;
        sumOurs[c] += a;
        sumTheirs[c] += theirs.rgb[i + c];
        worst = std::fmax(worst, std::fabs(a - double(theirs.rgb[i + c])));
    }
    return worst;
}

bool PovPixelLit(const PovPicture &picture, size_t i)
{
    return picture.rgb[i] > 0 || picture.rgb[i + 1] > 0 || picture.rgb[i + 2] > 0;
}

bool PovWritePpm(const PovPicture &p, const std::string &path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << p.width << ' ' << p.height << "\n255\n";
    // Clamping comes before the narrowing to a byte, where 2.0 would otherwise turn from 510 into
    // 254.
    for (float v : p.rgb)
        out.put(static_cast<char>(
            static_cast<unsigned char>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255))));
    return static_cast<bool>(out);
}

long PovCompareAbsoluteError(const std::string &a, const std::string &b)
{
    int status = 0;
    const std::string text = Run("compare -metric AE '" + a + "' '" + b + "' null:", &status);
    // The metric arrives on the error stream, which Run captures. compare also exits with a
    // nonzero status when the images merely differ, so the text decides: anything not starting
    // with a digit counts as failure.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return -1;
    return std::atol(text.c_str());
}

double PovCompareRmse(const std::string &a, const std::string &b)
{
    int status = 0;
    const std::string text = Run("compare -metric RMSE '" + a + "' '" + b + "' null:", &status);
    // compare prints the error on its own scale and then normalised in brackets, so "655.35
    // (0.01)" gives 0.01. Without brackets the answer is -1.
    const size_t open = text.find('('), close = text.find(')');
    if (open == std::string::npos || close == std::string::npos)
        return -1;
    return std::atof(text.substr(open + 1, close - open - 1).c_str());
}
