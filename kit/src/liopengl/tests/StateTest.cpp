// The renderer's state record: what module initialise makes and terminate
// frees, keyed caches, kind tables and texture-size fitting.
#include "OpenGLFixture.h"

#include <cstring>

namespace
{

// Follows the renderer's state record from initialise to terminate and tests the helpers around
// it. The tests on OpenGLModuleTest start with the module already initialised and reach its record
// through State(); the one that terminates it initialises it again before it ends. The cache test
// brings its own compare and destroy callbacks, through which it sees what the cache does with its
// entries. The name tables need no record and are tested without the fixture.
TEST_F(OpenGLModuleTest, InitialiseMakesTheRecordWithItsDefaultsAndKitObjects)
{
    RlOpenGLState &s = State();
    EXPECT_EQ(s.defaultContext, -1);
    EXPECT_EQ(s.current, nullptr);
    // Every entry starts dirty, so the first call of a setter reaches OpenGL whatever value it is
    // given.
    EXPECT_EQ(s.dirty, 0xFFFFFFFFu);
    EXPECT_EQ(s.contextCapacity, 16u);
    EXPECT_EQ(s.lightCapacity, 8u);
    EXPECT_EQ(s.direction[0], 0.0);
    EXPECT_EQ(s.direction[2], -1.0);
    // A few elements stand for the whole matrix here: ones on the diagonal and a zero beside them,
    // as in the identity.
    EXPECT_EQ(s.modelView[0], 1.0);
    EXPECT_EQ(s.modelView[1], 0.0);
    EXPECT_EQ(s.modelViewInverse[15], 1.0);
    EXPECT_NE(s.shadeContext, nullptr);
    EXPECT_NE(s.textureSpace, nullptr);
    EXPECT_NE(s.primitive, nullptr);
    EXPECT_NE(s.material, nullptr);
    EXPECT_NE(s.defaultLight, nullptr);
    EXPECT_NE(s.coverage, nullptr);
    EXPECT_NE(s.transform, nullptr);
    EXPECT_NE(s.cacheNodes, nullptr);
    EXPECT_NE(s.lightCache, nullptr);
    // The default transparency covers the whole surface.
    LtData coverage{};
    ASSERT_EQ(LiShaderGetArg(s.coverage, "coverage", &coverage), 0u);
    EXPECT_EQ(coverage.value.d, 1.0);
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    ASSERT_EQ(LiShaderEnquire(s.textureSpace, &shaderClass, &name, nullptr, nullptr), 0u);
    EXPECT_EQ(shaderClass, 0x50005u);
    EXPECT_STREQ(name, "z plane");
    ASSERT_EQ(LiShaderEnquire(s.defaultLight, &shaderClass, &name, nullptr, nullptr), 0u);
    EXPECT_EQ(shaderClass, 0x50008u);
    EXPECT_STREQ(name, "eye");
    // The hooks are the module's own.
    EXPECT_EQ(s.imageBegin, RlOpenGLImageBeginDefault);
    EXPECT_EQ(s.imageEnd, RlOpenGLImageEndDefault);
    EXPECT_EQ(s.scenePassCount, RlOpenGLScenePassCountDefault);
    EXPECT_EQ(s.shadowClip, nullptr);
}

TEST_F(OpenGLModuleTest, ASecondInitialiseAnswers2AndTerminateEndsTheRecord)
{
    LtData answer{};
    // The entry point hands out functions by number, 5 for initialise and 9 for terminate. Both
    // come back in the same answer, so the first must be copied out before the second is asked
    // for.
    ASSERT_EQ(LiEntryOpenGL(5, &answer), 0u);
    auto initialise = reinterpret_cast<LtStepFunc>(answer.value.func);
    ASSERT_EQ(LiEntryOpenGL(9, &answer), 0u);
    auto terminate = reinterpret_cast<LtStepFunc>(answer.value.func);
    RlOpenGLState *before = RlOpenGLStateGet();
    // A refused initialise must leave the live record in place, since pointers to it may be held
    // elsewhere.
    EXPECT_EQ(initialise(), 2u);
    EXPECT_EQ(RlOpenGLStateGet(), before);
    EXPECT_EQ(terminate(), 0u);
    EXPECT_EQ(RlOpenGLStateGet(), nullptr);
    EXPECT_EQ(terminate(), 2u);
    // Made again, it starts from the defaults.
    EXPECT_EQ(initialise(), 0u);
    ASSERT_NE(RlOpenGLStateGet(), nullptr);
    EXPECT_EQ(RlOpenGLStateGet()->displayListThreshold, 20u);
}

// A cache entry: a key and a count of destructions.
struct Entry
{
    int key;
    int *destroyed;
};

// Answers 0 for a match, as strcmp does. The key is a bare int and not an Entry, so the two
// arguments cannot be swapped.
int CompareKey(const void *key, void *entry)
{
    return *static_cast<const int *>(key) == static_cast<Entry *>(entry)->key ? 0 : 1;
}

// Counts instead of freeing, because the entries are locals of the test. Key 13 reports a failure
// status, which lets the test follow a status out through the cache.
LtStatus DestroyEntry(void *entry)
{
    ++*static_cast<Entry *>(entry)->destroyed;
    return static_cast<Entry *>(entry)->key == 13 ? 0x20000000u : 0u;
}

TEST_F(OpenGLModuleTest, KeyedCachesFindAddRemoveAndClear)
{
    RlOpenGLCache *cache = RlOpenGLCacheCreate(CompareKey, DestroyEntry);
    ASSERT_NE(cache, nullptr);
    int destroyed = 0;
    Entry a{1, &destroyed}, b{2, &destroyed}, c{13, &destroyed};
    const int one = 1, two = 2, three = 3, thirteen = 13;
    EXPECT_EQ(RlOpenGLCacheRemove(cache, &one), 0u) << "an empty cache answers 0";
    ASSERT_EQ(RlOpenGLCacheAdd(cache, &a), 0u);
    ASSERT_EQ(RlOpenGLCacheAdd(cache, &b), 0u);
    ASSERT_EQ(RlOpenGLCacheAdd(cache, &c), 0u);
    // Newest at the head.
    EXPECT_EQ(cache->head->entry, &c);
    EXPECT_EQ(RlOpenGLCacheFind(cache, &one), &a);
    EXPECT_EQ(cache->lastFound, &a);
    EXPECT_EQ(RlOpenGLCacheFind(cache, &three), nullptr);
    EXPECT_EQ(cache->lastFound, &a) << "a miss keeps the last entry found";
    // A missing key answers 2 once the cache holds something, unlike the 0 from the empty cache
    // above.
    EXPECT_EQ(RlOpenGLCacheRemove(cache, &three), 2u);
    EXPECT_EQ(RlOpenGLCacheRemove(cache, &one), 0u);
    EXPECT_EQ(destroyed, 1);
    // The last entry found was the one removed; keeping it would leave a pointer to a destroyed
    // entry.
    EXPECT_EQ(cache->lastFound, nullptr) << "the removed entry is forgotten";
    EXPECT_EQ(RlOpenGLCacheFind(cache, &one), nullptr);
    EXPECT_EQ(RlOpenGLCacheFind(cache, &two), &b);
    // Clearing destroys the rest and ORs their statuses.
    EXPECT_EQ(RlOpenGLCacheClear(cache), 0x20000000u);
    // One was destroyed by the removal and two by the clearing. Key 2 gave 0 and key 13 gave
    // 0x20000000, hence the combined status, and the failure did not stop the clearing.
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(cache->head, nullptr);
    EXPECT_EQ(RlOpenGLCacheFind(cache, &thirteen), nullptr);
    EXPECT_EQ(RlOpenGLCacheDestroy(cache), 0u);
}

TEST(OpenGLKinds, NamesMapToKindsExactly)
{
    struct Case
    {
        LtNat32 (*table)(const char *);
        const char *name;
        LtNat32 kind;
    };
    // Matching is exact in case and spacing: "spot" is 4, while "Spot", "spot " and null all get
    // 6, the answer for an unknown light. Each table has its own such number, 10 for backgrounds
    // and 9 for texture spaces. Different names may share a kind, as "uv", "concatenate" and "uv
    // layout" share 3.
    const Case cases[] = {
        {RlOpenGLLightKind, "ambient", 0},
        {RlOpenGLLightKind, "eye", 1},
        {RlOpenGLLightKind, "spot", 4},
        {RlOpenGLLightKind, "sun", 5},
        {RlOpenGLLightKind, "Spot", 6},
        {RlOpenGLLightKind, "spot ", 6},
        {RlOpenGLLightKind, nullptr, 6},
        {RlOpenGLReflectanceKind, "plastic", 0},
        {RlOpenGLReflectanceKind, "surface brightness", 3},
        {RlOpenGLReflectanceKind, "metalic paint", 7},
        {RlOpenGLReflectanceKind, "metallic paint", 8},
        {RlOpenGLBackgroundKind, "plain", 0},
        {RlOpenGLBackgroundKind, "two planes", 4},
        {RlOpenGLBackgroundKind, "none", 9},
        {RlOpenGLBackgroundKind, "", 10},
        {RlOpenGLTextureSpaceKind, "z plane", 2},
        {RlOpenGLTextureSpaceKind, "uv", 3},
        {RlOpenGLTextureSpaceKind, "concatenate", 3},
        {RlOpenGLTextureSpaceKind, "uv layout", 3},
        {RlOpenGLTextureSpaceKind, "local auto axis", 8},
        {RlOpenGLTextureSpaceKind, "UV", 9},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.table(c.name), c.kind) << (c.name ? c.name : "(null)");
}

// A prefix or another case does not count as a match, and a null shader answers 0.
TEST_F(OpenGLModuleTest, ShaderHasArgMatchesWholeArgumentNames)
{
    LtShader coverage = State().coverage;
    EXPECT_EQ(RlOpenGLShaderHasArg(coverage, "coverage"), 1);
    EXPECT_EQ(RlOpenGLShaderHasArg(coverage, "cover"), 0);
    EXPECT_EQ(RlOpenGLShaderHasArg(coverage, "Coverage"), 0);
    EXPECT_EQ(RlOpenGLShaderHasArg(nullptr, "coverage"), 0);
}

TEST_F(OpenGLModuleTest, TextureSizesFitToPowersOfTwoUnderTheCap)
{
    // A capability record stands for the context: its limit is the cap.
    RlOpenGLContext record{};
    record.textureSizeLimit = 1024;
    // The record is a local, so the pointer is taken back at the end of the test.
    State().current = &record;
    struct Case
    {
        LtNat32 size, limit, fit;
    };
    // Sizes round up, 5 to 8, then stay within the smaller of the given limit and the context's
    // 1024. A limit that is no power of two rounds down: 200 under 100 gives 64. The result is
    // never below 2, even for size 0 or a limit of 1.
    const Case cases[] = {{300, 128, 128},    {200, 100, 64},     {5, 4096, 8},       {0, 64, 2},
                          {2, 64, 2},         {3, 64, 4},         {64, 64, 64},       {65, 64, 64},
                          {5000, 4096, 1024}, {1024, 4096, 1024}, {1025, 4096, 1024}, {100, 1, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(RlOpenGLTextureSizeFit(c.size, c.limit), c.fit) << c.size << " under " << c.limit;
    State().current = nullptr;
}

} // namespace
