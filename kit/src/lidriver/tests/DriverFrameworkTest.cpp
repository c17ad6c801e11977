// The driver list, the current driver and its working copy, the enable
// list, destruction, callbacks and controls of drivers; the module entry,
// its controls and callbacks, the null driver and the interrupt flag.
#include "DriverFixture.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

namespace
{

// The names in list order, newest driver first, copied into strings so that the result does not
// depend on the kit's array.
std::vector<std::string> ListNames()
{
    LtNat32 count = 0;
    const char **names = nullptr;
    EXPECT_EQ(LiDriverGetList(&count, &names), 0u);
    return std::vector<std::string>(names, names + count);
}

} // namespace

TEST_F(DriverTest, InitialiseMakesTheThreeBuiltInsWithTheNullDriverCurrent)
{
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"lidrvmul", "lidrvimg", "lidrvnul"}));
    _LtDriver *nul = LiDriverFindFromName("lidrvnul");
    ASSERT_NE(nul, nullptr);
    EXPECT_EQ(LiDriverGet(), nul);
    // Names are matched with their case.
    EXPECT_EQ(LiDriverFindFromName("LIDRVNUL"), nullptr);
    // A null driver stands for the current one, here the null driver, which reports no interrupt.
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
}

// The first user driver takes over from the null driver as soon as it is created, and its display
// is begun. The second only joins the front of the list and gets no call until it is set or
// enabled.
TEST_F(DriverTest, TheFirstUserDriverBecomesCurrentAndTheSecondDoesNot)
{
    LtDriver a = MakeTestDriver<0>("first");
    LtDriver b = MakeTestDriver<1>("second");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(LiDriverGet(), a);
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin"}));
    EXPECT_TRUE(TestDriver<1>().log.empty());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"second", "first", "lidrvmul", "lidrvimg", "lidrvnul"}));
}

// The single DisplayBegin comes from the creation; neither set adds a call.
TEST_F(DriverTest, SettingTheCurrentDriverAgainRunsNoDisplayEndOrBegin)
{
    LtDriver a = MakeTestDriver<0>("first");
    ASSERT_EQ(LiDriverSet(a), 0u);
    ASSERT_EQ(LiDriverSet(a), 0u);
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin"}));
}

// Only one of the two displays is open after the switch: the old driver gets its DisplayEnd, the
// new one its DisplayBegin, and the active flags follow.
TEST_F(DriverTest, SettingAnotherDriverEndsTheOldOneAndBeginsTheNew)
{
    LtDriver a = MakeTestDriver<0>("first");
    LtDriver b = MakeTestDriver<1>("second");
    ASSERT_EQ(LiDriverSet(b), 0u);
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin", "DisplayEnd"}));
    EXPECT_EQ(TestDriver<1>().log, (std::vector<std::string>{"DisplayBegin"}));
    EXPECT_EQ(LiDriverGet(), b);
    EXPECT_FALSE(a->active);
    EXPECT_TRUE(b->active);
}

// Enabling a second driver puts lidrvmul in charge of both. The later set has to tell them apart:
// the listed driver it names keeps its open display, and the other one is ended.
TEST_F(DriverTest, EnablingMakesTheMultipleDriverCurrentAndASetDissolvesTheList)
{
    LtDriver a = MakeTestDriver<0>("first");
    LtDriver b = MakeTestDriver<1>("second");
    ASSERT_EQ(LiDriverEnable(b), 0u);
    EXPECT_EQ(LiDriverGet(), LiDriverFindFromName("lidrvmul"));
    EXPECT_EQ(TestDriver<1>().log, (std::vector<std::string>{"DisplayBegin"}));
    EXPECT_EQ(LiDriverEnable(b), 0u) << "enabling twice is no error";
    EXPECT_EQ(TestDriver<1>().log.size(), 1u);

    ASSERT_EQ(LiDriverSet(b), 0u);
    EXPECT_EQ(LiDriverGet(), b);
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin", "DisplayEnd"}));
    EXPECT_EQ(TestDriver<1>().log, (std::vector<std::string>{"DisplayBegin"}))
        << "a listed driver stays begun";
    EXPECT_TRUE(b->active);
    EXPECT_FALSE(a->active);
}

// The calls run while the table is being built, in the order of its rows, and all act on the same
// kit. A refused call must therefore leave nothing behind that would change the rows after it.
TEST_F(DriverTest, RefusalsOfSetEnableAndDestroy)
{
    LtDriver a = MakeTestDriver<0>("first");
    // A zeroed record on the stack. The destroy has to look it up in the driver list, find it
    // missing and refuse it.
    _LtDriver stranger{};
    struct Case
    {
        const char *what;
        LtStatus got;
        LtStatus expected;
    } cases[] = {
        {"set none", LiDriverSet(nullptr), 0x20000012},
        {"set the multiple driver", LiDriverSet(LiDriverFindFromName("lidrvmul")), 0x20000012},
        {"enable none", LiDriverEnable(nullptr), 16},
        {"enable the multiple driver", LiDriverEnable(LiDriverFindFromName("lidrvmul")), 16},
        {"enable the current driver", LiDriverEnable(a), 0},
        {"destroy the null driver", LiDriverDestroy(LiDriverFindFromName("lidrvnul")), 16},
        {"destroy the image driver", LiDriverDestroy(LiDriverFindFromName("lidrvimg")), 16},
        {"destroy a record not in the list", LiDriverDestroy(&stranger), 0x20000012},
        {"destroy none", LiDriverDestroy(nullptr), 0x20000012},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // Enabling the driver that is already current returned 0, yet did not bring in lidrvmul.
    EXPECT_EQ(LiDriverGet(), a);
}

// Destroying the current driver ends its display first, takes it off the list and falls back to
// the null driver, so there is still a current driver afterwards.
TEST_F(DriverTest, DestroyingTheCurrentDriverMakesTheNullDriverCurrent)
{
    LtDriver a = MakeTestDriver<0>("first");
    ASSERT_EQ(LiDriverDestroy(a), 0u);
    EXPECT_EQ(LiDriverGet(), LiDriverFindFromName("lidrvnul"));
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin", "DisplayEnd"}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"lidrvmul", "lidrvimg", "lidrvnul"}));
}

// The kit compares the type before it calls the driver. The fixture's ControlSet would have stored
// the integer, so the 2.2 still in place shows that it was not reached.
TEST_F(DriverTest, ControlOfTheWrongTypeIsRefusedWith444)
{
    LtDriver a =
        MakeTestDriver<0>("first", CoreCallbacks(), {{kLiControlDriverGamma, TypedReal(LtTypeFloat, 2.2)}});
    LtData wrong = Typed(LtTypeInt32, 2);
    EXPECT_EQ(LiDriverSetControl(a, kLiControlDriverGamma, &wrong), 0x20000012u);
    auto posted = RecordedWith(444);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000012u);
    // 0x1A0007 is the code of the gamma control that was refused.
    EXPECT_EQ(Texts(posted[0]), (std::vector<std::string>{"1", std::to_string(0x1A0007), "3"}));
    EXPECT_EQ(TestDriver<0>().controls[kLiControlDriverGamma].value.d, 2.2);

    LtData right = TypedReal(LtTypeFloat, 1.8);
    EXPECT_EQ(LiDriverSetControl(a, kLiControlDriverGamma, &right), 0u);
    EXPECT_EQ(TestDriver<0>().controls[kLiControlDriverGamma].value.d, 1.8);
}

// The status 2 is the driver's own answer for a code it does not list, passed on to the caller and
// posted. The texts are the full code, the module number 99 from the fixture's Entry, and the low
// part of the code, 0x15 or 21.
TEST_F(DriverTest, AControlTheDriverDoesNotKnowPosts204WithItsModule)
{
    LtDriver a = MakeTestDriver<0>("first");
    LtData value = Typed(LtTypeInt32, 2);
    EXPECT_EQ(LiDriverSetControl(a, 0x1A0015, &value), 2u);
    auto posted = RecordedWith(204);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 2u);
    EXPECT_EQ(Texts(posted[0]),
              (std::vector<std::string>{std::to_string(0x1A0015), "99", std::to_string(0x15)}));
}

// The second driver never becomes current, yet its callback can be read: the call succeeds with
// the right function, and the 574 with the driver's name is only a notice.
TEST_F(DriverTest, ACallbackOfADriverNeverCurrentIsReturnedWith574)
{
    MakeTestDriver<0>("first");
    LtDriver b = MakeTestDriver<1>("second");
    LtFunc f = nullptr;
    EXPECT_EQ(LiDriverGetCallBack(b, kRlDrvDisplayBegin, &f), 0u);
    EXPECT_EQ(f, reinterpret_cast<LtFunc>(TestDriverCallbacks<1>::DisplayBegin));
    auto posted = RecordedWith(574);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Texts(posted[0]), (std::vector<std::string>{"second"}));
}

// With a null driver the set applies to the current one. It is then visible three ways: through
// the driver's handle, through LiCallBackGet and, by the last check, after refused sets.
TEST_F(DriverTest, ACallbackSetOnTheCurrentDriverReachesTheWorkingCopy)
{
    LtDriver a = MakeTestDriver<0>("first");
    auto other = reinterpret_cast<LtFunc>(TestDriverCallbacks<1>::DisplayEnd);
    EXPECT_EQ(LiDriverSetCallBack(nullptr, kRlDrvDisplayEnd, other), 0u);
    LtFunc f = nullptr;
    EXPECT_EQ(LiDriverGetCallBack(a, kRlDrvDisplayEnd, &f), 0u);
    EXPECT_EQ(f, other);
    EXPECT_EQ(LiCallBackGet(kRlDrvDisplayEnd), other);
    // 0x1A0014 is the code of a control, the RGB base, and not of a callback.
    EXPECT_EQ(LiDriverSetCallBack(a, 0x1A0014, other), 0x20000012u) << "no slot";
    EXPECT_EQ(LiDriverSetCallBack(a, kRlDrvDisplayEnd, nullptr), 0x20000012u);
    EXPECT_EQ(LiCallBackGet(kRlDrvDisplayEnd), other) << "a refused set leaves the slot";
}

// Checks the fixed answers of the module entry. A query it does not know, such as 99, still
// returns 0 and is told apart by the null type alone.
TEST_F(DriverTest, EntryAnswersItsQueries)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    } cases[] = {
        {3, LtTypeInt32, 8},    {4, LtTypeNat32, 26}, {13, LtTypeNat32, 0x07048326},
        {16, LtTypeBoolean, 0}, {99, LtTypeNull, 0},
    };
    for (const Case &c : cases) {
        LtData answer{};
        EXPECT_EQ(LiEntryDriver(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        if (c.type != LtTypeNull) {
            // Every value is read through the unsigned member, the one typed LtTypeInt32 as well,
            // which gives the same bits.
            EXPECT_EQ(answer.value.n32, c.value) << c.query;
        }
    }
    LtData name{};
    LiEntryDriver(6, &name);
    EXPECT_STREQ(name.value.str, "lidriver");
    LtData text{};
    LiEntryDriver(11, &text);
    EXPECT_STREQ(text.value.str, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60");
    LtData progress{};
    LiEntryDriver(20, &progress);
    ASSERT_EQ(progress.type, LtTypeFunc);
    // The function comes back without its signature, so it is cast to the form it is called with.
    // An unknown process number gives a null name.
    auto processName = reinterpret_cast<const char *(*)(LtNat32)>(progress.value.func);
    EXPECT_STREQ(processName(1), "Read Image");
    EXPECT_EQ(processName(2), nullptr);
}

// The null driver is current and keeps none of these controls, so the module supplies a default of
// the right type and still returns 0. Each such default posts one 591 with the control and the
// driver; a code without a name, 0x1A0022, is shown in hexadecimal.
TEST_F(DriverTest, ModuleControlGetsTheCurrentDriverDoesNotAnswer)
{
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        LtInt32 i32;
        double d;
        const char *name;
    } cases[] = {
        {0x1A0009, LtTypeNat32, 0, 0, "LI_CONTROL_DRIVER_WIDTH"},
        {0x1A0007, LtTypeFloat, 0, 1.0, "LI_CONTROL_DRIVER_GAMMA"},
        {0x1A0014, LtTypeInt32, -1, 0, "LI_CONTROL_DRIVER_RGB_BASE"},
        {0x1A0019, LtTypeFloat, 0, 0, "LI_CONTROL_DRIVER_DITHER_AMP"},
        {0x1A001F, LtTypeBitfield, 0, 0, "LI_CONTROL_DRIVER_CAPABILITY"},
        {0x1A0022, LtTypeGenericPtr, 0, 0, "0x1a0022"},
    };
    for (const Case &c : cases) {
        // Each case expects exactly one 591, so the posts of the case before are dropped.
        Recorded().clear();
        LtData value{};
        EXPECT_EQ(LiControlGet(c.code, &value), 0u);
        EXPECT_EQ(value.type, c.type) << c.name;
        // A float value is kept in the double member, so comparing i32 would look at part of its
        // bits.
        if (c.type == LtTypeFloat) {
            EXPECT_EQ(value.value.d, c.d) << c.name;
        } else {
            EXPECT_EQ(value.value.i32, c.i32) << c.name;
        }
        auto posted = RecordedWith(591);
        ASSERT_EQ(posted.size(), 1u) << c.name;
        EXPECT_EQ(Texts(posted[0]), (std::vector<std::string>{c.name, "lidrvnul"}));
    }
}

// The driver is given a value for the same control, so there are two places it could be kept.
// Setting 0 changes the module's and leaves the driver's at 1, and no 585 is posted because the
// driver is not asked.
TEST_F(DriverTest, ModuleKeptControlsTouchNoDriver)
{
    LtDriver a =
        MakeTestDriver<0>("first", CoreCallbacks(), {{kLiControlDriverClear, Typed(LtTypeBoolean, 1)}});
    ASSERT_EQ(LiDriverGet(), a);
    LtData value{};
    ASSERT_EQ(LiControlGet(kLiControlDriverClear, &value), 0u);
    EXPECT_EQ(value.type, LtTypeBoolean);
    EXPECT_EQ(value.value.n32, 1u) << "clear starts true";
    LtData off = Typed(LtTypeBoolean, 0);
    ASSERT_EQ(LiControlSet(kLiControlDriverClear, &off), 0u);
    ASSERT_EQ(LiControlGet(kLiControlDriverClear, &value), 0u);
    EXPECT_EQ(value.value.n32, 0u);
    EXPECT_EQ(TestDriver<0>().controls[kLiControlDriverClear].value.n32, 1u);
    EXPECT_EQ(TestDriver<0>().log, (std::vector<std::string>{"DisplayBegin"}));
    EXPECT_TRUE(RecordedWith(585).empty());
}

TEST_F(DriverTest, ModuleControlsPassToTheCurrentDriver)
{
    MakeTestDriver<0>("first", CoreCallbacks(), {{kLiControlDriverWidth, Typed(LtTypeNat32, 640)}});
    LtData value{};
    ASSERT_EQ(LiControlGet(kLiControlDriverWidth, &value), 0u);
    EXPECT_EQ(value.value.n32, 640u);
    // The notice sets the width and the height as controls of the current driver. This driver
    // lists only the width, so 800 is stored and the height ends in a 585, while the call as a
    // whole returns 0.
    ASSERT_EQ(LiDriverResizeNotify(800, 600), 0u);
    EXPECT_EQ(TestDriver<0>().controls[kLiControlDriverWidth].value.n32, 800u);
    auto posted = RecordedWith(585);
    ASSERT_EQ(posted.size(), 1u) << "the height the driver does not keep";
    EXPECT_EQ(Texts(posted[0]), (std::vector<std::string>{"LI_CONTROL_DRIVER_HEIGHT", "first"}));
}

// Two sorts of codes share one lookup. Codes of operations give the kit's own functions and cannot
// be replaced; codes of slots give the current driver's callback and can.
TEST_F(DriverTest, ModuleCallbacksAnswerOperationsAndTheCurrentDriversSlots)
{
    EXPECT_EQ(LiCallBackGet(0x1A044A), reinterpret_cast<LtFunc>(LiDriverGet));
    EXPECT_EQ(LiCallBackGet(0x1A0452), reinterpret_cast<LtFunc>(LiDriverLineClip));
    EXPECT_EQ(LiCallBackGet(0x1A0465), reinterpret_cast<LtFunc>(LiDriverEnable));
    auto check = reinterpret_cast<LtStatus (*)()>(LiCallBackGet(kRlDrvCheckInterrupt));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(), 0u);
    // The plus turns the lambda, which captures nothing, into a plain function pointer that can be
    // cast to LtFunc.
    auto mine = +[]() -> LtStatus { return 64; };
    ASSERT_EQ(LiCallBackSet(kRlDrvCheckInterrupt, reinterpret_cast<LtFunc>(mine)), 0u);
    // The status of the new callback reaches the caller unchanged, so the replaced slot is really
    // the one called.
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 64u);
    EXPECT_EQ(LiCallBackSet(0x1A044A, reinterpret_cast<LtFunc>(mine)), 0x20000012u);
}

// The null driver has an answer for every call made here, and not the same one: some report 0,
// others 256, 258 or all bits set. A caller cannot take 0 for granted while no real driver is
// current.
TEST_F(DriverTest, NullDriverAnswers)
{
    _LtDriver *nul = LiDriverFindFromName("lidrvnul");
    const LtInt32 p[2] = {1, 2};
    const unsigned char rgb[3] = {1, 2, 3};
    struct Case
    {
        const char *what;
        LtStatus got;
        LtStatus expected;
    } cases[] = {
        {"TextInput", LiDriverTextInput(nul, 0, 0), 0xFFFFFFFFu},
        {"Line2", LiDriverLine2(nul, p, p), 256},
        {"ImageType", LiDriverImageType(nul, 2), 0},
        {"BitBlt", LiDriverBitBlt(nul, 0), 0},
        {"Clear", LiDriverClear(nul), 258},
        {"DisplayBegin", LiDriverDisplayBegin(nul), 258},
        {"ColourRGBNat8", LiDriverColourRGBNat8(nul, rgb), 258},
        {"ImageBegin", LiDriverImageBegin(nul, 0, 1, 0, 1), 258},
        {"CheckInterrupt", LiDriverCheckInterrupt(nul), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // Starts at 7 so that the 0 below proves that the call wrote its answer.
    LtNat32 supported = 7;
    EXPECT_EQ(LiDriverChannelSupported(nul, 0, &supported), 0u);
    EXPECT_EQ(supported, 0u);
    LtData name{};
    EXPECT_EQ(LiDriverGetControl(nul, kLiControlDriverName, &name), 0u);
    EXPECT_STREQ(name.value.str, "lidrvnul");
    LtData other{};
    // Only the name is answered. Any output from this refused width still has the control's type
    // set to LtTypeInt32.
    EXPECT_EQ(LiDriverGetControl(nul, kLiControlDriverWidth, &other), 256u);
    EXPECT_EQ(other.type, LtTypeInt32);
}

// The host's SIGINT is its own: no handler is installed unless the host
// allows it, and then the handler only sets the flag.
// What the process had for SIGINT before the kit started (a job started in
// the background has it ignored).
struct sigaction HostDisposition()
{
    // SetUp has already started the kit, so it is stopped before the signal is read. A test that
    // calls this has to call Start again.
    LiSystemTerminate();
    struct sigaction before
    {};
    // With a null new action sigaction only reads the present one.
    EXPECT_EQ(sigaction(SIGINT, nullptr, &before), 0);
    return before;
}

TEST_F(DriverTest, NoInterruptHandlerUnlessTheHostAllowsIt)
{
    const struct sigaction before = HostDisposition();
    Start();
    struct sigaction now
    {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

TEST_F(DriverTest, AnInterruptIsReportedOnceWith414)
{
    const struct sigaction before = HostDisposition();
    // Has to come before Start, because the handler is installed while the kit starts.
    RlDriverInterruptHandlerAllow(1);
    Start();
    struct sigaction now
    {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    ASSERT_NE(now.sa_handler, before.sa_handler);
    // The handler has run by the time raise returns, so the check on the next line already sees
    // what it did.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_TRUE(RecordedWith(414).empty()) << "nothing is posted from the handler";
    // The first check finds the flag, posts the 414 and clears the flag; the second therefore
    // returns 0 and posts nothing.
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 64u);
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
    EXPECT_EQ(RecordedWith(414).size(), 1u);
    LiSystemTerminate();
    ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, before.sa_handler) << "terminate gives the signal back";
}

// Callback tables change under the driver's lock while another thread
// reads them: every read sees one of the functions stored.
TEST_F(DriverTest, CallbackTableChangesUnderTheDriversLock)
{
    MakeTestDriver<0>("first");
    // The second driver is not current, so the loops work on its record and not on the current
    // driver's callbacks. It does not list Clear, which is why the slot can hold the null driver's
    // function before the first store.
    LtDriver b = MakeTestDriver<1>("second");
    auto f1 = reinterpret_cast<LtFunc>(TestDriverCallbacks<1>::DisplayBegin);
    auto f2 = reinterpret_cast<LtFunc>(TestDriverCallbacks<1>::DisplayEnd);
    constexpr int kRounds = 20000;
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i)
            RlDriverStore(b, kRlDrvClear, i % 2 ? f1 : f2);
    });
    int seen = 0;
    // A read may come before, between or after the writer's stores, so three functions are
    // allowed. Anything else, such as a half-written pointer, is not counted and makes the total
    // fall short.
    for (int i = 0; i < kRounds; ++i) {
        LtFunc f = RlDriverSlot(b, kRlDrvClear);
        seen += f == f1 || f == f2 || f == RlDriverNullCallBack(kRlDrvClear);
    }
    writer.join();
    EXPECT_EQ(seen, kRounds);
}

// Render threads each have a context of their own, made from the
// application's: no current driver until one is set, a stack of their own,
// and the driver records shared. Controls set and got on a shared driver
// from many threads go through its lock, so every read sees a whole value
// one thread wrote (and the run is clean under ThreadSanitizer).
TEST_F(DriverTest, ThreadContextsShareDriversAndTheirControlsUnderTheirLock)
{
    LtDriver a =
        MakeTestDriver<0>("shared", CoreCallbacks(), {{kLiControlDriverGamma, TypedReal(LtTypeFloat, 1.0)}});
    ASSERT_EQ(LiDriverGet(), a);
    constexpr int kThreads = 8, kRounds = 1000;
    // Atomic because all threads count in them. Failed calls and wrong answers are kept apart so
    // that a failure shows which it was.
    std::atomic<int> wrong{0}, failed{0};
    // Comes before the first thread is started; its LiThreadEnd follows once all have been joined.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread needs its context before any other kit call. If the copy fails there is
            // nothing to destroy, so the thread leaves at once.
            if (LiContextCopy() != 0) {
                ++failed;
                return;
            }
            // The new context has its own state but no current driver, while a lookup by name
            // finds the very record the application made.
            if (LiDriverGet() != nullptr || RlDriverStateGet() == nullptr ||
                LiDriverFindFromName("shared") != a)
                ++wrong;
            for (int round = 0; round < kRounds; ++round) {
                // Thread t writes 1.0 + t, so the only values ever stored are the whole numbers 1
                // to 8.
                const LtData gamma = TypedReal(LtTypeFloat, 1.0 + t);
                if (LiDriverSetControl(a, kLiControlDriverGamma, &gamma) != 0)
                    ++failed;
                LtData got{};
                if (LiDriverGetControl(a, kLiControlDriverGamma, &got) != 0)
                    ++failed;
                // Another thread may have written since the set, so the value read need not be
                // this thread's own. It must be one of the eight, and a mix of two writes would
                // show as a fraction or fall outside the range.
                if (got.type != LtTypeFloat || got.value.d < 1.0 || got.value.d > kThreads ||
                    got.value.d != static_cast<int>(got.value.d))
                    ++wrong;
                LtFunc f = nullptr;
                if (LiDriverGetCallBack(a, kRlDrvDisplayBegin, &f) != 0 ||
                    f != reinterpret_cast<LtFunc>(TestDriverCallbacks<0>::DisplayBegin))
                    ++wrong;
            }
            LiContextDestroy();
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(LiDriverGet(), a) << "the application's context keeps its current driver";
}

namespace
{
// Has the parameters of a ScanIndex callback. The test uses only its address, as a mark that it
// can find again.
LtStatus WorkerRow(LtInt32, const LtInt32 *)
{
    return 0;
}
} // namespace

// A render thread that takes a driver's output for itself (as the
// multi-thread module's workers relay their lines to their farmer) sets
// the callback on its own working copy only: the driver's record and the
// application's copy keep the driver's own, so that no later render of
// another context sends its lines to a worker that is gone.
TEST_F(DriverTest, AThreadContextsCallbackStaysInItsOwnWorkingCopy)
{
    LtDriver a = MakeTestDriver<0>("shared", CoreCallbacks(), {});
    ASSERT_EQ(LiDriverGet(), a);
    LtFunc own = nullptr;
    // CoreCallbacks does not list ScanIndex, so this is whatever the kit has put in that place. It
    // is kept as the value that must survive the worker.
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvScanIndex, &own), 0u);
    const LtFunc relay = reinterpret_cast<LtFunc>(WorkerRow);
    ASSERT_NE(own, relay);
    LtFunc inWorker = nullptr, recordInWorker = nullptr;
    // Starts as a failure, so that a worker that leaves early or cannot set the driver is noticed
    // after the join.
    LtStatus set = 2;
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([&] {
        if (LiContextCopy() != 0)
            return;
        // The new context has no current driver; this set gives it one, and with it a working copy
        // of its own for the callback to go into.
        if (LiDriverSet(a) == 0) {
            set = LiCallBackSet(kRlDrvScanIndex, relay);
            LiDriverGetCallBack(nullptr, kRlDrvScanIndex, &inWorker);
            // Reads the shared record from inside the worker, while its own callback is in force,
            // so a change that is undone later would be seen too.
            recordInWorker = RlDriverSlot(a, kRlDrvScanIndex);
        }
        LiContextDestroy();
    });
    // The join makes the plain variables written by the worker readable here.
    worker.join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(set, 0u);
    EXPECT_EQ(inWorker, relay) << "the worker's own copy takes it";
    EXPECT_EQ(recordInWorker, own) << "the driver's record is not touched";
    LtFunc after = nullptr;
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvScanIndex, &after), 0u);
    EXPECT_EQ(after, own) << "the application's copy keeps the driver's own";
    EXPECT_EQ(RlDriverSlot(a, kRlDrvScanIndex), own);
    // The application's own setting still reaches the record.
    ASSERT_EQ(LiCallBackSet(kRlDrvScanIndex, relay), 0u);
    // The same call that stayed local in the worker does change the record when the application's
    // context makes it.
    EXPECT_EQ(RlDriverSlot(a, kRlDrvScanIndex), relay);
}
