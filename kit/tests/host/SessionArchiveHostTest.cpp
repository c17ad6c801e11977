// Session archives read through libzurtkit.so alone, started as a host
// starts the kit. The fixtures are damaged archives in which a kit view
// shared by id in the stream is met again after its first holder gave it
// up, or while the stream skips what is left after a failure. The read must
// end in a clean failure, never in the freed view handed out or one view
// freed twice.
#include "KitHost.h"
#include "sn_api.h"
#include "sn_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

std::vector<char> Fixture(const std::string &name)
{
    std::ifstream file(std::string(ZURTKIT_HOST_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Bytes
{
    const std::vector<char> *data;
    size_t at;
};

LtStatus ReadBytes(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<Bytes *>(handle);
    if (in->data->size() - in->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, in->data->data() + in->at, length);
    in->at += length;
    return 0;
}

LtStatus WriteBytes(const void *bytes, LtNat32 length, void *handle)
{
    auto *out = static_cast<std::vector<char> *>(handle);
    out->insert(out->end(), static_cast<const char *>(bytes), static_cast<const char *>(bytes) + length);
    return 0;
}

} // namespace

TEST(SessionArchiveHost, TwoViewRecordsNamingOneSharedViewFailCleanly)
{
    const std::vector<char> bytes = Fixture("views-sharing-one-id.bin");
    ASSERT_EQ(bytes.size(), 8442u);
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    Bytes in{&bytes, 0};
    LtEntity e = LiEntityRead(&in, ReadBytes, 0);
    EXPECT_EQ(e, nullptr);
    if (e)
        LiEntityDestroy(e);
    // The kit goes on reading: the same archive read again fails the same way.
    Bytes again{&bytes, 0};
    EXPECT_EQ(LiEntityRead(&again, ReadBytes, 0), nullptr);
    LiSystemTerminate();
}

// Object streams of two session records sharing one kit view by id (the
// session's own view, written once by the first record and named by its
// id in the second), damaged so that the first record names no current
// entity. That record fails after it made the view and frees it; the
// stream then skips what is left and reads the second record, which meets
// the id again. In the second fixture a bare view object read by the skip
// comes first and the second record names that view instead: the skip
// holds it and frees it when it is done.
struct SkippedViewCase
{
    const char *fixture;
    size_t size;
};

class SessionRecordViews : public ::testing::TestWithParam<SkippedViewCase>
{};

TEST_P(SessionRecordViews, AViewMetAgainAfterAFailedSessionRecordFailsCleanly)
{
    const std::vector<char> bytes = Fixture(GetParam().fixture);
    ASSERT_EQ(bytes.size(), GetParam().size);
    ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
    ASSERT_EQ(OpenSessionManager(), 0u);
    Bytes in{&bytes, 0};
    LtEntity e = LiEntityRead(&in, ReadBytes, 0);
    EXPECT_EQ(e, nullptr);
    if (e)
        LiEntityDestroy(e);
    Bytes again{&bytes, 0};
    EXPECT_EQ(LiEntityRead(&again, ReadBytes, 0), nullptr);
    // The kit goes on: a session with a view of its own writes and reads
    // back whole.
    LtEntity session = LiEntityCreateSession("after", nullptr);
    ASSERT_NE(session, nullptr);
    LtData view{};
    view.type = LtTypeGenericPtr;
    view.value.ptr = LiViewCreate();
    ASSERT_EQ(LiEntitySetVariable(session, 0xC0800D, &view), 0u);
    LtData version{};
    version.type = LtTypeEnum;
    version.value.n32 = 0x07000300;
    ASSERT_EQ(LiControlSet(0x950002, &version), 0u);
    std::vector<char> written;
    ASSERT_EQ(LiEntityWrite(session, &written, WriteBytes, 0), 0u);
    LiEntityDestroy(session);
    Bytes back{&written, 0};
    LtEntity read = LiEntityRead(&back, ReadBytes, 0);
    ASSERT_NE(read, nullptr);
    LtData readView{};
    EXPECT_EQ(LiEntityGetVariable(read, 0xC0800D, &readView), 0u);
    EXPECT_NE(readView.value.ptr, nullptr) << "the session's view is read back";
    LiEntityDestroy(read);
    LiSystemTerminate();
}

INSTANTIATE_TEST_SUITE_P(
    SessionArchiveHost, SessionRecordViews,
    ::testing::Values(SkippedViewCase{"session-view-freed-by-its-failed-record.bin", 2441},
                      SkippedViewCase{"session-view-met-again-while-skipping.bin", 2705}),
    [](const ::testing::TestParamInfo<SkippedViewCase> &info) {
        return info.index == 0 ? std::string("TheRecordsOwnViewIsWithdrawn")
                               : std::string("AViewTheSkipHoldsIsCopied");
    });
