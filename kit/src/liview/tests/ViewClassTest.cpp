// The view kinds' interface shaders over the real shader database: the
// five classes with their arguments, defaults, ranges and own matrices; a
// view evaluating through an instance it carries; preparation's field-of-
// view correction; the view functions and an attached instance kept alike;
// copies with instances of their own; refusals.
#include "ViewFixture.h"
#include "liitface.h"
#include "lishaddb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Runs view class instances through views and checks the camera that comes out: a test makes an
// instance, sets arguments on it, attaches it to a view, evaluates the view, and reads the
// resulting definition and matrices. Data also flows back, since preparation and the view
// functions write into the attached instance's arguments. A successful attachment passes the
// creator's reference to the view, so tests destroy only the instances that no view took. The
// fixture brings the system up before a test makes any view, and destroys the listed views before
// taking the system down.
constexpr LtNat32 kInterfaceClass = 0x8C0001, kViewInterface = 0x8C0006;

// Brings the shader database up with the view classes defined but without installing the view
// module, whose state is registered by hand instead. TheModuleEntryDefinesTheClasses swaps this
// for the real module entry and sets viaEntry to say so.
class ViewClassTest : public ::testing::Test
{
protected:
    // The order matters: modules are installed between initialise and start, the view state is
    // registered once the system runs, and diagnostics are recorded from before the classes are
    // defined. A failing ASSERT leaves the rest undone, yet TearDown still runs, which is why it
    // tests how far this got.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(RlViewStateRegister(), 0u);
        RecordDiagnostics();
        ASSERT_EQ(RlViewClassesDefine(), 0u);
    }
    void TearDown() override
    {
        // Views go first, while the view state and the shader database that their instances belong
        // to are still up.
        for (LtView v : views)
            LiViewDestroy(v);
        // With the module installed through its entry, the state is not this fixture's to
        // unregister. The slot test covers a SetUp that stopped before registering it.
        if (!viaEntry && LiContext(9)) {
            EXPECT_EQ(RlViewStateUnregister(), 0u);
        }
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Lists the view for TearDown, so callers do not destroy it. ASSERT macros need a void
    // function, so a failed creation is only recorded here and the null is still returned.
    LtView View()
    {
        LtView v = LiViewCreate();
        EXPECT_NE(v, nullptr);
        views.push_back(v);
        return v;
    }
    // A new instance of a view class, handed to a new view.
    static LtShader Instance(const char *name)
    {
        // The instance is not attached yet. The caller either hands it to a view, as ViewWith
        // does, or destroys it.
        LtShader s = LiInterfaceCreate(kViewInterface, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }
    // Once this succeeds the view owns the instance. The caller may go on using the shader handle
    // to read and set arguments while the view holds it, but must not destroy it.
    LtView ViewWith(LtShader s)
    {
        LtView v = View();
        EXPECT_EQ(LiViewSetInterface(v, s), 0u);
        return v;
    }
    static LtData Arg(LtShader s, const char *name)
    {
        // Zeroed first, so that a failed read does not return indeterminate data. For pointer
        // arguments the result holds the address the instance keeps, which lets tests compare who
        // owns a matrix.
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    // The type chooses the member that is filled: Set(s, "flags", LtTypeBitfield, 5) stores 5 in
    // n32, while a double goes to d. An enum or bitfield value must be a whole number that LtNat32
    // can hold. The status is returned unchecked, because some tests expect a refusal.
    static LtStatus Set(LtShader s, const char *name, LtNat32 type, double x, double y = 0, double z = 0)
    {
        LtData d{};
        d.type = type;
        if (type == LtTypeEnum || type == LtTypeBitfield)
            d.value.n32 = static_cast<LtNat32>(x);
        else if (type == LtTypeDouble)
            d.value.d = x;
        else {
            // Types other than enum, bitfield and double are taken as points or vectors here, so
            // matrix pointers cannot pass through this helper; the matrix test builds them with
            // RlDataPointer.
            d.value.v[0] = x;
            d.value.v[1] = y;
            d.value.v[2] = z;
        }
        return LiShaderSetArg(s, name, &d);
    }
    // Copies the names into strings, so the list stays valid after the instance is destroyed. A
    // failed enquiry gives an empty list, as does a class without arguments.
    static std::vector<std::string> Names(LtShader s)
    {
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        std::vector<std::string> out;
        if (LiShaderEnquire(s, &shaderClass, &name, &count, &names) != 0)
            return out;
        for (LtNat32 i = 0; i < count; ++i)
            out.push_back(names[i]);
        return out;
    }
    // Evaluates the view before looking, so arguments set since the last call are taken into
    // account. The reference points into the view's own data: it must not outlive the view, and a
    // test that compares across two evaluations of one view has to copy the definition.
    static const RlViewDefinition &Definition(LtView v)
    {
        EXPECT_EQ(LiViewEvaluate(v), 0u);
        return *RlViewData(v)->definition;
    }
    // Views that TearDown destroys. A test that destroys one of them itself must also take it out
    // of this list, or it would be destroyed twice.
    std::vector<LtView> views;
    // True once the view module was installed through its entry; TearDown then leaves the view
    // state alone.
    bool viaEntry = false;
};

// Compares the elements in storage order. Vectors are rows, so the translation is in elements 12
// to 14. A tolerance of 0 demands equal values.
void ExpectMatrix(const double *actual, const double *expected, double tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST_F(ViewClassTest, EachClassHasItsArgumentsInOrderAndSaysItIsAView)
{
    const struct
    {
        const char *name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"unknown view", {}},
        {"pinhole view", {"from", "to", "up", "projection", "view dimension"}},
        {"general view", {"from", "to", "up", "projection", "screen size", "vpn", "vpr"}},
        {"opengl view",
         {"model matrix", "projection matrix", "left", "right", "bottom", "top", "near distance",
          "far distance", "projection", "flags"}},
        {"matrix view", {"world to screen", "screen to world"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Instance(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Names(s), c.arguments);
        EXPECT_EQ(LiInterfaceGetClass(s), kViewInterface);
        // "interface data" is not among the listed arguments but can be read like one. It is null
        // here because no view holds the instance; attaching points it at the view's data, and
        // letting go clears it again.
        EXPECT_EQ(Arg(s, "interface data").value.ptr, nullptr);
        EXPECT_EQ(RlShaderPrototypeLatestVersion(LiShaderGetShaderPrototype(s)), 0x07030300u);
        // The instance's flag words start from the compiled classes' default
        // flags.
        const LtNat32 expected[8] = {0, 0, 4, 0x440023, 0, 0, 0, 0};
        for (LtNat32 word = 0; word < 8; ++word) {
            // A start value found in none of the expected words, so a call that answers 0 without
            // writing is caught.
            LtNat32 flags = 0xDEAD;
            ASSERT_EQ(LiShaderGetFlags(s, word, &flags), 0u);
            EXPECT_EQ(flags, expected[word]) << "word " << word;
        }
        LiShaderDestroy(s);
    }
    // The classes were defined in the order general, matrix, OpenGL,
    // pinhole, unknown.
    LtNat32 count = 0;
    const char *const *names = nullptr;
    ASSERT_EQ(LiShaderGetPrototypes(kInterfaceClass, &count, &names), 0u);
    // These are names, and the local list hides the fixture's list of views. Filtering on " view"
    // leaves out other classes registered under the same interface class, while keeping the order
    // in which the prototypes are listed.
    std::vector<std::string> views;
    for (LtNat32 i = 0; i < count; ++i)
        if (std::strstr(names[i], " view"))
            views.push_back(names[i]);
    EXPECT_EQ(views, (std::vector<std::string>{"general view", "matrix view", "opengl view", "pinhole view",
                                               "unknown view"}));
}

TEST_F(ViewClassTest, InstancesStartWithTheTabledDefaults)
{
    LtShader pinhole = Instance("pinhole view");
    LtShader general = Instance("general view");
    LtShader gl = Instance("opengl view");
    ASSERT_TRUE(pinhole && general && gl);
    // One number stands for a scalar and three for a point or vector, and the comparison loop
    // picks the member by type and length. Values are compared exactly, so -1.33333 means that
    // literal and not -4/3.
    const struct
    {
        LtShader shader;
        const char *name;
        LtNat32 type;
        std::vector<double> value;
    } cases[] = {
        {pinhole, "from", LtTypePoint, {1, 0, 0}},
        {pinhole, "to", LtTypePoint, {0, 0, 0}},
        {pinhole, "up", LtTypeVector, {0, 0, 1}},
        {pinhole, "projection", LtTypeEnum, {2}},
        {pinhole, "view dimension", LtTypeDouble, {90}},
        {general, "from", 42, {1, 0, 0}},
        {general, "up", 43, {0, 0, 1}},
        {general, "screen size", LtTypeDouble, {2}},
        {general, "vpn", 43, {-1, 0, 0}},
        {general, "vpr", 43, {0, 1, 0}},
        {gl, "left", LtTypeDouble, {-1.33333}},
        {gl, "right", LtTypeDouble, {1.33333}},
        {gl, "bottom", LtTypeDouble, {-1}},
        {gl, "top", LtTypeDouble, {1}},
        {gl, "near distance", LtTypeDouble, {1}},
        {gl, "far distance", LtTypeDouble, {1000}},
        {gl, "projection", LtTypeEnum, {2}},
        {gl, "flags", LtTypeBitfield, {7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtData v = Arg(c.shader, c.name);
        EXPECT_EQ(v.type, c.type);
        if (c.type == LtTypeEnum || c.type == LtTypeBitfield)
            EXPECT_EQ(v.value.n32, LtNat32(c.value[0]));
        else if (c.value.size() == 1)
            EXPECT_EQ(v.value.d, c.value[0]);
        else
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(v.value.v[i], c.value[i]);
    }
    for (LtShader s : {pinhole, general, gl})
        LiShaderDestroy(s);
}

TEST_F(ViewClassTest, RangesRefuseWhatTheyEnforceAndKeepTheValue)
{
    LtShader pinhole = Instance("pinhole view");
    LtShader general = Instance("general view");
    ASSERT_TRUE(pinhole && general);
    const struct
    {
        LtShader shader;
        const char *name;
        LtNat32 type;
        double value;
        bool accepted;
    } cases[] = {
        {pinhole, "view dimension", LtTypeDouble, 45, true},
        {pinhole, "view dimension", LtTypeDouble, -1, false},
        // The upper end (1e20) is not in force.
        {pinhole, "view dimension", LtTypeDouble, 3e20, true},
        {pinhole, "projection", LtTypeEnum, 1, true},
        {pinhole, "projection", LtTypeEnum, 3, false},
        {general, "screen size", LtTypeDouble, 0.5, true},
        {general, "screen size", LtTypeDouble, 0.00005, false},
        {general, "projection", LtTypeEnum, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        // The rows share two instances and build on each other. The first leaves 45 in "view
        // dimension", so the refused -1 must leave 45 behind; likewise the refused projection 3
        // must leave the 1 set just before it.
        const LtData before = Arg(c.shader, c.name);
        const LtStatus status = Set(c.shader, c.name, c.type, c.value);
        EXPECT_EQ(status == 0, c.accepted) << status;
        const LtData after = Arg(c.shader, c.name);
        if (c.type == LtTypeEnum)
            EXPECT_EQ(after.value.n32, c.accepted ? LtNat32(c.value) : before.value.n32);
        else
            EXPECT_EQ(after.value.d, c.accepted ? c.value : before.value.d);
    }
    // Points and vectors: -1e20 to 1e20 with neither end in force.
    EXPECT_EQ(Set(pinhole, "from", LtTypePoint, -5e20, 0, 7e20), 0u);
    // Read back unchanged, so a value past 1e20 is stored as given and not pulled back to the
    // limit.
    EXPECT_EQ(Arg(pinhole, "from").value.v[2], 7e20);
    LiShaderDestroy(pinhole);
    LiShaderDestroy(general);
}

TEST_F(ViewClassTest, OpenGLAndMatrixInstancesOwnTheirDefaultMatrices)
{
    LtShader gl = Instance("opengl view");
    LtShader matrix = Instance("matrix view");
    ASSERT_TRUE(gl && matrix);
    // Carries the default eye (1, 0, 0) to the origin and the default target (0, 0, 0) to (0, 0,
    // -1), so the camera looks down -z after it.
    const double model[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 1};
    // Matches the default volume: 0.75 is 2 * near / (right - left) = 2 / 2.66666 and 1.002 is
    // 1001 / 999, both rounded. The exact comparison below therefore wants these literals, not
    // freshly computed quotients.
    const double projection[16] = {0.75, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.002, -1, 0, 0, -2.002, 0};
    // The origin, which the default camera looks at, lands on (0.5, 0.5), the middle of the
    // screen, with w = 1. In general w is 1 - x, the distance in front of an eye at x = 1.
    const double w2s[16] = {-0.5, -0.5, -1.001, -1, 0.375, 0, 0, 0, 0, -0.5, 0, 0, 0.5, 0.5, 0, 1};
    const double s2w[16] = {0, 2.66667, 0, 0, 0, 0, -2, 0, -0.999, 0, 0, -0.999, 0, -1.33333, 1, 1};
    const auto *m = static_cast<const double *>(Arg(gl, "model matrix").value.ptr);
    const auto *p = static_cast<const double *>(Arg(gl, "projection matrix").value.ptr);
    const auto *a = static_cast<const double *>(Arg(matrix, "world to screen").value.ptr);
    const auto *b = static_cast<const double *>(Arg(matrix, "screen to world").value.ptr);
    ASSERT_TRUE(m && p && a && b);
    ExpectMatrix(m, model, 0);
    ExpectMatrix(p, projection, 0);
    ExpectMatrix(a, w2s, 0);
    // The loose tolerance is for the five-decimal numbers in the table above. The stored inverse
    // is finer: 0.375 * 2.66667 is 1.00000125, which would fail the 1e-12 product check that
    // follows.
    ExpectMatrix(b, s2w, 1e-5);
    // The pair of a fresh matrix view multiplies to the identity.
    double product[16];
    vc::Multiply(product, a, b);
    ExpectMatrix(product, kIdentity, 1e-12);
    // Each instance has matrices of its own.
    LtShader other = Instance("matrix view");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(Arg(other, "world to screen").value.ptr, a);
    for (LtShader s : {gl, matrix, other})
        LiShaderDestroy(s);
}

TEST_F(ViewClassTest, APinholeInstanceCameraAndItsEdgeCases)
{
    const struct
    {
        const char *what;
        double from[3], to[3], up[3];
        double direction[3], target[3], evaluatedUp[3];
    } cases[] = {
        {"from equals to: looks along -X, one unit away",
         {2, 3, 4},
         {2, 3, 4},
         {0, 0, 1},
         {-1, 0, 0},
         {1, 3, 4},
         {0, 0, 1}},
        {"straight down -Z with up +Z: up becomes +Y",
         {0, 0, 5},
         {0, 0, 0},
         {0, 0, 1},
         {0, 0, -1},
         {0, 0, 0},
         {0, 1, 0}},
        {"up along the direction with an x part: up becomes +Z",
         {3, 0, 0},
         {0, 0, 0},
         {1, 0, 0},
         {-1, 0, 0},
         {0, 0, 0},
         {0, 0, 1}},
        {"an ordinary view keeps its up", {0, -4, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Instance("pinhole view");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "from", LtTypePoint, c.from[0], c.from[1], c.from[2]), 0u);
        ASSERT_EQ(Set(s, "to", LtTypePoint, c.to[0], c.to[1], c.to[2]), 0u);
        ASSERT_EQ(Set(s, "up", LtTypeVector, c.up[0], c.up[1], c.up[2]), 0u);
        LtView v = ViewWith(s);
        LtNat32 type = 9;
        ASSERT_EQ(LiViewGetType(v, &type, nullptr), 0u);
        EXPECT_EQ(type, LtNat32(kRlViewKindPinhole));
        const RlViewDefinition &d = Definition(v);
        ExpectVector(d.from, c.from[0], c.from[1], c.from[2]);
        ExpectVector(d.direction, c.direction[0], c.direction[1], c.direction[2]);
        ExpectVector(d.to, c.target[0], c.target[1], c.target[2]);
        ExpectVector(d.up, c.evaluatedUp[0], c.evaluatedUp[1], c.evaluatedUp[2]);
        // The argument is in degrees and the definition in radians, so the default 90 becomes pi /
        // 2. The screen size is 2 * tan(45 degrees) = 2 in these rows although the target
        // distances are 1, 5, 3 and 4, so it does not grow with that distance.
        EXPECT_NEAR(d.viewDimension, M_PI / 2, 1e-15);
        EXPECT_NEAR(d.screenSize, 2.0, 1e-12);
        EXPECT_EQ(Arg(s, "interface data").value.ptr, RlViewData(v));
    }
}

TEST_F(ViewClassTest, APinholeInstanceEvaluatesAsTheSamePinholeView)
{
    // Perspective and orthographic: the instance's view and the one set
    // through the view functions have the same matrices.
    for (LtNat32 projection : {2u, 1u}) {
        SCOPED_TRACE(projection);
        const double from[3] = {3, -2, 1.5}, to[3] = {0.25, 0.5, -1}, up[3] = {0, 0.2, 1};
        // The same argument is an angle of 35 degrees for a perspective view and a width of 6.5
        // for an orthographic one.
        const double dimension = projection == 2 ? 35 : 6.5;
        LtShader s = Instance("pinhole view");
        ASSERT_NE(s, nullptr);
        // The statuses of these calls are not looked at; a refused argument would leave its
        // default and show up as a difference between the two views' matrices.
        Set(s, "from", LtTypePoint, from[0], from[1], from[2]);
        Set(s, "to", LtTypePoint, to[0], to[1], to[2]);
        Set(s, "up", LtTypeVector, up[0], up[1], up[2]);
        Set(s, "projection", LtTypeEnum, projection);
        Set(s, "view dimension", LtTypeDouble, dimension);
        LtView a = ViewWith(s);
        LtView b = View();
        ASSERT_EQ(LiViewSetPinhole(b, from, to, up, projection, dimension), 0u);
        const RlViewDefinition &da = Definition(a);
        const RlViewDefinition &db = Definition(b);
        EXPECT_EQ(da.perspective, int(projection == 2));
        ExpectMatrix(da.worldToScreen, db.worldToScreen, 1e-15);
        ExpectMatrix(da.screenToWorld, db.screenToWorld, 1e-12);
    }
}

TEST_F(ViewClassTest, PreparationCorrectsAWideFieldOfViewWithADiagnostic)
{
    const struct
    {
        const char *name, *argument;
        LtNat32 projection;
        double value, kept;
        size_t diagnostics;
    } cases[] = {
        {"pinhole view", "view dimension", 2, 200, 179, 1},
        {"pinhole view", "view dimension", 2, 179, 179, 0},
        // An orthographic view's dimension is a width: no correction.
        {"pinhole view", "view dimension", 1, 200, 200, 0},
        {"general view", "screen size", 2, 250, 179, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        // Without this the diagnostic from the first row would still be counted in the second,
        // which expects none.
        Recorded().clear();
        LtShader s = Instance(c.name);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "projection", LtTypeEnum, c.projection), 0u);
        ASSERT_EQ(Set(s, c.argument, LtTypeDouble, c.value), 0u);
        LtView v = ViewWith(s);
        // Evaluation has to come before the argument is read, because preparation writes its
        // correction back into the instance: 200 is accepted by the argument's range and reads as
        // 179 afterwards, while the diagnostic carries the original 200.
        const RlViewDefinition &d = Definition(v);
        EXPECT_EQ(Arg(s, c.argument).value.d, c.kept);
        const auto found = RecordedWith(489);
        // Must stop the test on a mismatch, since found[0] is used below.
        ASSERT_EQ(found.size(), c.diagnostics);
        if (c.diagnostics) {
            EXPECT_EQ(found[0].module, 9u);
            EXPECT_EQ(found[0].status, 0u);
            ASSERT_EQ(found[0].arguments.size(), 1u);
            EXPECT_EQ(found[0].arguments[0].value.d, c.value);
        }
        if (std::string(c.name) == "pinhole view" && c.projection == 2) {
            // The corrected angle reaches the definition in radians, 179 * pi / 180, whereas a
            // general view's definition keeps the plain number 179 as its screen size.
            EXPECT_NEAR(d.viewDimension, c.kept * M_PI / 180, 1e-12);
        }
        if (std::string(c.name) == "general view") {
            EXPECT_NEAR(d.screenSize, c.kept, 1e-12);
        }
    }
}

TEST_F(ViewClassTest, ChangingAnAttachedInstanceReachesTheNextEvaluation)
{
    LtShader s = Instance("pinhole view");
    ASSERT_NE(s, nullptr);
    LtView v = ViewWith(s);
    ExpectVector(Definition(v).from, 1, 0, 0);
    // The view has just been evaluated and nobody invalidates it here, so the next evaluation has
    // to notice the changed argument by itself.
    ASSERT_EQ(Set(s, "from", LtTypePoint, 7, 0, 0), 0u);
    ExpectVector(Definition(v).from, 7, 0, 0);
    // The view functions read the instance's arguments.
    double eye[3], at[3], up[3], fov = 0;
    LtNat32 projection = 0;
    ASSERT_EQ(LiViewGetPinhole(v, eye, at, up, &projection, &fov), 0u);
    ExpectVector(eye, 7, 0, 0);
    // And write into them.
    const double e2[3] = {0, 9, 0}, a2[3] = {0, 0, 0}, u2[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(v, e2, a2, u2, 2, 30), 0u);
    // Setting the kind the instance already has writes into that instance and keeps it attached.
    // Setting a different kind makes the view let it go, as the release test below shows.
    EXPECT_EQ(LiViewGetInterface(v), s);
    EXPECT_EQ(Arg(s, "from").value.v[1], 9.0);
    EXPECT_EQ(Arg(s, "view dimension").value.d, 30.0);
    ExpectVector(Definition(v).from, 0, 9, 0);
}

TEST_F(ViewClassTest, AViewHandsOutAnInstanceOfItsKindHoldingItsArguments)
{
    const double from[3] = {4, 5, 6}, to[3] = {1, 1, 1}, up[3] = {0, 0, 1}, vpn[3] = {-1, 0, 0},
                 vpr[3] = {0, 1, 0};
    LtView pinhole = View();
    ASSERT_EQ(LiViewSetPinhole(pinhole, from, to, up, 2, 60), 0u);
    LtView general = View();
    ASSERT_EQ(LiViewSetGeneral(general, from, to, up, 1, 3.5, vpn, vpr), 0u);
    LtView gl = View();
    ASSERT_EQ(LiViewSetOpenGLViewingVolume(gl, 2, -2, 2, -1.5, 1.5, 2, 50), 0u);
    LtView none = View();
    ASSERT_EQ(LiViewSetMatrices(none, kIdentity, nullptr), 0u);
    const struct
    {
        LtView view;
        const char *name;
    } cases[] = {
        {pinhole, "pinhole view"}, {general, "general view"}, {gl, "opengl view"}, {none, "matrix view"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the view is evaluated again below and a reference would then compare the
        // definition with itself.
        const RlViewDefinition before = Definition(c.view);
        LtShader s = LiViewGetInterface(c.view);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(LiViewGetInterface(c.view), s) << "the same instance each time";
        const char *name = nullptr;
        ASSERT_EQ(LiShaderEnquire(s, nullptr, &name, nullptr, nullptr), 0u);
        EXPECT_STREQ(name, c.name);
        // Evaluating through the instance gives the same camera.
        RlViewInvalidate(c.view);
        // The invalidation before this makes the view compute its camera again from the instance
        // instead of answering with the earlier result.
        const RlViewDefinition &after = Definition(c.view);
        ExpectMatrix(after.worldToScreen, before.worldToScreen, 1e-15);
    }
    EXPECT_EQ(Arg(LiViewGetInterface(pinhole), "view dimension").value.d, 60.0);
    EXPECT_EQ(Arg(LiViewGetInterface(general), "screen size").value.d, 3.5);
    EXPECT_EQ(Arg(LiViewGetInterface(gl), "far distance").value.d, 50.0);
    ExpectMatrix(static_cast<const double *>(Arg(LiViewGetInterface(none), "world to screen").value.ptr),
                 kIdentity, 0);
}

TEST_F(ViewClassTest, AnOpenGLInstanceWithoutFlagsIsTheClipToScreenMatrix)
{
    LtShader s = Instance("opengl view");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "flags", LtTypeBitfield, 0), 0u);
    LtView v = ViewWith(s);
    double w2s[16];
    // No evaluation is asked for first: LiViewGetMatrices brings the new view up to date itself,
    // and passes on the status if that fails.
    ASSERT_EQ(LiViewGetMatrices(v, w2s, nullptr), 0u);
    // Maps clip coordinates from -1..1 to 0..1 and turns y over: x becomes 0.5x + 0.5 and y
    // becomes 0.5 - 0.5y, so the clip corner (-1, 1) goes to the screen corner (0, 0).
    const double k[16] = {0.5, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
    ExpectMatrix(w2s, k, 1e-15);
    // The projection matrix was reset to the identity.
    ExpectMatrix(static_cast<const double *>(Arg(s, "projection matrix").value.ptr), kIdentity, 0);
}

TEST_F(ViewClassTest, AnOpenGLInstanceBuildsItsFrustumOnceAndMarksIt)
{
    // Flags 5 (bit 1 clear, bit 2 set): the frustum of the arguments is
    // computed into the projection matrix and bit 1 set; the view equals
    // the one given the same volume through the view functions. With the
    // default flags 7 the default projection matrix is current and kept.
    LtShader s = Instance("opengl view");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "flags", LtTypeBitfield, 5), 0u);
    Set(s, "left", LtTypeDouble, -0.5);
    Set(s, "right", LtTypeDouble, 0.75);
    Set(s, "near distance", LtTypeDouble, 0.5);
    Set(s, "far distance", LtTypeDouble, 80);
    LtView a = ViewWith(s);
    LtView b = View();
    double model[16];
    // View b gets the instance's model matrix, so that a difference between the two results can
    // only come from the projection.
    std::memcpy(model, Arg(s, "model matrix").value.ptr, sizeof model);
    ASSERT_EQ(LiViewSetOpenGLViewingVolume(b, 2, -0.5, 0.75, -1, 1, 0.5, 80), 0u);
    ASSERT_EQ(LiViewSetOpenGLMatrices(b, model, nullptr), 0u);
    double wa[16], wb[16];
    ASSERT_EQ(LiViewGetMatrices(a, wa, nullptr), 0u);
    ASSERT_EQ(LiViewGetMatrices(b, wb, nullptr), 0u);
    ExpectMatrix(wa, wb, 1e-15);
    EXPECT_EQ(Arg(s, "flags").value.n32, 7u);
    const auto *p = static_cast<const double *>(Arg(s, "projection matrix").value.ptr);
    // 2 * near / (right - left) = 1 / (0.75 + 0.5) = 0.8, in place of the default 0.75.
    EXPECT_NEAR(p[0], 2 * 0.5 / 1.25, 1e-15);
    // Changed again, with bit 1 set the matrix stays as it is.
    Set(s, "left", LtTypeDouble, -3);
    double again[16];
    ASSERT_EQ(LiViewGetMatrices(a, again, nullptr), 0u);
    // A rebuilt frustum would be 3.75 wide, with a first element of 1 / 3.75. Equality with the
    // old matrix shows that a change to the volume takes effect only after bit 1 is cleared again.
    ExpectMatrix(again, wa, 0);
}

TEST_F(ViewClassTest, AMatrixInstanceTakesTheCallersMatrices)
{
    LtShader s = Instance("matrix view");
    ASSERT_NE(s, nullptr);
    double w2s[16] = {0.3, 0.1, 0, 0, -0.2, 0.4, 0, 0, 0, 0, 0.001, 0.5, 0.5, 0.5, 0.2, 1};
    double s2w[16];
    ASSERT_TRUE(vc::Invert(w2s, s2w));
    LtData pw = RlDataPointer(w2s), ps = RlDataPointer(s2w);
    ASSERT_EQ(LiShaderSetArg(s, "world to screen", &pw), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "screen to world", &ps), 0u);
    LtView v = ViewWith(s);
    double got[16], inverse[16];
    ASSERT_EQ(LiViewGetMatrices(v, got, inverse), 0u);
    ExpectMatrix(got, w2s, 0);
    ExpectMatrix(inverse, s2w, 0);
    EXPECT_EQ(Definition(v).flags & 0x3000u, 0x3000u);
    ExpectMatrix(Definition(v).worldToScreen, w2s, 0);
}

TEST_F(ViewClassTest, ACopiedViewHasAnInstanceAndMatricesOfItsOwn)
{
    for (const char *name : {"matrix view", "opengl view", "pinhole view"}) {
        SCOPED_TRACE(name);
        LtShader s = Instance(name);
        ASSERT_NE(s, nullptr);
        LtView source = View();
        ASSERT_EQ(LiViewSetInterface(source, s), 0u);
        double before[16];
        ASSERT_EQ(LiViewGetMatrices(source, before, nullptr), 0u);
        LtView copy = LiViewCopy(source);
        ASSERT_NE(copy, nullptr);
        views.push_back(copy);
        LtShader c = LiViewGetInterface(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_NE(c, s);
        // A pinhole view has no matrix arguments, so there are no addresses to compare for it.
        if (std::string(name) != "pinhole view") {
            const char *first = std::string(name) == "matrix view" ? "world to screen" : "model matrix";
            EXPECT_NE(Arg(c, first).value.ptr, Arg(s, first).value.ptr);
        }
        // The source goes; the copy evaluates from what it owns.
        LiViewDestroy(source);
        // Keeps TearDown from destroying the source a second time.
        views.erase(std::find(views.begin(), views.end(), source));
        // Forces a fresh evaluation now that the source is gone. Otherwise the matrices worked out
        // earlier could hide a copy that still depends on the source's instance.
        RlViewInvalidate(copy);
        double after[16];
        ASSERT_EQ(LiViewGetMatrices(copy, after, nullptr), 0u);
        ExpectMatrix(after, before, 0);
    }
}

// A session view compares the serial of a fresh copy of its view with the
// one its last update left: a copy of an evaluated view is no change, a copy
// whose source's instance changed since is evaluated anew.
TEST_F(ViewClassTest, ACopyOfAnEvaluatedViewIsEvaluatedUnlessItsInstanceChanged)
{
    // The serial moves when a view is really evaluated anew, so an equal serial after
    // LiViewEvaluate means that the call found nothing to do.
    auto serial = [](LtView v) { return RlViewData(v)->serial; };
    for (const char *name : {"matrix view", "opengl view", "pinhole view"}) {
        SCOPED_TRACE(name);
        LtView source = ViewWith(Instance(name));
        ASSERT_EQ(LiViewEvaluate(source), 0u);
        LtView copy = LiViewCopy(source);
        ASSERT_NE(copy, nullptr);
        views.push_back(copy);
        EXPECT_EQ(serial(copy), serial(source));
        ASSERT_EQ(LiViewEvaluate(copy), 0u);
        EXPECT_EQ(serial(copy), serial(source)) << "the copy was evaluated with its source";
        ASSERT_EQ(LiViewEvaluate(source), 0u);
        EXPECT_EQ(serial(copy), serial(source)) << "copying left the source evaluated";
    }
    LtShader s = Instance("pinhole view");
    LtView source = ViewWith(s);
    ExpectVector(Definition(source).from, 1, 0, 0);
    // Changed after the source was evaluated and before it is copied, so the copy starts from a
    // camera at (1, 0, 0) that no longer fits its arguments.
    ASSERT_EQ(Set(s, "from", LtTypePoint, 7, 0, 0), 0u);
    LtView copy = LiViewCopy(source);
    ASSERT_NE(copy, nullptr);
    views.push_back(copy);
    // Read before Definition, which evaluates the copy and so has to move the serial.
    const int32_t before = serial(copy);
    ExpectVector(Definition(copy).from, 7, 0, 0);
    EXPECT_NE(serial(copy), before);
}

TEST_F(ViewClassTest, AnUnknownInstanceGivesTheFixedCamera)
{
    LtView v = View();
    const double from[3] = {0, 8, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Gives the view an orthographic camera at (0, 8, 0) first, so the expected values below
    // cannot be left over from it.
    ASSERT_EQ(LiViewSetPinhole(v, from, to, up, 1, 3), 0u);
    LtShader s = Instance("unknown view");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(LiViewSetInterface(v, s), 0u);
    // Differs from the expected 0, so an answer that was never written does not pass.
    LtNat32 type = 9;
    ASSERT_EQ(LiViewGetType(v, &type, nullptr), 0u);
    EXPECT_EQ(type, 0u);
    const RlViewDefinition &d = Definition(v);
    ExpectVector(d.from, 1, 0, 0);
    ExpectVector(d.direction, -1, 0, 0);
    ExpectVector(d.up, 0, 0, 1);
    EXPECT_EQ(d.perspective, 1);
    EXPECT_NEAR(d.viewDimension, 1.5707963267948966, 0);
    EXPECT_EQ(LiViewGetInterface(v), s);
}

TEST_F(ViewClassTest, AViewRefusesAShaderThatIsNoViewClass)
{
    LtView v = View();
    const double from[3] = {0, 8, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(v, from, to, up, 2, 40), 0u);
    ASSERT_EQ(rls_none_interface(), 0u);
    // An interface shader of the same interface class as the views, so the refusal must come from
    // its not being a view class.
    LtShader other = LiShaderCreate(kInterfaceClass, "none");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(LiViewSetInterface(v, other), 0x20000012u);
    EXPECT_EQ(LiViewSetInterface(v, nullptr), 0x20000012u);
    // An instance another view holds is refused; setting it again on its
    // own view changes nothing.
    LtShader held = Instance("general view");
    ASSERT_NE(held, nullptr);
    LtView holder = ViewWith(held);
    // An instance has one "interface data" pointer and so can belong to only one view at a time.
    EXPECT_EQ(LiViewSetInterface(v, held), 0x20000012u);
    EXPECT_EQ(LiViewSetInterface(holder, held), 0u);
    EXPECT_EQ(LiViewGetInterface(holder), held);
    LtNat32 type = 9;
    ASSERT_EQ(LiViewGetType(v, &type, nullptr), 0u);
    EXPECT_EQ(type, LtNat32(kRlViewKindPinhole));
    // After three refusals the view must still be the pinhole view it was, eye included.
    ExpectVector(Definition(v).from, 0, 8, 0);
    // The view refused it, so it still belongs to the test; the held instance goes with its
    // holder.
    LiShaderDestroy(other);
}

TEST_F(ViewClassTest, TheModuleEntryDefinesTheClasses)
{
    // Takes down what SetUp registered by hand, so that the module entry can set up the state in a
    // fresh system. No view may be made before this point, since TearDown would destroy it after
    // its system had ended.
    ASSERT_EQ(RlViewStateUnregister(), 0u);
    LiSystemTerminate();
    // Set before the restart, so that TearDown leaves the state to the module even if one of the
    // following steps fails.
    viaEntry = true;
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    for (const char *name : {"general view", "matrix view", "opengl view", "pinhole view", "unknown view"})
        EXPECT_NE(LiShaderPrototypeFindFromName(kInterfaceClass, name), nullptr) << name;
    LtShader s = Instance("pinhole view");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "from", LtTypePoint, 0, 0, 3), 0u);
    // A null view stands for the current view, which the module's own state provides here.
    ASSERT_EQ(LiViewSetInterface(nullptr, s), 0u);
    ExpectVector(Definition(nullptr).from, 0, 0, 3);
}

TEST_F(ViewClassTest, AViewLetsItsInstanceGoWhenItChangesKindOrIsDestroyed)
{
    // A reference of the test's own keeps each instance readable; the last
    // release answers 0 once the view has let go of its own.
    const double from[3] = {0, 8, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    const struct
    {
        const char *what;
        // Takes the view by reference, so that the destroying case can set it to null and keep it
        // off the fixture's list.
        void (*change)(LtView &view, const double *, const double *, const double *);
    } cases[] = {
        {"another kind set", [](LtView &v, const double *f, const double *t,
                                const double *u) { ASSERT_EQ(LiViewSetPinhole(v, f, t, u, 2, 40), 0u); }},
        {"another instance set",
         [](LtView &v, const double *, const double *, const double *) {
             ASSERT_EQ(LiViewSetInterface(v, Instance("general view")), 0u);
         }},
        {"the view destroyed",
         [](LtView &v, const double *, const double *, const double *) {
             ASSERT_EQ(LiViewDestroy(v), 0u);
             v = nullptr;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtShader s = Instance("matrix view");
        ASSERT_NE(s, nullptr);
        // Not made with View(), because one case destroys it; it is listed at the end only if it
        // still exists.
        LtView v = LiViewCreate();
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(LiViewSetInterface(v, s), 0u);
        // Two references: the creator's, which the view took over, and the test's own. After the
        // change only the test's remains, so its release brings the count from 1 to 0; an answer
        // of 1 would mean that the view kept its reference.
        EXPECT_EQ(LiShaderIncrementReferenceCount(s), 2u);
        // An ASSERT inside the lambda leaves only the lambda; this wrapper stops the test as well.
        ASSERT_NO_FATAL_FAILURE(c.change(v, from, to, up));
        // Kept alive by the test's reference, it no longer points at the
        // view it left.
        EXPECT_EQ(Arg(s, "interface data").value.ptr, nullptr);
        EXPECT_EQ(LiShaderDecrementReferenceCount(s), 0u);
        if (v)
            views.push_back(v);
    }
}

TEST_F(ViewClassTest, AnOpenGLFrustumOfNoWidthIsRefusedAtEvaluation)
{
    LtShader s = Instance("opengl view");
    ASSERT_NE(s, nullptr);
    // With the default flags 7 the stored projection matrix would be used and left and right never
    // looked at; 5 makes the evaluation build the frustum.
    ASSERT_EQ(Set(s, "flags", LtTypeBitfield, 5), 0u);
    ASSERT_EQ(Set(s, "left", LtTypeDouble, 1), 0u);
    // Each value is acceptable by itself, so no range refuses it. Only together do they give a
    // width of 0, by which 2 * near would have to be divided.
    ASSERT_EQ(Set(s, "right", LtTypeDouble, 1), 0u);
    LtView v = ViewWith(s);
    EXPECT_EQ(LiViewEvaluate(v), 0x20000012u);
    double w2s[16];
    EXPECT_EQ(LiViewGetMatrices(v, w2s, nullptr), 0x20000012u);
}
