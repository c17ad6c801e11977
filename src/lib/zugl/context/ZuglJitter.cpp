// ZuglJitter: the jitter tables and the shift of a projection.
#include "context/ZuglJitter.h"

#include <GL/gl.h>

namespace
{

// Sub-pixel offsets, in pixels, for 2, 3, 4, 8, 15, 24 and 66 samples: the
// jitter tables of the OpenGL Programming Guide, each spread about the
// pixel's centre within half a pixel.
struct Jitter
{
    float x, y;
};
// The two offsets are exact opposites, so averaging both passes does not displace the picture.
constexpr Jitter kJitter2[] = {{0.246490f, 0.249999f}, {-0.246490f, -0.249999f}};
constexpr Jitter kJitter3[] = {{-0.373411f, -0.250550f}, {0.256263f, 0.368119f}, {0.117148f, -0.117570f}};
constexpr Jitter kJitter4[] = {
    {-0.208147f, 0.353730f}, {0.203849f, -0.353780f}, {-0.292626f, -0.149945f}, {0.296924f, 0.149994f}};
// Serves 5 to 8 passes; with fewer than 8, the entries at the end go unused.
constexpr Jitter kJitter8[] = {{-0.334818f, 0.435331f},  {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
                               {-0.414498f, -0.192829f}, {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f},
                               {0.102254f, 0.299133f},   {0.164216f, -0.054399f}};
constexpr Jitter kJitter15[] = {{0.285561f, 0.188437f},   {0.360176f, -0.065688f},  {-0.111751f, 0.275019f},
                                {-0.055918f, -0.215197f}, {-0.080231f, -0.470965f}, {0.138721f, 0.409168f},
                                {0.384120f, 0.458500f},   {-0.454968f, 0.134088f},  {0.179271f, -0.331196f},
                                {-0.307049f, -0.364927f}, {0.105354f, -0.010099f},  {-0.154180f, 0.021794f},
                                {-0.370135f, -0.116425f}, {0.451636f, -0.300013f},  {-0.370610f, 0.387504f}};
constexpr Jitter kJitter24[] = {
    {0.030245f, 0.136384f},   {0.018865f, -0.348867f},  {-0.350114f, -0.472309f}, {0.222181f, 0.149524f},
    {-0.393670f, -0.266873f}, {0.404568f, 0.230436f},   {0.098381f, 0.465337f},   {0.462671f, 0.442116f},
    {0.400373f, -0.212720f},  {-0.409988f, 0.263345f},  {-0.115878f, -0.001981f}, {0.348425f, -0.009237f},
    {-0.464016f, 0.066467f},  {-0.138674f, -0.468006f}, {0.144932f, -0.022780f},  {-0.250195f, 0.150161f},
    {-0.181400f, -0.264219f}, {0.196097f, -0.234139f},  {-0.311082f, -0.078815f}, {0.268379f, 0.366778f},
    {-0.040601f, 0.327109f},  {-0.234392f, 0.354659f},  {-0.003102f, -0.154402f}, {0.297997f, -0.417965f}};
constexpr Jitter kJitter66[] = {
    {0.266377f, -0.218171f},  {-0.170919f, -0.429368f}, {0.047356f, -0.387135f},  {-0.430063f, 0.363413f},
    {-0.221638f, -0.313768f}, {0.124758f, -0.197109f},  {-0.400021f, 0.482195f},  {0.247882f, 0.152010f},
    {-0.286709f, -0.470214f}, {-0.426790f, 0.004977f},  {-0.361249f, -0.104549f}, {-0.040643f, 0.123453f},
    {-0.189296f, 0.438963f},  {-0.453521f, -0.299889f}, {0.408216f, -0.457699f},  {0.328973f, -0.101914f},
    {-0.055540f, -0.477952f}, {0.194421f, 0.453510f},   {0.404051f, 0.224974f},   {0.310136f, 0.419700f},
    {-0.021743f, 0.403898f},  {-0.466210f, 0.248839f},  {0.341369f, 0.081490f},   {0.124156f, -0.016859f},
    {-0.461321f, -0.176661f}, {0.013210f, 0.234401f},   {0.174258f, -0.311854f},  {0.294061f, 0.263364f},
    {-0.114836f, 0.328189f},  {0.041206f, -0.106205f},  {0.079227f, 0.345021f},   {-0.109319f, -0.242380f},
    {0.425005f, -0.332397f},  {0.009146f, 0.015098f},   {-0.339084f, -0.355707f}, {-0.224596f, -0.189548f},
    {0.083475f, 0.117028f},   {0.295962f, -0.334699f},  {0.452998f, 0.025397f},   {0.206511f, -0.104668f},
    {0.447544f, -0.096004f},  {-0.108006f, -0.002471f}, {-0.380810f, 0.130036f},  {-0.242440f, 0.186934f},
    {-0.200363f, 0.070863f},  {-0.344844f, -0.230814f}, {0.408660f, 0.345826f},   {-0.233016f, 0.305203f},
    {0.158475f, -0.430762f},  {0.486972f, 0.139163f},   {-0.301610f, 0.009319f},  {0.282245f, -0.458671f},
    {0.482046f, 0.443890f},   {-0.121527f, 0.210223f},  {-0.477606f, -0.424878f}, {-0.083941f, -0.121440f},
    {-0.345773f, 0.253779f},  {0.234646f, 0.034549f},   {0.394102f, -0.210901f},  {-0.312571f, 0.397656f},
    {0.200906f, 0.333293f},   {0.018703f, -0.261792f},  {-0.209349f, -0.065383f}, {0.076248f, 0.478538f},
    {-0.073036f, -0.355064f}, {0.145087f, 0.221726f}};
// Get limits pass only through kMaxSamples, and this table is its last choice. Raising the
// constant without adding entries would let Get read past the end.
static_assert(sizeof(kJitter66) / sizeof(kJitter66[0]) == ZuglJitter::kMaxSamples);

} // namespace

// Picks the smallest table with at least passes entries and returns its entry number pass. For
// passes 6 and pass 5 that is kJitter8[5], so x is about -0.079 and y about -0.317.
int ZuglJitter::Get(int passes, int pass, double *x, double *y)
{
    *x = *y = 0.0;
    // A single pass needs no offset. In every refused case x and y are already 0, so a caller that
    // ignores the result draws unshifted.
    if (passes < 2 || pass < 0 || pass >= passes || passes > kMaxSamples)
        return 0;
    // The tests run in ascending order, so each one only sees counts too large for the tables
    // before it: 9 passes go to kJitter15 and 25 to kJitter66.
    const Jitter *table = nullptr;
    if (passes == 2)
        table = kJitter2;
    else if (passes == 3)
        table = kJitter3;
    else if (passes == 4)
        table = kJitter4;
    else if (passes <= 8)
        table = kJitter8;
    else if (passes <= 15)
        table = kJitter15;
    else if (passes <= 24)
        table = kJitter24;
    else
        table = kJitter66;
    *x = table[pass].x;
    *y = table[pass].y;
    return 1;
}

// Moves the picture by x, y pixels in a viewport of width by height. The shift is added to the
// current projection, so a second call adds to the first; for separate passes the caller has to
// set the plain projection again in between.
void ZuglJitter::ShiftProjection(double x, double y, int width, int height)
{
    // Leaves the OpenGL state untouched when there is nothing to shift, and keeps a zero size out
    // of the divisions below.
    if ((x == 0.0 && y == 0.0) || width <= 0 || height <= 0)
        return;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    // OpenGL multiplies new matrices on the right, so the translation is loaded first and the old
    // projection multiplied onto it. The shift then applies after projecting and is the same at
    // every depth; translating the old projection directly would move the scene before projection,
    // and under perspective near parts would shift more than far ones.
    glLoadIdentity();
    // Normalised coordinates span 2 units over the viewport, so one pixel is 2 / width. With x =
    // 0.25 and width = 800 the translation is 0.000625, which the viewport's factor of 400 turns
    // back into 0.25 pixel.
    glTranslated(2.0 * x / width, 2.0 * y / height, 0.0);
    glMultMatrixd(projection);
    glMatrixMode(GLenum(mode));
}
