// The data dictionary and the shading-context accessors.
#include "ShaderDbFixture.h"
#include "limemman.h"

#include <cstring>

namespace
{

// Builds a name history and shared parameter definitions by hand, gives them to the data
// dictionary and looks the definitions up by id, before and after the head is added and after a
// second head is refused. A separate test calls the shading-context accessors on prototypes with
// and without the matching entries. Name records reach the history as untyped memory, so the
// compiler cannot check their field order against what the library reads.
struct NameRecord
{
    uint32_t tag;
    uint32_t shaderClass;
    char *name;
    uint32_t version;
};

RlCollection *DictionaryNames()
{
    RlCollection *history = LiHistoryCreate();
    auto *record = static_cast<NameRecord *>(LiAllocate(sizeof(NameRecord)));
    // Ten letters and the terminating null that strcpy writes.
    record->name = static_cast<char *>(LiAllocate(11));
    std::strcpy(record->name, "dictionary");
    record->tag = 0x1120;
    record->shaderClass = 1;
    record->version = 0x06000300;
    LiHistoryAddElement(history, record);
    return history;
}

// Shared definitions with ids 10 and 20; the second is not owned (flag 0x1
// clear) yet goes with the dictionary all the same.
RlCollection *Shared()
{
    RlCollection *parameters = LiCollectionCreate("dictionary_params");
    RlParameter *a = nullptr, *b = nullptr;
    LtData one = RlDataReal(1, LtTypeFloat), colour{};
    colour.type = LtTypeColour;
    EXPECT_EQ(LiParameterCreate(0x1, LtTypeFloat, 0, "ambient", &one, 0x06000300, 10, &a), 0u);
    EXPECT_EQ(LiParameterCreate(0x0, LtTypeColour, 0, "colour", &colour, 0x06000300, 20, &b), 0u);
    void *both[] = {a, b};
    EXPECT_EQ(LiCollectionAddList(parameters, 2, both), 0u);
    return parameters;
}

class ShaderDictionaryTest : public ShaderDbTest
{};

TEST_F(ShaderDictionaryTest, OneRecordWhateverNumber)
{
    RlDataDictionary *first = LiDataDictionaryGet(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LiDataDictionaryGet(7), first);
    // A non-null start value, so the null checked below must have been written by the lookup. With
    // no head yet, a lookup succeeds and finds nothing; once a head exists, a missing id such as
    // 30 gives 0x20000012 instead.
    RlParameter *found = reinterpret_cast<RlParameter *>(1);
    EXPECT_EQ(LiDataDictionaryFindDefinition(first, 10, &found), 0u);
    EXPECT_EQ(found, nullptr);
    RlCollection *history = reinterpret_cast<RlCollection *>(1);
    EXPECT_EQ(LiDataDictionaryFindHistory(first, "ambient", &history), 0u);
    EXPECT_EQ(history, nullptr);
}

TEST_F(ShaderDictionaryTest, DefinitionsByIdFromTheHead)
{
    RlDataDictionary *d = LiDataDictionaryGet(1);
    ASSERT_EQ(LiDataDictionaryAdd(d, DictionaryNames(), Shared(), nullptr), 0u);
    // The added head is itself a prototype and waits as the pending one, with class 0x5000D.
    LtShaderPrototype head = RlShaderPrototypeGetPending();
    ASSERT_NE(head, nullptr);
    LtData out{};
    LiShaderPrototypeEnquire(head, 0x9B0002, nullptr, &out);
    EXPECT_EQ(out.value.n32, 0x5000Du);
    RlParameter *found = nullptr;
    ASSERT_EQ(LiDataDictionaryFindDefinition(d, 20, &found), 0u);
    ASSERT_NE(found, nullptr);
    LiParameterEnquire(found, 2, &out);
    EXPECT_STREQ(out.value.str, "colour");
    EXPECT_EQ(LiDataDictionaryFindDefinition(d, 30, &found), 0x20000012u);
    EXPECT_EQ(found, nullptr);
    // A second head is refused and the first stays.
    RlCollection *names = DictionaryNames();
    EXPECT_EQ(LiDataDictionaryAdd(d, names, nullptr, nullptr), 0x20000102u);
    // The failed lookup of id 30 left found null, so a non-null result here comes from the first
    // head's definitions.
    ASSERT_EQ(LiDataDictionaryFindDefinition(d, 10, &found), 0u);
    EXPECT_NE(found, nullptr);
    // The refused add did not take the history, so it is destroyed here. The name must go before
    // its record, which holds the only pointer to it.
    LiHistoryDestroy(names, [](void *e, int) {
        LiDeallocate(static_cast<NameRecord *>(e)->name);
        LiDeallocate(e);
        return LtStatus(0);
    });
}

TEST_F(ShaderDictionaryTest, ACommittedHeadIsReleasedOnce)
{
    RlDataDictionary *d = LiDataDictionaryGet(1);
    ASSERT_EQ(LiDataDictionaryAdd(d, DictionaryNames(), Shared(), nullptr), 0u);
    // Moves the head from pending to registered. The test releases nothing itself: that is left to
    // the termination in TearDown, which must return 0.
    EXPECT_EQ(LiShaderPrototypeCommit(0), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x5000D, "dictionary"), 1);
}

struct Seen
{
    void *context = nullptr;
    void *result = nullptr;
    int calls = 0;
};

// Global because ReadVariable is called through a plain function pointer and has no other place to
// record what it got.
Seen g_seen;

LtStatus ReadVariable(void *context, void *result)
{
    g_seen.context = context;
    g_seen.result = result;
    ++g_seen.calls;
    // Not 0, so the test can tell that an accessor passes on the entry's own status.
    return 0x20000000;
}

TEST_F(ShaderDictionaryTest, AccessorsForwardToTheirEntries)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = 0x50001,
                                   .name = "context",
                                   .entries = {{100, reinterpret_cast<LtFunc>(ReadVariable)},
                                               {146, reinterpret_cast<LtFunc>(ReadVariable)}}}),
              0u);
    ASSERT_EQ(FakeShaderPlain(), 0u);
    int context = 0;
    double result[3] = {};
    RlShaderAccessor with{RlShaderPrototypeFind(0x50001, "context"), &context};
    RlShaderAccessor without{RlShaderPrototypeFind(0x50001, "plain"), &context};
    // Three ways lead to 0x40000022 without a call: a null record, a prototype with no such
    // entries, and one that has entries 100 and 146 but not the one asked for.
    struct Case
    {
        LtStatus (*accessor)(RlShaderAccessor *, void *);
        RlShaderAccessor *record;
        LtStatus status;
        int calls;
    } cases[] = {
        {LiShaderContextGetCi, nullptr, 0x40000022, 0}, {LiShaderContextGetCi, &without, 0x40000022, 0},
        {LiShaderContextGetCi, &with, 0x20000000, 1},   {LiShaderContextGetys, &with, 0x20000000, 1},
        {LiShaderContextGetxs, &with, 0x40000022, 0},   {LiShaderContextGetsample_type, &with, 0x40000022, 0},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the count covers a single accessor call.
        g_seen = {};
        EXPECT_EQ(c.accessor(c.record, result), c.status);
        EXPECT_EQ(g_seen.calls, c.calls);
        if (c.calls) {
            // The entry must get the context held in the record, not the record itself, and the
            // caller's result pointer unchanged.
            EXPECT_EQ(g_seen.context, &context);
            EXPECT_EQ(g_seen.result, result);
        }
    }
}

} // namespace
