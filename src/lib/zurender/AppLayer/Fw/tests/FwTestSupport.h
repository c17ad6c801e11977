/*
 * Starts the framework before each test and ends it after, with a callback object installed that
 * stores each report and returns a preset answer. A test acts on the framework, then reads what
 * arrived from the callback's notices or from a recording window's received ids and entities. The
 * windows store first and then mostly pass the message on to the base class, so the normal
 * behaviour still runs. Both recorders have an answer field that a test sets beforehand to steer
 * what the caller gets back.
 */
#pragma once
// What the framework's tests share: a fixture that starts the framework
// and records every report the kit hands the framework's callback, and
// small windows that record the framework messages they receive.
#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "CWidgets/LcCWnd.h"
#include "lisesman.h"
#include "lisystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One report, with its text copied into a string so that it stays readable after the callback
// returns.
struct FwNotice
{
    unsigned group;
    unsigned id;
    std::string text;
    int argument;
};

// Records the notifications and answers them itself, so no message box
// opens in a test.
class RecordingCallBack : public LcCallBackHandler
{
public:
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned code, void *data, LtData *,
                             char *arguments) override
    {
        const auto *args = reinterpret_cast<const LtData *>(arguments);
        // Only a first argument of type Int32 is kept; no arguments, or another type, are recorded
        // as 0.
        const int first = args && args[0].type == LtTypeInt32 ? args[0].value.i32 : 0;
        notices.push_back({kind, code, data ? static_cast<const char *>(data) : "", first});
        return answer;
    }
    // Compares the id alone, so equal ids from different groups are counted together.
    int Count(unsigned id) const
    {
        int n = 0;
        for (const FwNotice &notice : notices)
            n += notice.id == id;
        return n;
    }
    std::vector<FwNotice> notices;
    int answer = 0;
};

class FwTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LfInitialise(6), 0u);
        // The application object is reached through LfApp(), so this comes after LfInitialise.
        LfApp()->SetCallBackHandler(&m_callBack);
    }
    void TearDown() override
    {
        // A test may have ended the framework itself; LfApp() is then null and a second
        // LfTerminate is skipped.
        if (LfApp()) {
            EXPECT_EQ(LfTerminate(), 0u);
        }
    }
    // Lives as long as the fixture, so it is still there during TearDown. A test that installs a
    // local callback puts this one back before the local one is destroyed.
    RecordingCallBack m_callBack;
};

// A framework window that records what reaches it.
class RecordingWnd : public LcCWnd
{
public:
    explicit RecordingWnd(QWidget *parent = nullptr) : LcCWnd(parent) {}

    unsigned LFM_GenUserMsg(unsigned id, void *p0, void *p1, void *p2) override
    {
        received.push_back(id);
        last0 = p0;
        // The answer's bits are added to the base result; they can't clear a bit the base class
        // set.
        return LcCWnd::LFM_GenUserMsg(id, p0, p1, p2) | answer;
    }
    // Neither calls the base class nor touches entities, which keeps the list from an earlier
    // message.
    unsigned LFM_DeleteEntity(_LtEntity *, const char *) override
    {
        received.push_back(LcFwId::LFM_DeleteEntity);
        return 0;
    }
    unsigned LFM_AddEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        received.push_back(LcFwId::LFM_AddEntity);
        entities.assign(1, entity);
        return LcCWnd::LFM_AddEntity(parent, entity);
    }
    unsigned LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity) override
    {
        received.push_back(LcFwId::LFM_RemoveEntity);
        entities.assign(1, entity);
        return LcCWnd::LFM_RemoveEntity(parent, entity);
    }
    unsigned LFM_ProcessIdle() override
    {
        received.push_back(LcFwId::LFM_ProcessIdle);
        return answer;
    }
    unsigned LFM_SelectEntity(_LtEntity *entity, void *context) override
    {
        received.push_back(LcFwId::LFM_SelectEntity);
        entities.assign(1, entity);
        return LcCWnd::LFM_SelectEntity(entity, context);
    }
    unsigned LFM_SelectEntity(_LtEntityRef *chain, void *context) override
    {
        // The high bit tells the chain form from the single-entity form: Count(LFM_SelectEntity)
        // doesn't include chains, which are counted under the id with 0x80000000 added.
        received.push_back(LcFwId::LFM_SelectEntity | 0x80000000u);
        entities.clear();
        for (const _LtEntityRef *n = chain; n; n = n->next)
            entities.push_back(n->entity);
        return LcCWnd::LFM_SelectEntity(chain, context);
    }
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override
    {
        received.push_back(LcFwId::LFM_SetEntity);
        entities.assign(1, entity);
        return LcCWnd::LFM_SetEntity(entity, flag);
    }
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override
    {
        received.push_back(LcFwId::LFM_UpdateSelectEntity);
        entities.clear();
        for (const _LtEntityRef *n = chain; n; n = n->next)
            entities.push_back(n->entity);
        // A nonzero answer replaces the base call altogether, unlike in LFM_GenUserMsg, where both
        // are combined.
        return answer ? answer : LcCWnd::LFM_UpdateSelectEntity(chain, context);
    }
    int Count(unsigned id) const
    {
        int n = 0;
        for (unsigned r : received)
            n += r == id;
        return n;
    }
    std::vector<unsigned> received;
    // Holds the entities of the latest message that stores them, not a history. The pointers are
    // not owned and may outlive their entities.
    std::vector<_LtEntity *> entities;
    void *last0 = nullptr;
    unsigned answer = 0;
};
