// Parameters, their constraints and histories: creation rules, defaults in
// the transfer type, shared constraints, locale texts, the built-in
// constraint types' checks and texts, and which definition a history
// answers at a version.
#include "KitTestFixture.h"
#include "limemman.h"
#include "ss_param.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

class Parameters : public KitTest
{
protected:
    // Recording begins once the base class has started the kit, so messages from the start are not
    // counted by the tests.
    void SetUp() override
    {
        KitTest::SetUp();
        RecordDiagnostics();
    }
};

// The number goes into value.d as a double even when the type says LtTypeFloat, which is the form
// the default tests below expect to get back.
LtData Real(double v, LtNat32 type = LtTypeFloat)
{
    LtData d{};
    d.type = type;
    d.value.d = v;
    return d;
}

LtData Pointer(void *p, LtNat32 type = LtTypeGenericPtr)
{
    LtData d{};
    d.type = type;
    d.value.ptr = p;
    return d;
}

// A failed creation is reported but does not stop the test, and the caller then gets null.
RlParameter *Make(LtNat32 type, const char *name = "p", LtNat32 version = 0x07000300, LtNat32 uid = 1)
{
    RlParameter *p = nullptr;
    EXPECT_EQ(LiParameterCreate(1, type, 0, name, nullptr, version, uid, &p), 0u);
    return p;
}

// Takes the array from the kit's allocator, and the tests do not free it after handing it to
// LiParamConstraintModify. The memory is raw when the values are copied in, so T has to be a plain
// type such as int32_t or double.
template <typename T>
T *KitArray(std::initializer_list<T> values)
{
    auto *a = static_cast<T *>(LiAllocate(values.size() * sizeof(T)));
    std::copy(values.begin(), values.end(), a);
    return a;
}

// Gives each text its own kit allocation with room for the terminator, so no string literal ends
// up in a constraint.
char **KitTexts(std::initializer_list<const char *> texts)
{
    auto **a = static_cast<char **>(LiAllocate(texts.size() * sizeof(char *)));
    size_t i = 0;
    for (const char *t : texts) {
        a[i] = static_cast<char *>(LiAllocate(std::strlen(t) + 1));
        std::strcpy(a[i++], t);
    }
    return a;
}

// A range with one component; a missing bound is given as nullopt-like NaN.
RlParamConstraint *Range(LtNat32 type, std::initializer_list<int32_t> bounds,
                         std::initializer_list<LtBoolean> flags, LtNat32 count)
{
    RlParamConstraint *c = LiParamConstraintCreate(type, 1);
    EXPECT_NE(c, nullptr);
    // Bounds come as minimum then maximum, with one flag for each. A flag of 0 leaves that side
    // open whatever number stands in the bound: {0, 10} with flags {0, 1} prints as "[ -inf, 10
    // ]".
    LtData n = Nat(count), b = Pointer(KitArray(bounds)), f = Pointer(KitArray(flags), 17);
    // The argument list has no count and ends at the null pointer.
    const LtData *args[] = {&n, &b, &f, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

// Passes a count and the values but no names, so an enumeration made here prints its numbers.
RlParamConstraint *Values(LtNat32 dataType, LtNat32 typeNumber, std::initializer_list<LtNat32> values)
{
    RlParamConstraint *c = LiParamConstraintCreate(dataType, typeNumber);
    EXPECT_NE(c, nullptr);
    LtData n = Nat(static_cast<LtNat32>(values.size())), v = Pointer(KitArray(values));
    const LtData *args[] = {&n, &v, nullptr};
    EXPECT_EQ(LiParamConstraintModify(c, args), 0u);
    return c;
}

LtStatus AlwaysValid(RlParamConstraint *, const LtData *, int *valid)
{
    *valid = 1;
    return 0;
}

// Sets no field of the new record, so the type number that enquiry 1 later answers is filled in by
// the kit.
RlParamConstraint *CreatePlain(LtNat32)
{
    return static_cast<RlParamConstraint *>(LiAllocate(sizeof(RlParamConstraint)));
}

// Enquiry 0 answers the constraint as text. The result is copied, so it can be used after the
// constraint is destroyed, and a null text becomes an empty string that fails the comparison
// instead of crashing it.
std::string Printed(RlParamConstraint *c)
{
    LtData text{};
    EXPECT_EQ(LiParamConstraintEnquire(c, 0, &text), 0u);
    return text.value.str ? text.value.str : "";
}

TEST_F(Parameters, CreationRefusesNullTypesStateFlagsAndMissingArguments)
{
    // Each row breaks one rule and is otherwise acceptable: null type, type 64, no name, low
    // version bytes 0x0B and 0x07 in the state position, and no place for the result.
    const struct
    {
        LtNat32 type;
        const char *name;
        LtNat32 version;
        bool out;
    } refused[] = {{LtTypeNull, "a", 0x07000300, true},      {64, "a", 0x07000300, true},
                   {LtTypeInt32, nullptr, 0x07000300, true}, {LtTypeInt32, "a", 0x07000B00, true},
                   {LtTypeInt32, "a", 0x07000700, true},     {LtTypeInt32, "a", 0x07000300, false}};
    for (const auto &c : refused) {
        // Starts from a non-null value, so finding null afterwards proves that the refused call
        // cleared it.
        RlParameter *p = reinterpret_cast<RlParameter *>(1);
        EXPECT_EQ(LiParameterCreate(1, c.type, 0, c.name, nullptr, c.version, 3, c.out ? &p : nullptr),
                  0x20000012u)
            << c.type << " " << c.version;
        if (c.out) {
            EXPECT_EQ(p, nullptr);
        }
    }
}

TEST_F(Parameters, DefaultsAreKeptInTheTransferType)
{
    RlParameter *p = Make(LtTypeDouble);
    // A parameter of type LtTypeDouble takes its default as LtTypeFloat data. The value 0.25 is
    // exact in binary, so it can be compared for equality.
    LtData quarter = Real(0.25, LtTypeFloat);
    EXPECT_EQ(LiParameterOverride(p, 5, &quarter), 0u);
    LtData out{};
    ASSERT_EQ(LiParameterEnquire(p, 5, &out), 0u);
    EXPECT_EQ(out.type, unsigned(LtTypeFloat));
    EXPECT_EQ(out.value.d, 0.25);
    Recorded().clear();
    // Data marked LtTypeDouble is refused although that is the parameter's own type. The
    // diagnostic names the given type first and the expected transfer type second, each as a
    // number and a text.
    LtData wrong = Real(1.0, LtTypeDouble);
    EXPECT_EQ(LiParameterOverride(p, 5, &wrong), 0x20000012u);
    auto found = RecordedWith(1263);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].arguments.size(), 4u);
    EXPECT_EQ(found[0].arguments[0].value.i32, int32_t(LtTypeDouble));
    EXPECT_STREQ(found[0].arguments[1].value.str, "LtDouble");
    EXPECT_EQ(found[0].arguments[2].value.i32, int32_t(LtTypeFloat));
    EXPECT_STREQ(found[0].arguments[3].value.str, "LtFloat");
    // Unknown kinds and enquiries.
    EXPECT_EQ(LiParameterOverride(p, 6, &wrong), 0x20000012u);
    // An unknown kind to override and an unknown code to enquire have separate diagnostics, 1264
    // and 1265.
    EXPECT_EQ(RecordedWith(1264).size(), 1u);
    EXPECT_EQ(LiParameterEnquire(p, 13, &out), 0x20000012u);
    auto unknown = RecordedWith(1265);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].arguments[0].value.i32, 13);
    EXPECT_EQ(LiParameterDestroy(p, 0), 0u);
}

TEST_F(Parameters, EnquiriesAnswerTheirFields)
{
    RlParameter *p = nullptr;
    LtData text = RlDataText("shown");
    ASSERT_EQ(LiParameterCreate(0x9, LtTypeString, 7, "colour name", &text, 0x07040300, 42, &p), 0u);
    // Repoints the caller's record after creation. A parameter that had kept a reference to the
    // record would answer "other" below.
    text.value.str = "other";
    // Enquiry codes with the type and value they answer. Code 22 gives the third creation
    // argument, here 7, while code 7 gives the uid, 42.
    const struct
    {
        LtNat32 code;
        LtNat32 type;
        LtNat32 value;
    } numbers[] = {{0, LtTypeBitfield, 0x9},
                   {1, LtTypeEnum, LtTypeString},
                   {6, LtTypeNat32, 0x07040300},
                   {7, LtTypeNat32, 42},
                   {22, LtTypeEnum, 7}};
    for (const auto &n : numbers) {
        LtData out{};
        ASSERT_EQ(LiParameterEnquire(p, n.code, &out), 0u) << n.code;
        EXPECT_EQ(out.type, n.type) << n.code;
        EXPECT_EQ(out.value.n32, n.value) << n.code;
    }
    LtData out{};
    ASSERT_EQ(LiParameterEnquire(p, 5, &out), 0u);
    EXPECT_STREQ(out.value.str, "shown") << "the default is the parameter's own copy";
    // For code 8 the record is input as well as output: its text names the locale, and null asks
    // for the plain name. It has to be set again before each such enquiry because the answer
    // overwrites it.
    out = RlDataText(nullptr);
    ASSERT_EQ(LiParameterEnquire(p, 8, &out), 0u);
    EXPECT_STREQ(out.value.str, "colour name");
    // A locale without a text is refused; the plain name is not used in its place.
    out = RlDataText("fra");
    EXPECT_EQ(LiParameterEnquire(p, 8, &out), 0x20000012u);
    EXPECT_EQ(LiParameterEnquire(p, 2, nullptr), 0x20000012u);
    // A string default is replaced, a number over a text refused.
    LtData next = RlDataText("next");
    EXPECT_EQ(LiParameterOverride(p, 5, &next), 0u);
    ASSERT_EQ(LiParameterEnquire(p, 5, &out), 0u);
    EXPECT_STREQ(out.value.str, "next");
    LiParameterDestroy(p, 0);

    RlParameter *none = Make(LtTypeColour);
    out = LtData{};
    // A leftover 9 shows that a parameter without a default answers zeros in its own type, and
    // does not leave the record alone.
    out.value.v[0] = 9;
    ASSERT_EQ(LiParameterEnquire(none, 5, &out), 0u);
    EXPECT_EQ(out.type, unsigned(LtTypeColour));
    EXPECT_EQ(out.value.v[0], 0.0);
    LiParameterDestroy(none, 0);
}

TEST_F(Parameters, LocaleTextsShareOneRecordPerLocale)
{
    RlParameter *p = Make(LtTypeEnum, "mode");
    LtData fra = RlDataText("fra"), first = RlDataText("premier"), second = RlDataText("second mot");
    EXPECT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &first), 0u);
    EXPECT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &second), 0u);
    const char *names[] = {"un", "deux"};
    LtData list{};
    // Type 32 marks a list of texts, held as a count and an array of char pointers.
    list.type = 32;
    list.value.arr.count = 2;
    list.value.arr.elements = names;
    EXPECT_EQ(LiParameterSetArg(p, "RLD:enum names", &fra, &list), 0u);
    int records = 0;
    RlGenericReference *n = p->locales;
    // The list is circular, so the walk ends on returning to its head. The test comes after the
    // step because a single record points to itself, and a test made first would count none.
    do {
        ++records;
        n = n->next;
    } while (n != p->locales);
    EXPECT_EQ(records, 1);
    LtData out = RlDataText("fra");
    ASSERT_EQ(LiParameterEnquire(p, 8, &out), 0u);
    EXPECT_STREQ(out.value.str, "second mot");
    // The named argument answers with capitals at the start of words, where enquiry 8 above gives
    // the text as it was set.
    ASSERT_EQ(LiParameterGetArg(p, "RLD:locale name", &fra, &out), 0u);
    EXPECT_STREQ(out.value.str, "Second Mot");
    // Codes 10 and 12 give the same list, and so does "RLD:bitfield names" below, although the
    // list was set as enum names.
    for (LtNat32 code : {10u, 12u}) {
        out = RlDataText("fra");
        ASSERT_EQ(LiParameterEnquire(p, code, &out), 0u);
        EXPECT_EQ(out.type, 32u);
        ASSERT_EQ(out.value.arr.count, 2u);
        EXPECT_STREQ(static_cast<char **>(out.value.arr.elements)[1], "deux");
    }
    ASSERT_EQ(LiParameterGetArg(p, "RLD:bitfield names", &fra, &out), 0u);
    EXPECT_EQ(out.value.arr.count, 2u);
    // Refusals leave the texts in place.
    LtData none = RlDataText(nullptr), number = Nat(3);
    // A missing locale or text gives 0x20000006, while a value of the wrong type or an unknown
    // argument name gives 0x20000012.
    EXPECT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &none), 0x20000006u);
    EXPECT_EQ(LiParameterSetArg(p, "RLD:locale name", nullptr, &first), 0x20000006u);
    EXPECT_EQ(LiParameterSetArg(p, "RLD:locale name", &fra, &number), 0x20000012u);
    EXPECT_EQ(LiParameterSetArg(p, "RLD:other", &fra, &first), 0x20000012u);
    EXPECT_EQ(LiParameterGetArg(p, "RLD:other", &fra, &out), 0x20000012u);
    // Reads the name again to show that none of the refused calls erased or changed it.
    out = RlDataText("fra");
    ASSERT_EQ(LiParameterEnquire(p, 8, &out), 0u);
    EXPECT_STREQ(out.value.str, "second mot");
    LiParameterDestroy(p, 0);
}

TEST_F(Parameters, ClonesShareConstraintsThatOutliveTheSource)
{
    RlParameter *source = Make(LtTypeInt32, "level");
    RlParamConstraint *range = Range(LtTypeInt32, {0, 10}, {1, 1}, 1);
    LtData c = Pointer(range);
    ASSERT_EQ(LiParameterOverride(source, 4, &c), 0u);
    // Replacing a constraint by itself keeps it.
    ASSERT_EQ(LiParameterOverride(source, 4, &c), 0u);
    RlParameter *clone = nullptr;
    // The clone gets its own type bits, name and uid, but the version of 0 is replaced by the
    // source's.
    ASSERT_EQ(LiParameterClone(source, 0x2, "level 2", nullptr, 0, 9, &clone), 0u);
    // The source goes first, so the constraint has to survive on the clone's hold when it is
    // enquired and used below.
    EXPECT_EQ(LiParameterDestroy(source, 0), 0u);
    LtData out{};
    ASSERT_EQ(LiParameterEnquire(clone, 4, &out), 0u);
    // Stops the test if the pointers differ, because the lines below go on to use range.
    ASSERT_EQ(out.value.ptr, range);
    int valid = -1;
    LtData five = Nat(5, LtTypeInt32);
    EXPECT_EQ(LiParamConstraintCheckValue(range, &five, &valid), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(Printed(range), "[ 0, 10 ]");
    ASSERT_EQ(LiParameterEnquire(clone, 6, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x07000300u) << "version 0 takes the source's";
    LiParameterDestroy(clone, 0);
    EXPECT_EQ(LiParameterClone(nullptr, 0, nullptr, nullptr, 0, 0, &clone), 0x20000012u);
}

TEST_F(Parameters, RangeChecksAndTexts)
{
    // The second 0 is no maximum, since its flag is 0. Taken as a bound it would reject 5 and
    // INT32_MAX.
    RlParamConstraint *atLeastZero = Range(LtTypeInt32, {0, 0}, {1, 0}, 1);
    EXPECT_EQ(Printed(atLeastZero), "[ 0, inf ]");
    const struct
    {
        int32_t value;
        int valid;
    } cases[] = {{-1, 0}, {0, 1}, {5, 1}, {INT32_MAX, 1}};
    for (const auto &k : cases) {
        // The value travels as 32 unsigned bits, so -1 is stored as 0xFFFFFFFF. The LtTypeInt32
        // mark makes the check read it as signed and find it below 0.
        LtData v = Nat(static_cast<LtNat32>(k.value), LtTypeInt32);
        int valid = -1;
        EXPECT_EQ(LiParamConstraintCheckValue(atLeastZero, &v, &valid), 0u);
        EXPECT_EQ(valid, k.valid) << k.value;
    }
    LtData wrongType = Real(1.0);
    int valid = -1;
    // Data of the wrong type is an error, not just an invalid value: the status is a refusal and
    // valid is also set to 0.
    EXPECT_EQ(LiParamConstraintCheckValue(atLeastZero, &wrongType, &valid), 0x20000012u);
    EXPECT_EQ(valid, 0);
    LiParamConstraintDestroy(atLeastZero);

    // Unsigned compare on LtNat32: 0xFFFFFFFF is above 10.
    RlParamConstraint *nat = Range(LtTypeNat32, {0, 10}, {0, 1}, 1);
    LtData big = Nat(0xFFFFFFFFu);
    EXPECT_EQ(LiParamConstraintCheckValue(nat, &big, &valid), 0u);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(Printed(nat), "[ -inf, 10 ]");
    LiParamConstraintDestroy(nat);

    RlParamConstraint *colour = LiParamConstraintCreate(LtTypeColour, 1);
    ASSERT_NE(colour, nullptr);
    // Bounds for several components lie as pairs, minimum and maximum of the first component, then
    // of the second and the third. The flags follow the same order.
    LtData n = Nat(3), b = Pointer(KitArray<double>({0, 1, 0, 0.5, 0.25, 1})),
           f = Pointer(KitArray<LtBoolean>({1, 1, 1, 1, 1, 1}), 17);
    const LtData *args[] = {&n, &b, &f, nullptr};
    ASSERT_EQ(LiParamConstraintModify(colour, args), 0u);
    EXPECT_EQ(Printed(colour), "{ [ 0, 1 ], [ 0, 0.5 ], [ 0.25, 1 ] }");
    LtData grey{};
    grey.type = LtTypeColour;
    // 0.4 lies inside the three ranges [ 0, 1 ], [ 0, 0.5 ] and [ 0.25, 1 ]. Changing the last
    // component to 0.2 puts just that one below its minimum, and this is enough to make the colour
    // invalid.
    grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.4;
    EXPECT_EQ(LiParamConstraintCheckValue(colour, &grey, &valid), 0u);
    EXPECT_EQ(valid, 1);
    grey.value.v[2] = 0.2;
    EXPECT_EQ(LiParamConstraintCheckValue(colour, &grey, &valid), 0u);
    EXPECT_EQ(valid, 0);
    grey.value.v[2] = std::nan("");
    EXPECT_EQ(LiParamConstraintCheckValue(colour, &grey, &valid), 0u);
    EXPECT_EQ(valid, 0) << "NaN is not at least the minimum";
    // Another count is refused once one is set; a missing argument too.
    LtData two = Nat(2);
    const LtData *wrongCount[] = {&two, &b, &f, nullptr};
    EXPECT_EQ(LiParamConstraintModify(colour, wrongCount), 0x20000012u);
    const LtData *missing[] = {&n, &b, nullptr};
    EXPECT_EQ(LiParamConstraintModify(colour, missing), 0x20000012u);
    LiParamConstraintDestroy(colour);

    // Neither type supports a range, so creation gives null instead of a constraint.
    EXPECT_EQ(LiParamConstraintCreate(LtTypeNat8, 1), nullptr);
    EXPECT_EQ(LiParamConstraintCreate(LtTypeString, 1), nullptr);
}

TEST_F(Parameters, EnumerationBitfieldAndStringListChecks)
{
    // A single value acts as a mask, and a value passes if it has no bit outside it. With 5,
    // binary 101, the values 4, 1, 5 and 0 pass, while 2 and 7 need bit 010.
    RlParamConstraint *mask = Values(LtTypeBitfield, 4, {5});
    const struct
    {
        LtNat32 value;
        int valid;
    } masks[] = {{4, 1}, {1, 1}, {5, 1}, {0, 1}, {2, 0}, {7, 0}};
    for (const auto &k : masks) {
        LtData v = Nat(k.value, LtTypeBitfield);
        int valid = -1;
        EXPECT_EQ(LiParamConstraintCheckValue(mask, &v, &valid), 0u);
        EXPECT_EQ(valid, k.valid) << k.value;
    }
    LiParamConstraintDestroy(mask);
    // With two values the check looks for an exact match. 4 shares a bit with 6 but is not listed,
    // so it fails.
    RlParamConstraint *choices = Values(LtTypeBitfield, 4, {1, 6});
    LtData four = Nat(4, LtTypeBitfield), six = Nat(6, LtTypeBitfield);
    int valid = -1;
    EXPECT_EQ(LiParamConstraintCheckValue(choices, &four, &valid), 0u);
    EXPECT_EQ(valid, 0) << "several values are a list, not a mask";
    EXPECT_EQ(LiParamConstraintCheckValue(choices, &six, &valid), 0u);
    EXPECT_EQ(valid, 1);
    LiParamConstraintDestroy(choices);

    RlParamConstraint *e = Values(LtTypeEnum, 2, {3, 9});
    EXPECT_EQ(Printed(e), "{ 3, 9 }");
    // The boolean 1 passes although the list holds just 3 and 9, so booleans are not looked up
    // there. The last record holds a listed number, 9, but its type is LtTypeNat32, and that is
    // refused.
    LtData nine = Nat(9, LtTypeEnum), two = Nat(2, LtTypeEnum), yes = Nat(1, LtTypeBoolean), n = Nat(9);
    EXPECT_EQ(LiParamConstraintCheckValue(e, &nine, &valid), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(LiParamConstraintCheckValue(e, &two, &valid), 0u);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(LiParamConstraintCheckValue(e, &yes, &valid), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(LiParamConstraintCheckValue(e, &n, &valid), 0x20000012u);
    LtData count{};
    EXPECT_EQ(LiParamConstraintEnquire(e, 6, &count), 0u);
    EXPECT_EQ(count.value.n32, 2u);
    // Enquiry 6 gives the number of values. An unknown code is refused and leaves the record with
    // type 0.
    EXPECT_EQ(LiParamConstraintEnquire(e, 9, &count), 0x20000012u);
    EXPECT_EQ(count.type, 0u);
    LiParamConstraintDestroy(e);

    // A list of one text can be set but not checked against: the check is refused even for "low",
    // and valid becomes 0. Two texts are enough for a normal comparison.
    for (auto texts : {std::initializer_list<const char *>{"only"}, {"low", "high"}}) {
        RlParamConstraint *s = LiParamConstraintCreate(LtTypeString, 3);
        ASSERT_NE(s, nullptr);
        LtData k = Nat(static_cast<LtNat32>(texts.size())), t = Pointer(KitTexts(texts));
        const LtData *args[] = {&k, &t, nullptr};
        ASSERT_EQ(LiParamConstraintModify(s, args), 0u);
        LtData low = RlDataText("low");
        const LtStatus expected = texts.size() < 2 ? 0x20000012u : 0u;
        EXPECT_EQ(LiParamConstraintCheckValue(s, &low, &valid), expected);
        EXPECT_EQ(valid, texts.size() < 2 ? 0 : 1);
        if (texts.size() == 2) {
            EXPECT_EQ(Printed(s), "{ 'low', 'high' }");
        }
        LiParamConstraintDestroy(s);
    }
}

TEST_F(Parameters, LongTextsAreCutAtACharacterWithAnEllipsis)
{
    // 300 names of four characters, one of them two bytes long: far more
    // than the 1024-byte text buffer holds.
    const LtNat32 count = 300;
    auto **names = static_cast<char **>(LiAllocate(count * sizeof(char *)));
    auto *values = static_cast<LtNat32 *>(LiAllocate(count * sizeof(LtNat32)));
    for (LtNat32 i = 0; i < count; ++i) {
        // Eight bytes hold the four bytes of the name and its terminator. With ", " between them,
        // 300 names need about 1800 bytes.
        names[i] = static_cast<char *>(LiAllocate(8));
        // The literal is split because a hex escape takes in as many hex digits as follow, and f
        // is one. Joined, \xA9f would be read as a single escape.
        std::strcpy(names[i], "d\xC3\xA9"
                              "f");
        values[i] = i;
    }
    RlParamConstraint *e = LiParamConstraintCreate(LtTypeEnum, 2);
    LtData n = Nat(count), v = Pointer(values), t = Pointer(names);
    // The third argument gives the names, and the text then shows them in place of the numbers.
    const LtData *args[] = {&n, &v, &t, nullptr};
    ASSERT_EQ(LiParamConstraintModify(e, args), 0u);
    std::string text = Printed(e);
    // One byte of the buffer is kept for the terminator.
    EXPECT_LE(text.size(), kRlConstraintTextSize - 1);
    // Has to hold before the substr calls below: with fewer than three bytes the subtraction would
    // wrap round and substr would throw. The ellipsis takes three bytes in UTF-8.
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6");
    // Eleven bytes cover "{ ", the four bytes of the first name, ", " and the first three bytes of
    // the second.
    EXPECT_EQ(text.substr(0, 11), "{ d\xC3\xA9"
                                  "f, d\xC3\xA9");
    // Every character before the ellipsis is whole.
    std::string head = text.substr(0, text.size() - 3);
    // 0xC3 opens a two-byte character, so a text ending in it would have been cut in the middle of
    // one.
    EXPECT_NE(static_cast<unsigned char>(head.back()), 0xC3u);
    LiParamConstraintDestroy(e);
}

TEST_F(Parameters, ConstraintTypeRegistryRules)
{
    // A type is registered in steps: create or clone opens a pending number, functions are set on
    // it, and commit makes it usable. Number 1 is already taken by the built-in range.
    EXPECT_EQ(LiParamConstraintTypeCreate(1), 0x20000012u);
    EXPECT_EQ(RecordedWith(1266).size(), 1u);
    // The new number comes first and the source second. The unknown source 99 is reported, and the
    // refused clone leaves nothing pending, as the next call shows.
    EXPECT_EQ(LiParamConstraintTypeClone(7, 99), 0x20000012u);
    ASSERT_EQ(RecordedWith(1254).size(), 1u);
    EXPECT_EQ(RecordedWith(1254)[0].arguments[0].value.i32, 99);
    EXPECT_EQ(LiParamConstraintTypeSetFunc(0, nullptr), 0x20000012u) << "nothing pending";
    ASSERT_EQ(LiParamConstraintTypeCreate(7), 0u);
    EXPECT_EQ(LiParamConstraintTypeCreate(8), 0x20000012u) << "one pending at a time";
    // Function slot 8 does not exist, and the refusal leaves 7 pending.
    EXPECT_EQ(LiParamConstraintTypeSetFunc(8, nullptr), 0x20000012u);
    EXPECT_EQ(RecordedWith(1268).size(), 1u);
    // A type without functions can't be committed. It stays pending, so the functions can still be
    // set and the commit repeated below.
    EXPECT_EQ(LiParamConstraintTypeCommit(), 0x20000012u);
    EXPECT_EQ(RecordedWith(1267).size(), 1u);
    EXPECT_EQ(LiParamConstraintCreate(LtTypeEnum, 7), nullptr);
    EXPECT_EQ(RecordedWith(1269).size(), 1u) << "7 is still pending";
    // Slot 0 is the check and slot 2 the creation. These two are enough for the commit to succeed.
    ASSERT_EQ(LiParamConstraintTypeSetFunc(0, reinterpret_cast<LtFunc>(AlwaysValid)), 0u);
    ASSERT_EQ(LiParamConstraintTypeSetFunc(2, reinterpret_cast<LtFunc>(CreatePlain)), 0u);
    ASSERT_EQ(LiParamConstraintTypeCommit(), 0u);
    RlParamConstraint *plain = LiParamConstraintCreate(LtTypeInt32, 7);
    ASSERT_NE(plain, nullptr);
    // No text function was set, so the kit answers with a fixed text. Enquiry 1, the type number,
    // still works, while enquiry 6 and modification are refused.
    EXPECT_EQ(Printed(plain), "NOT AVAILABLE");
    LtData out{};
    EXPECT_EQ(LiParamConstraintEnquire(plain, 1, &out), 0u);
    EXPECT_EQ(out.value.n32, 7u);
    EXPECT_EQ(LiParamConstraintEnquire(plain, 6, &out), 0x20000012u);
    EXPECT_EQ(out.type, 0u);
    EXPECT_EQ(LiParamConstraintModify(plain, nullptr), 0x20000012u);
    LtData any = Nat(1);
    int valid = 0;
    EXPECT_EQ(LiParamConstraintCheckValue(plain, &any, &valid), 0u);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(LiParamConstraintDestroy(plain), 0u) << "freed without a destroy function";
    // A copy of the enumeration under 5 checks LtEnum values as type 2 does.
    ASSERT_EQ(LiParamConstraintTypeClone(5, 2), 0u);
    // A cloned type is pending like a created one and needs its own commit, but its functions come
    // with it.
    ASSERT_EQ(LiParamConstraintTypeCommit(), 0u);
    RlParamConstraint *shader = Values(LtTypeShader, 5, {4});
    LtData four = Nat(4, LtTypeEnum);
    EXPECT_EQ(LiParamConstraintCheckValue(shader, &four, &valid), 0u);
    EXPECT_EQ(valid, 1);
    LiParamConstraintDestroy(shader);
    // Starting the kit has already built the registry, so building it again is refused.
    EXPECT_EQ(RlParamConstraintTypesInitialise(), 0x20000012u) << "the registry exists";
}

class Histories : public Parameters
{
protected:
    void TearDown() override
    {
        // The history goes before the base class ends the kit, because destroying it and its
        // parameters calls kit functions. The callback destroys each parameter the history holds.
        if (history)
            LiParameterHistoryDestroy(
                history, [](void *e, int) { return LiParameterDestroy(static_cast<RlParameter *>(e), 0); });
        Parameters::TearDown();
    }
    // Adds the new parameter to the history, which teardown destroys with its elements. A test
    // must not destroy the returned pointer itself.
    RlParameter *Add(LtNat32 version, const char *name = "p", LtNat32 typeBits = 1,
                     LtNat32 type = LtTypeInt32)
    {
        RlParameter *p = nullptr;
        EXPECT_EQ(LiParameterCreate(typeBits, type, 0, name, nullptr, version, 1, &p), 0u);
        EXPECT_EQ(LiParameterHistoryAddVersion(history, p), 0u);
        return p;
    }
    RlCollection *history = LiParameterHistoryCreate();
};

TEST_F(Histories, AnswerTheDefinitionInForceAtAVersion)
{
    // The later version is added first, so the answers below can't come from the order of adding.
    // Note that older points to the definition of 0x07040300 and first to that of 0x07000300.
    RlParameter *older = Add(0x07040300, "new name");
    RlParameter *first = Add(0x07000300, "old name");
    // The answer is the definition with the highest version not above the one asked for:
    // 0x07020300 falls between the two and gets first, and 0x08000300 gets the last. Before the
    // earliest version there is nothing, and a low part of 0x0B00 is refused as it is at creation.
    const struct
    {
        LtNat32 version;
        RlParameter *expected;
        LtStatus status;
    } cases[] = {{0x06000300, nullptr, 0x20000012},
                 {0x07000300, first, 0},
                 {0x07020300, first, 0},
                 {0x07040300, older, 0},
                 {0x08000300, older, 0},
                 {0x07040B00, nullptr, 0x20000012}};
    for (const auto &c : cases) {
        RlParameter *out = reinterpret_cast<RlParameter *>(1);
        EXPECT_EQ(LiParameterHistoryGetDefAtVersion(history, c.version, &out), c.status)
            << std::hex << c.version;
        EXPECT_EQ(out, c.expected) << std::hex << c.version;
    }
    LtNat32 version = 0;
    EXPECT_EQ(LiParameterHistoryGetEarliestVersion(history, &version), 0u);
    EXPECT_EQ(version, 0x07000300u);
    EXPECT_EQ(LiParameterHistoryGetLatestVersion(history, &version), 0u);
    EXPECT_EQ(version, 0x07040300u);
    EXPECT_EQ(LiParameterHistorySetLatestVersion(history, 0x06000000), 0x20000012u)
        << "nothing in force there";
    // Sets an upper limit on the history without removing a definition. 0x07040300 is now refused,
    // and the latest definition and version become those of 0x07000300.
    ASSERT_EQ(LiParameterHistorySetLatestVersion(history, 0x07000300), 0u);
    RlParameter *out = nullptr;
    EXPECT_EQ(LiParameterHistoryGetDefAtVersion(history, 0x07040300, &out), 0x20000012u);
    EXPECT_EQ(LiParameterHistoryGetLatestDef(history, &out), 0u);
    EXPECT_EQ(out, first);
    EXPECT_EQ(LiParameterHistoryGetLatestVersion(history, &version), 0u);
    EXPECT_EQ(version, 0x07000300u);
    // Change per version.
    RlParameter *flagged = nullptr;
    ASSERT_EQ(LiParameterCreate(0x8, LtTypeInt32, 0, "x", nullptr, 0x07060000, 2, &flagged), 0u);
    // The change is a set of bits: 4 for the earliest definition and 1 for a new name. 0x07020300
    // has no definition of its own and gives 0. The limit set above does not hide the change at
    // 0x07040300.
    const struct
    {
        LtNat32 version;
        int change;
        LtStatus status;
    } changes[] = {{0x07000300, 4, 0}, {0x07020300, 0, 0}, {0x07040300, 1, 0}, {0x06000000, 0, 0x20000012}};
    for (const auto &c : changes) {
        int change = -1;
        EXPECT_EQ(LiParameterHistoryChangeInVersion(history, c.version, &change), c.status)
            << std::hex << c.version;
        EXPECT_EQ(change, c.change) << std::hex << c.version;
    }
    // Type bit 0x8 on the new definition gives change 2 by itself, although its name also differs
    // from the one before.
    ASSERT_EQ(LiParameterHistoryAddVersion(history, flagged), 0u);
    int change = -1;
    EXPECT_EQ(LiParameterHistoryChangeInVersion(history, 0x07060000, &change), 0u);
    EXPECT_EQ(change, 2);
    EXPECT_EQ(LiParameterHistoryChangeInVersion(history, 0x07060000, nullptr), 0x20000012u);
}

TEST_F(Histories, ChangesInTypeDefaultAndConstraints)
{
    Add(0x07000300, "p");
    // Keeps the name and changes the data type, so just bit 0x8 is expected.
    RlParameter *retyped = Add(0x07010000, "p", 1, LtTypeNat32);
    RlParameter *defaulted = Add(0x07020000, "q", 1, LtTypeNat32);
    LtData three = Nat(3);
    ASSERT_EQ(LiParameterOverride(defaulted, 5, &three), 0u);
    RlParameter *constrained = Add(0x07030000, "q", 1, LtTypeNat32);
    // Repeats the default of the version before. Without it the default would differ too, and 0x40
    // would join the 0x20 expected for the constraint.
    ASSERT_EQ(LiParameterOverride(constrained, 5, &three), 0u);
    RlParamConstraint *range = Range(LtTypeNat32, {0, 9}, {1, 1}, 1);
    LtData c = Pointer(range);
    ASSERT_EQ(LiParameterOverride(constrained, 3, &c), 0u);
    (void)retyped;
    // 0x41 is two changes together: 0x40 for the added default and 1 for the name going from "p"
    // to "q".
    const struct
    {
        LtNat32 version;
        int change;
    } cases[] = {{0x07010000, 0x8}, {0x07020000, 0x41}, {0x07030000, 0x20}};
    for (const auto &k : cases) {
        int change = -1;
        EXPECT_EQ(LiParameterHistoryChangeInVersion(history, k.version, &change), 0u);
        EXPECT_EQ(change, k.change) << std::hex << k.version;
    }
}

TEST_F(Histories, EmptyHistoriesAndForeignElements)
{
    LtNat32 version = 0;
    EXPECT_EQ(LiParameterHistoryGetLatestVersion(history, &version), 0x20000012u);
    // The refused call still writes the version: the 0 set above becomes 0xC00, so a caller has to
    // look at the status and not at the number.
    EXPECT_EQ(version, 0xC00u);
    EXPECT_EQ(RecordedWith(1253).size(), 1u);
    void *element = nullptr;
    EXPECT_EQ(LiHistoryGetLatestElement(history, &element), 0x20000012u);
    RlCollection *plain = LiCollectionCreate("plain");
    // A collection is not accepted as an element of a parameter history. It stays with the test,
    // which destroys it below.
    EXPECT_EQ(LiHistoryAddElement(history, plain), 0x20000012u);
    EXPECT_EQ(LiHistoryGetEarliestElement(plain, &element), 0x20000012u) << "a collection is no history";
    LiCollectionDestroy(plain, nullptr);
    RlParameter *p = nullptr;
    ASSERT_EQ(LiParameterCreate(1, LtTypeInt32, 0, "same", nullptr, 0x07000000, 1, &p), 0u);
    RlParameter *q = nullptr;
    ASSERT_EQ(LiParameterCreate(1, LtTypeInt32, 0, "same", nullptr, 0x07000000, 2, &q), 0u);
    void *both[] = {p, q};
    // A count of 0 is refused before either parameter is taken, so the same list can be added by
    // the next call.
    EXPECT_EQ(LiHistoryAddList(history, 0, both), 0x20000012u);
    ASSERT_EQ(LiHistoryAddList(history, 2, both), 0u);
    ASSERT_EQ(LiHistoryGetElementAtVersion(history, 0x07000000, -1, &element), 0u);
    void *first = nullptr;
    // Index 3 orders the elements by version. Comparing with its first entry, not with p or q,
    // leaves open which of two equal versions comes first there.
    ASSERT_EQ(LiCollectionGetElement(history, 3, 0, &first), 0u);
    EXPECT_EQ(element, first) << "the first of equal versions in the version index";
}

} // namespace

#include "VmTestProgram.h"

namespace
{

// Parameter definitions hold typed-data records whose values may be host
// pointers, so interpreted programs may name the parameter, constraint and
// history functions but not call them: each stub answers 0x20000012 and
// the out-argument in the program's arena stays as it was.
TEST(ParameterStubs, InterpretedProgramsCannotCallTheParameterFunctions)
{
    // Starts the kit by hand because the virtual machine module has to be installed before the
    // start, which the shared fixture does not do.
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    VmTestProgram program;
    const LtNat32 name = program.PutText("scripted");
    // 77 is a marker: a stub that wrote through this address would change it.
    const LtNat32 out = program.Put(LtNat32{77});
    const char *names[] = {"LiParameterCreate",        "LiParameterEnquire", "LiParamConstraintCreate",
                           "LiParamConstraintDestroy", "LiHistoryCreate",    "LiParameterHistoryCreate"};
    for (const char *stub : names) {
        LtData result{};
        EXPECT_EQ(program.Call(stub,
                               {VmWord(1), VmWord(LtTypeInt32), VmWord(0), VmWord(name), VmWord(0),
                                VmWord(0x07000300), VmWord(12), VmWord(out)},
                               &result),
                  kRlVmRefused)
            << stub;
        // The refusal comes back twice, as the status of the call and as the value the program
        // itself would see.
        EXPECT_EQ(result.value.n32, kRlVmRefused) << stub;
    }
    // Checked once after the loop, which is enough because the marker is not reset between calls.
    EXPECT_EQ(program.Get<LtNat32>(out), 77u);
    LiSystemTerminate();
}

} // namespace
