// Argument definitions in tagged archives: a parameter of every type that
// has a constraint tag is written, read back and written again to the same
// bytes (checked with cmp); hand-made elements show the defaults of absent
// attributes and the refusal of misplaced or miscounted children.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "LcArchiveOptions.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liiomgr.h"
#include "lirlaio.h"
#include "ss_param.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The helpers below call these directly: Write and Read each handle one archive holding a single
// value, and WriteElement uses the third to nest children inside an element already begun.
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// An element written as given: its code, attributes and children. The test
// tag 0x170070 writes it, so elements of the definition tags can be made
// with any attributes.
struct Element
{
    LtNat32 code;
    // Attribute number and value. A value made by Array only borrows its elements, so the vector
    // behind it must outlive every Write of the element.
    std::vector<std::pair<LtNat32, LtData>> attributes;
    std::vector<Element> children;
};

// The code 0x170070 only selects this callback. The element begun carries e->code, so a value
// written under the test tag reads back as a real definition, for instance as 0x10001. Statuses
// are ORed, so an early failure still shows after later steps succeed.
LtStatus WriteElement(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *e = static_cast<Element *>(value);
    LtStatus status = 0;
    // The attributes are filled in before the element begins, because beginning it is the call
    // that takes them.
    for (auto &a : e->attributes)
        status |= RlArchiveAttributeSet(attributes, a.first, &a.second, 0);
    status |= RlArchiveWriterBeginElement(writer, e->code, attributes);
    // A child goes back through the test tag instead of a direct recursive call, so this callback
    // is entered again with the attributes argument the archive code supplies for that child.
    for (auto &child : e->children)
        status |= RlArchiveWriteByTagCode(0x170070, writer, 0, 0, &child);
    return status;
}

// The status the children of a holder element ended with.
LtStatus g_childStatus = 0;

LtStatus EndHolder(LcElementFrame *, LtStatus status)
{
    // The status is kept here and 0 is answered, so a refused child does not become the holder's
    // own failure. EndedWith relies on this when it expects the whole read to answer 0.
    g_childStatus = status;
    return 0;
}

class ArgDefArchive : public CryptoTest
{
protected:
    void SetUp() override
    {
        // Order matters: the modules are installed between initialising and starting the system,
        // and the two test tags are registered only once it runs.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        ASSERT_NE(RlArchiveUserTagRegister(0x170070, "TestElement", nullptr, nullptr, WriteElement, nullptr,
                                           nullptr, nullptr, nullptr),
                  nullptr);
        // A holder whose end records what its children ended with.
        ASSERT_NE(RlArchiveUserTagRegister(0x170071, "TestHolder", nullptr, EndHolder, nullptr, nullptr,
                                           nullptr, nullptr, nullptr),
                  nullptr);
        // The status is a global shared by all the tests, so each one starts from 0.
        g_childStatus = 0;
    }
};

// Writes one value as a whole archive. The code picks the tag and so decides what value must point
// at: an RlParameter for 0x10001, an Element for 0x170070.
Bytes Write(int32_t code, void *value, LtStatus expected = 0)
{
    auto *source = new LcDataSourceMemory;
    RlArchiveValue record;
    record.code = code;
    record.value = value;
    EXPECT_EQ(RlArchiveWriteValue(source, &record), expected);
    // Writing is closed before the buffer is looked at, and the bytes are copied out before
    // Release gives up the source that owns them.
    source->CloseWriting();
    Bytes bytes(source->Buffer()->Data(), source->Buffer()->Data() + source->Buffer()->Length());
    source->Release();
    return bytes;
}

// The record in out belongs to the caller, who must either free it with LcValueRing::FreeValue or
// take its value over, as ReadParameter does.
LtStatus Read(const Bytes &bytes, RlArchiveValue &out)
{
    auto *source = new LcDataSourceMemory;
    source->Buffer()->Write(bytes.data(), static_cast<LtNat32>(bytes.size()));
    LtStatus status = RlArchiveReadValue(source, &out);
    source->Release();
    return status;
}

// A parameter read back from an archive, or none; the archive's record is
// handed over to the caller.
RlParameter *ReadParameter(const Bytes &bytes, LtStatus expected = 0)
{
    RlArchiveValue out;
    EXPECT_EQ(Read(bytes, out), expected);
    // A refused definition leaves another code in the record, such as -1. The record is then freed
    // here and the caller sees only a null pointer, whatever the reason was.
    if (out.code != 0x10001) {
        LcValueRing::FreeValue(out);
        return nullptr;
    }
    // The record is not freed on this path. The caller ends the parameter with LiParameterDestroy.
    return static_cast<RlParameter *>(out.value);
}

// cmp over two files of a folder made for the test: the exit status says
// whether the archives are the same bytes.
bool SameBytesByCmp(const Bytes &a, const Bytes &b)
{
    // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zurtkit-argdef-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string first = std::string(folder) + "/a", second = std::string(folder) + "/b";
    // The stream is a temporary destroyed at the end of the statement, so the file is flushed and
    // closed before cmp opens it.
    std::ofstream(first, std::ios::binary).write(reinterpret_cast<const char *>(a.data()), a.size());
    std::ofstream(second, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), b.size());
    const std::string command = "cmp -s " + first + " " + second;
    // cmp exits with 0 only for equal files. A difference, an unreadable file or a missing cmp
    // program all give a non-zero result and count as not the same.
    const int result = std::system(command.c_str());
    std::remove(first.c_str());
    std::remove(second.c_str());
    // rmdir removes only an empty folder, so both files have to go first.
    rmdir(folder);
    return result == 0;
}

// Builds the array in the kit's own memory because it is handed to a constraint and no test frees
// it afterwards. The elements are copied into raw storage, so T must be a plain type such as the
// integers and doubles used here.
template <typename T>
T *KitArray(std::initializer_list<T> values)
{
    auto *a = static_cast<T *>(LiAllocate(values.size() * sizeof(T)));
    std::copy(values.begin(), values.end(), a);
    return a;
}

// Wraps an address without copying what it points at. The type can be overridden for arguments
// that need a particular one, as the flag array in RangeOf does with 17.
LtData Pointer(void *p, LtNat32 type = LtTypeGenericPtr)
{
    LtData d{};
    d.type = type;
    d.value.ptr = p;
    return d;
}

// The count is in elements, not bytes, and the memory is only borrowed. The tests pass type 25
// with doubles, 23 with 32-bit integers and 32 with text pointers.
LtData Array(LtNat32 type, LtNat32 count, void *elements)
{
    LtData d{};
    d.type = type;
    d.value.arr.count = count;
    d.value.arr.elements = elements;
    return d;
}

// Makes a constraint of type number 1. Each of the count components takes a lower and an upper
// bound, side by side, and flags holds one entry per bound in the same order: count 1 needs 2
// bounds and 2 flags, count 3 needs 6 and 6. The lengths are not checked here, so the caller must
// match them.
RlParamConstraint *RangeOf(LtNat32 dataType, LtNat32 count, void *bounds, std::vector<LtBoolean> flags)
{
    RlParamConstraint *c = LiParamConstraintCreate(dataType, 1);
    EXPECT_NE(c, nullptr);
    auto *f = static_cast<LtBoolean *>(LiAllocate(flags.size() * sizeof(LtBoolean)));
    std::copy(flags.begin(), flags.end(), f);
    LtData n = Nat(count), b = Pointer(bounds), fl = Pointer(f, 17);
    // The arguments are positional (count, bounds, flags), and the null pointer ends the list.
    const LtData *args[] = {&n, &b, &fl, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

// The type number decides how the values are understood: the tests use 2 for a list of allowed
// enumeration or shader values and 4 for bit-field masks.
RlParamConstraint *ListOf(LtNat32 dataType, LtNat32 typeNumber, std::initializer_list<LtNat32> values)
{
    RlParamConstraint *c = LiParamConstraintCreate(dataType, typeNumber);
    EXPECT_NE(c, nullptr);
    LtData n = Nat(static_cast<LtNat32>(values.size())), v = Pointer(KitArray(values));
    const LtData *args[] = {&n, &v, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

// Makes a constraint of type number 3. The pointer table and each text are separate kit
// allocations, so nothing in the constraint points at the caller's literals.
RlParamConstraint *TextsOf(std::initializer_list<const char *> texts)
{
    RlParamConstraint *c = LiParamConstraintCreate(LtTypeString, 3);
    auto **a = static_cast<char **>(LiAllocate(texts.size() * sizeof(char *)));
    size_t i = 0;
    for (const char *t : texts) {
        // The length is in bytes plus one for the terminator: the entry "l\xC3\xA9" is three bytes
        // of UTF-8 for two characters and needs four.
        a[i] = static_cast<char *>(LiAllocate(std::strlen(t) + 1));
        std::strcpy(a[i++], t);
    }
    LtData n = Nat(static_cast<LtNat32>(texts.size())), v = Pointer(a);
    const LtData *args[] = {&n, &v, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

// Puts the constraint's type number in front of its text, so two constraints that print alike but
// differ in kind still compare unequal. A range of type 1 gives "1 { [ ... ] }".
std::string ConstraintText(RlParameter *p, LtNat32 slot)
{
    LtData c{};
    EXPECT_EQ(LiParameterEnquire(p, slot, &c), 0u);
    // An empty slot gives a fixed word, so a parameter without a constraint there matches its copy
    // only if the copy has none either.
    if (!c.value.ptr)
        return "none";
    LtData type{}, text{};
    LiParamConstraintEnquire(static_cast<RlParamConstraint *>(c.value.ptr), 1, &type);
    LiParamConstraintEnquire(static_cast<RlParamConstraint *>(c.value.ptr), 0, &text);
    return std::to_string(type.value.n32) + " " + text.value.str;
}

// One row of the round-trip table. A default whose type is 0 means the parameter is created
// without one, and a null maker leaves that slot empty. The slots hold makers, not finished
// constraints, so each constraint is built just before it is attached to its parameter.
struct Case
{
    const char *what;
    LtNat32 type;
    LtData defaultValue;
    RlParamConstraint *(*constraint4)();
    RlParamConstraint *(*constraint3)();
};

// Reals are taken from d and all other single values from n; the unused argument is ignored.
LtData Value(LtNat32 type, double d = 0, LtNat32 n = 0)
{
    LtData v{};
    v.type = type;
    if (type == LtTypeFloat || type == LtTypeDouble)
        v.value.d = d;
    else if (type == LtTypeColour || type == LtTypeVector || type == LtTypePoint)
        v.value.v[0] = d, v.value.v[1] = d / 2, v.value.v[2] = d / 4;
    else
        v.value.n32 = n;
    return v;
}

// Equal bytes alone would not prove enough: a part dropped by the first write is missing from both
// archives and they still match. The enquiries on the original and the copy after the byte
// comparison catch such a loss.
TEST_F(ArgDefArchive, EveryConstraintTagRoundTripsToTheSameBytes)
{
    const Case cases[] = {
        {"int32", LtTypeInt32, Value(LtTypeInt32, 0, static_cast<LtNat32>(-2)),
         [] {
             return RangeOf(LtTypeInt32, 1, KitArray<int32_t>({-5, 5}), {1, 1});
         },
         [] {
             return RangeOf(LtTypeInt32, 1, KitArray<int32_t>({0, 0}), {1, 0});
         }},
        {"nat32", LtTypeNat32, Value(LtTypeNat32, 0, 7),
         [] {
             return RangeOf(LtTypeNat32, 1, KitArray<uint32_t>({0, 4000000000u}), {0, 1});
         },
         nullptr},
        {"nat8", LtTypeNat8, Value(LtTypeNat32, 0, 9),
         [] {
             return RangeOf(LtTypeNat32, 1, KitArray<uint32_t>({1, 200}), {1, 1});
         },
         nullptr},
        {"float", LtTypeFloat, Value(LtTypeFloat, 0.75),
         [] {
             return RangeOf(LtTypeFloat, 1, KitArray<double>({0.5, 2}), {1, 1});
         },
         nullptr},
        {"double", LtTypeDouble, Value(LtTypeFloat, 1.5),
         [] {
             return RangeOf(LtTypeDouble, 1, KitArray<double>({-1e300, 0}), {1, 0});
         },
         nullptr},
        {"colour", LtTypeColour, Value(LtTypeColour, 1),
         [] {
             return RangeOf(LtTypeColour, 3, KitArray<double>({0, 1, 0, 1, 0, 0.5}), {1, 1, 1, 1, 0, 1});
         },
         nullptr},
        {"vector", LtTypeVector, Value(LtTypeVector, -1),
         [] {
             return RangeOf(LtTypeVector, 3, KitArray<double>({-1, 1, -1, 1, -1, 1}), {1, 1, 1, 1, 1, 1});
         },
         nullptr},
        {"point", LtTypePoint, Value(LtTypePoint, 3),
         [] {
             return RangeOf(LtTypePoint, 3, KitArray<double>({0, 0, 0, 0, 0, 0}), {1, 0, 1, 0, 1, 0});
         },
         nullptr},
        {"double point", 42, LtData{},
         [] {
             return RangeOf(42, 3, KitArray<double>({-1, 1, -2, 2, -3, 3}), {1, 1, 1, 0, 0, 1});
         },
         nullptr},
        {"double vector", 43, LtData{},
         [] {
             return RangeOf(43, 3, KitArray<double>({0, 1, 0, 1, 0, 1}), {1, 1, 1, 1, 1, 1});
         },
         nullptr},
        {"enum", LtTypeEnum, Value(LtTypeEnum, 0, 2),
         [] {
             return ListOf(LtTypeEnum, 2, {1, 2, 3});
         },
         nullptr},
        {"bitfield", LtTypeBitfield, Value(LtTypeBitfield, 0, 4),
         [] { return ListOf(LtTypeBitfield, 4, {5}); },
         [] {
             return ListOf(LtTypeBitfield, 4, {1, 6});
         }},
        {"string", LtTypeString, RlDataText("low"),
         [] {
             return TextsOf({"low", "high", "l\xC3\xA9"});
         },
         nullptr},
        {"shader", LtTypeShader, LtData{},
         [] {
             return ListOf(LtTypeShader, 2, {7, 9});
         },
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RlParameter *p = nullptr;
        ASSERT_EQ(LiParameterCreate(0x1, c.type, 3, c.what, c.defaultValue.type ? &c.defaultValue : nullptr,
                                    0x07020300, 77, &p),
                  0u);
        // The slot number is also the enquiry code that ConstraintText later uses to fetch the
        // constraint.
        for (LtNat32 slot : {4u, 3u}) {
            RlParamConstraint *(*make)() = slot == 4 ? c.constraint4 : c.constraint3;
            if (!make)
                continue;
            // The new constraint is never freed here after the override; only the parameter is
            // destroyed at the end.
            LtData held = Pointer(make());
            ASSERT_EQ(LiParameterOverride(p, slot, &held), 0u);
        }
        // Two languages are stored, so the later enquiry for "fra" shows that the text is chosen
        // by language and not just taken from the first entry.
        LtData eng = RlDataText("enu"), fra = RlDataText("fra"), shown = RlDataText("shown name"),
               montre = RlDataText("nom montr\xC3\xA9");
        ASSERT_EQ(LiParameterSetArg(p, "RLD:locale name", &eng, &shown), 0u);
        ASSERT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &montre), 0u);
        const char *names[] = {"one", "two"};
        LtData list = Array(32, 2, names);
        ASSERT_EQ(LiParameterSetArg(p, "RLD:enum names", &fra, &list), 0u);

        const Bytes first = Write(0x10001, p);
        RlParameter *back = ReadParameter(first);
        ASSERT_NE(back, nullptr);
        const Bytes second = Write(0x10001, back);
        // The second comparison does not depend on temporary files or on cmp, so if only the first
        // one fails, the trouble lies in running cmp and not in the archives.
        EXPECT_TRUE(SameBytesByCmp(first, second));
        EXPECT_EQ(first, second);
        for (LtNat32 code : {0u, 1u, 2u, 6u, 7u, 22u}) {
            LtData a{}, b{};
            ASSERT_EQ(LiParameterEnquire(p, code, &a), 0u);
            ASSERT_EQ(LiParameterEnquire(back, code, &b), 0u);
            // Starts at 0, so a comparison that fails without setting it cannot pass as equal.
            int equal = 0;
            EXPECT_EQ(LiDataCompare(&a, &b, &equal), 0u);
            EXPECT_EQ(equal, 1) << "enquiry " << code;
        }
        // The default is compared apart from the loop to give its failure a message of its own.
        // Rows without a default compare two empty answers.
        LtData a{}, b{};
        ASSERT_EQ(LiParameterEnquire(p, 5, &a), 0u);
        ASSERT_EQ(LiParameterEnquire(back, 5, &b), 0u);
        int equal = 0;
        EXPECT_EQ(LiDataCompare(&a, &b, &equal), 0u);
        EXPECT_EQ(equal, 1) << "default";
        EXPECT_EQ(ConstraintText(back, 4), ConstraintText(p, 4));
        EXPECT_EQ(ConstraintText(back, 3), ConstraintText(p, 3));
        // The argument works both ways: it carries the language in and the answer out. It
        // therefore has to be set to "fra" again before the next enquiry.
        LtData locale = RlDataText("fra");
        ASSERT_EQ(LiParameterEnquire(back, 8, &locale), 0u);
        EXPECT_STREQ(locale.value.str, "nom montr\xC3\xA9");
        locale = RlDataText("fra");
        ASSERT_EQ(LiParameterEnquire(back, 10, &locale), 0u);
        ASSERT_EQ(locale.value.arr.count, 2u);
        EXPECT_STREQ(static_cast<char **>(locale.value.arr.elements)[1], "two");
        LiParameterDestroy(back, 0);
        LiParameterDestroy(p, 0);
    }
}

// Guards against a mask coming back as a plain list of values, in which 4 would be refused because
// only 5 is listed.
TEST_F(ArgDefArchive, ConstraintsReadBackAsTheirOwnType)
{
    // A bit-field mask stays a bit-field constraint: it accepts 4 under 5.
    RlParameter *p = nullptr;
    ASSERT_EQ(LiParameterCreate(0x1, LtTypeBitfield, 0, "mask", nullptr, 0x07020300, 1, &p), 0u);
    LtData held = Pointer(ListOf(LtTypeBitfield, 4, {5}));
    ASSERT_EQ(LiParameterOverride(p, 4, &held), 0u);
    RlParameter *back = ReadParameter(Write(0x10001, p));
    ASSERT_NE(back, nullptr);
    LtData c{};
    ASSERT_EQ(LiParameterEnquire(back, 4, &c), 0u);
    // 5 is binary 101 and 4 is binary 100, so every bit of 4 lies inside the mask and the check
    // must answer valid.
    LtData four = Nat(4, LtTypeBitfield);
    int valid = 0;
    EXPECT_EQ(LiParamConstraintCheckValue(static_cast<RlParamConstraint *>(c.value.ptr), &four, &valid), 0u);
    EXPECT_EQ(valid, 1);
    LiParameterDestroy(back, 0);
    LiParameterDestroy(p, 0);
}

// The definition is created with 0x4 where the round-trip test uses 0x1. With these type bits the
// default 7 and the locale name are given to the parameter but are not in the copy, while the type
// bits themselves survive.
TEST_F(ArgDefArchive, ADefinitionWithoutSavedPartsKeepsItsSixAttributes)
{
    RlParameter *p = nullptr;
    LtData seven = Nat(7, LtTypeInt32);
    ASSERT_EQ(LiParameterCreate(0x4, LtTypeInt32, 0, "plain", &seven, 0x07020300, 5, &p), 0u);
    LtData eng = RlDataText("enu"), shown = RlDataText("shown");
    ASSERT_EQ(LiParameterSetArg(p, "RLD:locale name", &eng, &shown), 0u);
    RlParameter *back = ReadParameter(Write(0x10001, p));
    ASSERT_NE(back, nullptr);
    LtData out{};
    ASSERT_EQ(LiParameterEnquire(back, 0, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x4u);
    // Read straight from the structure, so the test sees that nothing was stored and not merely
    // what an enquiry would answer.
    EXPECT_EQ(back->defaultValue, nullptr);
    EXPECT_EQ(back->locales, nullptr);
    LiParameterDestroy(back, 0);
    LiParameterDestroy(p, 0);
}

// The element has only attribute 1, the data type, and attribute 2, the name. The version expected
// back, 0x07040300, differs from the 0x07020300 the other tests pass in, so it can only come from
// the reader's default.
TEST_F(ArgDefArchive, AbsentVersionAndTypeBitsTakeTheirDefaults)
{
    Element e{0x10001, {{1, Nat(LtTypeInt32, LtTypeEnum)}, {2, RlDataText("bare")}}, {}};
    RlParameter *p = ReadParameter(Write(0x170070, &e));
    ASSERT_NE(p, nullptr);
    LtData out{};
    ASSERT_EQ(LiParameterEnquire(p, 6, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x07040300u);
    ASSERT_EQ(LiParameterEnquire(p, 0, &out), 0u);
    EXPECT_EQ(out.value.n32, 1u);
    LiParameterDestroy(p, 0);
}

TEST_F(ArgDefArchive, MisplacedAndMiscountedChildrenAreRefused)
{
    // A locale text outside a definition: refused, both texts freed.
    Element outside{0x10010, {{2, RlDataText("shown")}, {1, RlDataText("enu")}}, {}};
    RlArchiveValue out;
    // The read itself answers 0 although the element is refused, so the refusal has to be checked
    // on the record. The element's own status is looked at through a holder in a later test.
    EXPECT_EQ(Read(Write(0x170070, &outside), out), 0u);
    EXPECT_EQ(out.code, -1) << "nothing is handed back";
    EXPECT_EQ(out.value, nullptr);

    // A colour range of 11 values instead of 12.
    std::vector<double> eleven(11, 0.5);
    // A range is stored with four values per component, so three colour components need 12. A
    // sound locale text follows the bad range, which shows that a good later child does not rescue
    // the definition.
    Element colour{
        0x10001,
        {{1, Nat(LtTypeColour, LtTypeEnum)}, {2, RlDataText("tint")}, {11, Nat(1, LtTypeBitfield)}},
        {{0x10007, {{0, Array(25, 11, eleven.data())}}, {}},
         {0x10010, {{2, RlDataText("teinte")}, {1, RlDataText("fra")}}, {}}}};
    EXPECT_EQ(ReadParameter(Write(0x170070, &colour)), nullptr);
    std::vector<double> twelve(12, 0.5);
    // Only the array is exchanged and the rest of the element stays as it was, so the success that
    // follows proves the count was the cause of the refusal.
    colour.children[0].attributes[0].second = Array(25, 12, twelve.data());
    RlParameter *p = ReadParameter(Write(0x170070, &colour));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ConstraintText(p, 4), "1 { [ 0.5, 0.5 ], [ 0.5, 0.5 ], [ 0.5, 0.5 ] }");
    LiParameterDestroy(p, 0);

    // A constraint's slot other than 3 or 4, and an array of another type.
    Element slot{0x10001,
                 {{1, Nat(LtTypeEnum, LtTypeEnum)}, {2, RlDataText("mode")}},
                 {{0x1000C, {{1, Nat(9, LtTypeEnum)}, {0, Array(27, 1, twelve.data())}}, {}}}};
    // One bad constraint child costs the whole definition: its type and name are well formed, yet
    // no parameter comes back.
    EXPECT_EQ(ReadParameter(Write(0x170070, &slot)), nullptr);
}

// The status a definition element ends with inside a holder, which the
// archive reader hands to the holder.
LtStatus EndedWith(const Element &definition)
{
    // The definition is copied into the holder, but array values still point at the caller's
    // vectors.
    Element holder{0x170071, {}, {definition}};
    RlArchiveValue out;
    // No expected status has this value, so a holder whose end is never reached cannot be mistaken
    // for one whose child ended with 0.
    g_childStatus = 0xFFFFFFFF;
    // Answers 0 even for a damaged definition, because EndHolder records the child's status and
    // does not pass it on.
    EXPECT_EQ(Read(Write(0x170070, &holder), out), 0u);
    LcValueRing::FreeValue(out);
    return g_childStatus;
}

TEST_F(ArgDefArchive, DamagedDefinitionsEndWithTheirStatus)
{
    // Declared before the elements because these keep bare pointers into them until the last
    // archive is written.
    std::vector<double> eleven(11, 0.5), four(4, 1.0);
    std::vector<int32_t> ints(5, 1);
    const Element colour{0x10001,
                         {{1, Nat(LtTypeColour, LtTypeEnum)}, {2, RlDataText("tint")}},
                         {{0x10007, {{0, Array(25, 11, eleven.data())}}, {}}}};
    // One component needs four values, so five are one too many.
    const Element int32{0x10001,
                        {{1, Nat(LtTypeInt32, LtTypeEnum)}, {2, RlDataText("level")}},
                        {{0x10002, {{0, Array(23, 5, ints.data())}}, {}}}};
    const Element localeOutside{0x10010, {{2, RlDataText("shown")}, {1, RlDataText("enu")}}, {}};
    const Element namesOutside{0x10011, {{1, RlDataText("enu")}}, {}};
    const Element constraintOutside{0x10005, {{0, Array(25, 4, four.data())}}, {}};
    const Element noName{0x10001, {{1, Nat(LtTypeInt32, LtTypeEnum)}}, {}};
    const Element good{0x10001, {{1, Nat(LtTypeInt32, LtTypeEnum)}, {2, RlDataText("fine")}}, {}};
    // Two kinds of refusal are told apart: 0x20000012 for a definition whose own content is wrong,
    // and 2 for an element standing outside the definition it belongs to. The sound row shows that
    // a good definition really ends with 0 in the same holder.
    const struct
    {
        const char *what;
        const Element *element;
        LtStatus status;
    } cases[] = {{"11 values for 3 components", &colour, 0x20000012},
                 {"5 values for 1 component", &int32, 0x20000012},
                 {"locale text outside a definition", &localeOutside, 2},
                 {"name list outside a definition", &namesOutside, 2},
                 {"constraint outside a definition", &constraintOutside, 2},
                 {"definition without a name", &noName, 0x20000012},
                 {"sound definition", &good, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(EndedWith(*c.element), c.status) << c.what;
    }
}

// Cuts the archive at its last byte, in the middle and within its first few bytes. Each time the
// reader must report a failure and must not hand back a half-built parameter.
TEST_F(ArgDefArchive, TruncatedArchivesGiveNoDefinition)
{
    RlParameter *p = nullptr;
    LtData seven = Nat(7, LtTypeInt32);
    ASSERT_EQ(LiParameterCreate(0x1, LtTypeInt32, 0, "cut", &seven, 0x07020300, 5, &p), 0u);
    LtData held = Pointer(RangeOf(LtTypeInt32, 1, KitArray<int32_t>({0, 9}), {1, 1}));
    ASSERT_EQ(LiParameterOverride(p, 4, &held), 0u);
    const Bytes whole = Write(0x10001, p);
    // The bytes are an independent copy, so the parameter can go before they are read.
    LiParameterDestroy(p, 0);
    for (size_t cut : {whole.size() - 1, whole.size() / 2, size_t(12), size_t(3)}) {
        RlArchiveValue out;
        Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // Only bit 2 is tested, since other bits may be set alongside it in the status.
        EXPECT_NE(Read(part, out) & 2, 0u) << cut;
        EXPECT_NE(out.code, 0x10001) << cut;
        // Whatever record the failed read left is released, as Read makes the caller its owner.
        LcValueRing::FreeValue(out);
    }
}

// Comparing the pointers shows that the second start kept the registered tag object. A check for
// non-null alone would also pass if the tag had been replaced.
TEST_F(ArgDefArchive, StartingTwiceRegistersTheTagsOnce)
{
    LcTagIntBase *tag = RlArchiveTagFind(0x10001);
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(RlArchiveTagFind(0x10001), tag);
    // The range includes both ends, so 14 further codes are looked up.
    for (LtNat32 code = 0x10002; code <= 0x1000F; ++code) {
        EXPECT_NE(RlArchiveTagFind(code), nullptr) << std::hex << code;
    }
}

// Writes the fuzz target's seeds into the folder named by
// ZURTKIT_ARGDEF_SEEDS: run by hand with --gtest_also_run_disabled_tests.
TEST_F(ArgDefArchive, DISABLED_WriteFuzzSeeds)
{
    const char *folder = std::getenv("ZURTKIT_ARGDEF_SEEDS");
    // The folder must be named and must already exist, since opening a file stream does not create
    // folders.
    ASSERT_NE(folder, nullptr);
    RlParameter *p = nullptr;
    // Gives the components 0.5, 0.25 and 0.125, all inside the range of 0 to 1 set below.
    LtData half = Value(LtTypeColour, 0.5);
    ASSERT_EQ(LiParameterCreate(0x1, LtTypeColour, 0, "tint", &half, 0x07020300, 3, &p), 0u);
    LtData held = Pointer(RangeOf(LtTypeColour, 3, KitArray<double>({0, 1, 0, 1, 0, 1}), {1, 1, 1, 1, 1, 1}));
    ASSERT_EQ(LiParameterOverride(p, 4, &held), 0u);
    LtData fra = RlDataText("fra"), shown = RlDataText("teinte");
    ASSERT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &shown), 0u);
    const char *names[] = {"un", "deux"};
    LtData list = Array(32, 2, names);
    ASSERT_EQ(LiParameterSetArg(p, "RLD:enum names", &fra, &list), 0u);
    RlParameter *s = nullptr;
    LtData low = RlDataText("low");
    ASSERT_EQ(LiParameterCreate(0x1, LtTypeString, 0, "level", &low, 0x07020300, 4, &s), 0u);
    // The variable is reused for the second parameter; the first constraint was already handed
    // over with the override of p. This one goes into slot 3, so the seeds cover both slots.
    held = Pointer(TextsOf({"low", "high"}));
    ASSERT_EQ(LiParameterOverride(s, 3, &held), 0u);
    // The options apply to the writes that follow, so they are set before each pass. Two flag
    // values and two parameters give four files, from colour-flags0 to strings-flags2.
    for (LtNat32 flags : {0u, 2u}) {
        RlArchiveBinaryOptions options;
        options.pageFlags = flags;
        options.exponent = 8;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        const struct
        {
            const char *name;
            RlParameter *p;
        } seeds[] = {{"colour", p}, {"strings", s}};
        for (const auto &seed : seeds) {
            Bytes bytes = Write(0x10001, seed.p);
            std::ofstream(std::string(folder) + "/" + seed.name + "-flags" + std::to_string(flags),
                          std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        }
    }
    // Both parameters are written once in each pass, so they may be destroyed only after the loop.
    LiParameterDestroy(p, 0);
    LiParameterDestroy(s, 0);
}

} // namespace
