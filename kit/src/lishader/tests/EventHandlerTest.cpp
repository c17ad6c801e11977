// Shader events: handlers run in registration order, the last nonzero
// status wins, registration takes the callbacks set at that moment, bad
// event numbers and double (un)registration are refused, render threads
// signal through the shared table, and terminate destroys what is left.
#include "ImageShadingFixture.h"

#include <thread>

namespace
{

// A handler's part in a signal: it logs its name and answers its status.
struct Caller
{
    const char *name;
    LtStatus status;
};

LtStatus Called(RlShadingContext *, LtNat32 event, void *data)
{
    const auto *caller = static_cast<const Caller *>(data);
    ShadingLog().push_back(std::string(caller->name) + "@" + std::to_string(event));
    return caller->status;
}

// Two callbacks answering the statuses a case gives them.
LtStatus g_statuses[2];

LtStatus CallFirst(RlShadingContext *, LtNat32 event, void *)
{
    ShadingLog().push_back("first@" + std::to_string(event));
    return g_statuses[0];
}

LtStatus CallSecond(RlShadingContext *, LtNat32 event, void *)
{
    ShadingLog().push_back("second@" + std::to_string(event));
    return g_statuses[1];
}

int &Destroyed()
{
    static int count = 0;
    return count;
}

LtStatus CountDestroy(RlEventHandler *)
{
    ++Destroyed();
    return 0;
}

class EventTest : public ImageShadingTest
{
protected:
    void TearDown() override
    {
        for (RlEventHandler *h : handlers) {
            LiEventHandlerUnregister(h);
            LiEventHandlerDestroy(h);
        }
        ImageShadingTest::TearDown();
    }
    // A handler whose callback for each event given logs the caller.
    RlEventHandler *Handler(std::initializer_list<LtNat32> events)
    {
        RlEventHandler *h = LiEventHandlerCreate();
        for (LtNat32 e : events)
            EXPECT_EQ(LiEventHandlerCallBackSet(h, e, Called), 0u);
        handlers.push_back(h);
        return h;
    }
    std::vector<RlEventHandler *> handlers;
};

} // namespace

TEST_F(EventTest, HandlersRunInRegistrationOrderAndTheLastNonzeroStatusWins)
{
    struct Case
    {
        LtStatus first, second, expected;
    } const cases[] = {{5, 0, 5}, {0, 5, 5}, {5, 7, 7}, {0, 0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << " then " << k.second);
        ShadingLog().clear();
        g_statuses[0] = k.first;
        g_statuses[1] = k.second;
        RlEventHandler *a = LiEventHandlerCreate();
        RlEventHandler *b = LiEventHandlerCreate();
        ASSERT_EQ(LiEventHandlerCallBackSet(a, 13, CallFirst), 0u);
        ASSERT_EQ(LiEventHandlerCallBackSet(b, 13, CallSecond), 0u);
        // The data words are the owner's: the dispatcher never reads them.
        int word = 0;
        ASSERT_EQ(LiEventHandlerDataSet(a, 13, &word), 0u);
        EXPECT_EQ(LiEventHandlerDataGet(a, 13), &word);
        ASSERT_EQ(LiEventHandlerRegister(a), 0u);
        ASSERT_EQ(LiEventHandlerRegister(b), 0u);
        EXPECT_EQ(LiEventSignal(13, nullptr), k.expected);
        EXPECT_EQ(Log(), "first@13, second@13");
        // The list of all runs newest first.
        EXPECT_EQ(RlEventFirstHandler(), b);
        EXPECT_EQ(b->next, a);
        ASSERT_EQ(LiEventHandlerUnregister(a), 0u);
        ASSERT_EQ(LiEventHandlerUnregister(b), 0u);
        EXPECT_EQ(RlEventFirstHandler(), nullptr);
        LiEventHandlerDestroy(a);
        LiEventHandlerDestroy(b);
    }
}


TEST_F(EventTest, RegistrationTakesTheCallbacksSetAtThatMoment)
{
    Caller only20{"only20", 0}, late{"late", 3};
    RlEventHandler *h = Handler({20});
    ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    // Set after registration: the handler is not on event 13's list.
    ASSERT_EQ(LiEventHandlerCallBackSet(h, 13, Called), 0u);
    EXPECT_EQ(LiEventSignal(13, &late), 0u);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(LiEventSignal(20, &only20), 0u);
    EXPECT_EQ(Log(), "only20@20");
    // A second registration is refused and leaves the lists alone.
    EXPECT_EQ(LiEventHandlerRegister(h), 0x20000012u);
    ShadingLog().clear();
    EXPECT_EQ(LiEventSignal(20, &only20), 0u);
    EXPECT_EQ(Log(), "only20@20");
    // Clearing a callback that is on a list passes the handler over.
    ASSERT_EQ(LiEventHandlerCallBackSet(h, 20, nullptr), 0u);
    ShadingLog().clear();
    EXPECT_EQ(LiEventSignal(20, &only20), 0u);
    EXPECT_EQ(Log(), "");
    // Registered again after unregistering, it joins event 13 as well.
    ASSERT_EQ(LiEventHandlerUnregister(h), 0u);
    ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    EXPECT_EQ(LiEventSignal(13, &late), 3u);
    EXPECT_EQ(Log(), "late@13");
}

TEST_F(EventTest, BadEventNumbersAndUnregisteredHandlersAreRefused)
{
    Caller any{"any", 9};
    RlEventHandler *h = Handler({0, 27});
    ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    EXPECT_EQ(LiEventSignal(28, &any), 0x20000012u);
    EXPECT_EQ(LiEventSignal(0xFFFFFFFFu, &any), 0x20000012u);
    EXPECT_EQ(RlEventDispatch(context, 28, &any), 0x20000012u);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(LiEventHandlerCallBackSet(h, 28, Called), 0x20000012u);
    EXPECT_EQ(LiEventHandlerCallBackGet(h, 28), nullptr);
    EXPECT_EQ(LiEventHandlerDataSet(h, 28, &any), 0x20000012u);
    EXPECT_EQ(LiEventHandlerDataGet(h, 28), nullptr);
    EXPECT_EQ(LiEventHandlerCallBackGet(h, 27), Called);
    // Events 0 and 27 are the ends of the range.
    EXPECT_EQ(LiEventSignal(0, &any), 9u);
    EXPECT_EQ(LiEventSignal(27, &any), 9u);
    EXPECT_EQ(Log(), "any@0, any@27");

    RlEventHandler *stranger = Handler({13});
    EXPECT_EQ(LiEventHandlerUnregister(stranger), 0x20000012u);
    ASSERT_EQ(LiEventHandlerUnregister(h), 0u);
    EXPECT_EQ(LiEventHandlerUnregister(h), 0x20000012u);
    ShadingLog().clear();
    EXPECT_EQ(LiEventSignal(0, &any), 0u);
    EXPECT_EQ(Log(), "");
}

TEST_F(EventTest, DestroyAnswersTheDestructorsStatus)
{
    RlEventHandler *h = LiEventHandlerCreate();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LiEventHandlerDestructorSet(h, [](RlEventHandler *) -> LtStatus { return 0x44; }), 0u);
    EXPECT_EQ(LiEventHandlerDestroy(h), 0x44u);
    EXPECT_EQ(LiEventHandlerDestroy(LiEventHandlerCreate()), 0u);
}

TEST_F(EventTest, RenderThreadsSignalThroughTheSharedTableWithTheirOwnContext)
{
    static RlShadingContext *seen[2];
    RlEventHandler *h = LiEventHandlerCreate();
    handlers.push_back(h);
    ASSERT_EQ(LiEventHandlerCallBackSet(h, 18,
                                        [](RlShadingContext *c, LtNat32, void *data) -> LtStatus {
                                            seen[*static_cast<int *>(data)] = c;
                                            return 0;
                                        }),
              0u);
    ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    int main = 0, worker = 1;
    EXPECT_EQ(LiEventSignal(18, &main), 0u);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread t([&] {
        if (LiContextCopy() == 0) {
            LiEventSignal(18, &worker);
            LiContextDestroy();
        }
    });
    t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(seen[0], context);
    ASSERT_NE(seen[1], nullptr);
    EXPECT_NE(seen[1], context);
}

TEST_F(ImageShadingTest, TerminateDestroysEveryRegisteredHandlerOnce)
{
    Destroyed() = 0;
    for (int i = 0; i < 3; ++i) {
        RlEventHandler *h = LiEventHandlerCreate();
        ASSERT_EQ(LiEventHandlerCallBackSet(h, 5 + i, Called), 0u);
        ASSERT_EQ(LiEventHandlerDestructorSet(h, CountDestroy), 0u);
        ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    }
    // One that was unregistered is the caller's and stays alive.
    RlEventHandler *kept = LiEventHandlerCreate();
    ASSERT_EQ(LiEventHandlerDestructorSet(kept, CountDestroy), 0u);
    ASSERT_EQ(LiEventHandlerRegister(kept), 0u);
    ASSERT_EQ(LiEventHandlerUnregister(kept), 0u);
    LiToneListSet(nullptr);
    FakeShadingServicesReset();
    EXPECT_EQ(LiSystemTerminate(), 0u);
    EXPECT_EQ(Destroyed(), 3);
    EXPECT_EQ(LiEventHandlerDestroy(kept), 0u);
    EXPECT_EQ(Destroyed(), 4);
}

namespace
{

LtStatus TextureSpaceRan(LtShaderPrototype, RlShaderGlobals *, void *)
{
    ShadingLog().push_back("texture space");
    return 0;
}

} // namespace

TEST_F(EventTest, ATextureSpaceRunSignalsEventTwenty)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                   .name = "test space",
                                   .entries = {{2, reinterpret_cast<LtFunc>(TextureSpaceRan)},
                                               {4, reinterpret_cast<LtFunc>(ResetNothing)}}}),
              0u);
    LtShader space = Made(kRlTextureSpaceClass, "test space");
    LtShader colour = Made(kRlColourClass, "logged colour");
    ASSERT_NE(space, nullptr);
    Caller heard{"heard", 0};
    RlEventHandler *h = Handler({20});
    ASSERT_EQ(LiEventHandlerDataSet(h, 20, &heard), 0u);
    ASSERT_EQ(LiEventHandlerRegister(h), 0u);
    // The signal carries no data: the callback logs through its own word.
    ASSERT_EQ(LiEventHandlerCallBackSet(h, 20,
                                        [](RlShadingContext *c, LtNat32 e, void *) -> LtStatus {
                                            auto *table = static_cast<RlEventTable *>(c->eventState);
                                            return Called(c, e, table->heads[e]->data[e]);
                                        }),
              0u);
    EXPECT_EQ(LiShaderExecute(colour), 0u);
    EXPECT_EQ(Log(), "colour");
    EXPECT_EQ(LiShaderExecute(space), 0u);
    EXPECT_EQ(Log(), "colour, texture space, heard@20");
}

TEST_F(EventTest, AHandlerDestroyedWhileRegisteredLeavesTheLists)
{
    Caller kept{"kept", 0};
    RlEventHandler *gone = LiEventHandlerCreate();
    ASSERT_EQ(LiEventHandlerCallBackSet(gone, 16, Called), 0u);
    ASSERT_EQ(LiEventHandlerRegister(gone), 0u);
    RlEventHandler *stays = Handler({16});
    ASSERT_EQ(LiEventHandlerRegister(stays), 0u);
    EXPECT_EQ(LiEventHandlerDestroy(gone), 0u);
    // Signalling walks only the handler still there (a freed one on the
    // list would be read after its release).
    EXPECT_EQ(LiEventSignal(16, &kept), 0u);
    EXPECT_EQ(Log(), "kept@16");
    EXPECT_EQ(RlEventFirstHandler(), stays);
    EXPECT_EQ(stays->next, nullptr);
}
