// Session archives read through libzurtkit.so alone, started as a host
// starts the kit. The fixture is a damaged archive in which two session
// view records name one kit view by the same shared id: the first record's
// read fails after it made the view and frees it, and the second, read
// while the stream skips what is left, meets that id again. The read must
// end in a clean failure, never in the freed view handed out or freed twice.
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

} // namespace

TEST(SessionArchiveHost, TwoViewRecordsNamingOneSharedViewFailCleanly)
{
    std::ifstream file(std::string(ZURTKIT_HOST_FIXTURES) + "/views-sharing-one-id.bin", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
