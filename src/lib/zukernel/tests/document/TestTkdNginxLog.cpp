// nginx's access log as the tests and the plant benchmark read it: each
// line's status, body bytes, request line and Range header, lines cut
// short left out, and the body bytes sent summed per path, a path matching
// only requests for exactly itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TkdNginxServer.h"

namespace
{

// Readers each reading the document under a name of their own, a probe,
// and a last line cut short as by a log read while nginx writes it.
const char kLog[] = "206 65536 \"GET /reader-0.tkd HTTP/1.1\" \"bytes=0-65535\"\n"
                    "206 1000 \"GET /reader-1.tkd HTTP/1.1\" \"bytes=65536-66535\"\n"
                    "206 4096 \"GET /reader-10.tkd HTTP/1.1\" \"bytes=0-4095\"\n"
                    "404 153 \"GET /probe HTTP/1.0\" \"-\"\n"
                    "206 300 \"GET /reader-0.tkd HTTP/1.1\" \"bytes=65536-65835\"\n"
                    "200 0 \"HEAD /reader-1.tkd HTTP/1.1\" \"-\"\n"
                    "416 197 \"GET /reader-1.tkd HTTP/1.1\" \"bytes=999999999-\"\n"
                    "206 77 \"GET /reader-1.tkd?x=1 HTTP/1.1\" \"-\"\n"
                    "200 5000000000 \"GET /reader-3.tkd HTTP/1.1\" \"-\"\n"
                    "206 500 \"GET /reader-2.tkd HTTP/1.1\" \"bytes=0-";

} // namespace

TEST(TkdNginxLog, LinesAreReadIntoTheirFieldsAndACutLineIsLeftOut)
{
    const std::vector<TkdNginxServer::Request> requests = TkdNginxServer::ParseLog(kLog);
    ASSERT_EQ(requests.size(), 9u);
    EXPECT_EQ(requests[1].m_status, 206);
    EXPECT_EQ(requests[1].m_bytes, 1000u);
    EXPECT_EQ(requests[1].m_line, "GET /reader-1.tkd HTTP/1.1");
    EXPECT_EQ(requests[1].m_range, "bytes=65536-66535");
    EXPECT_EQ(requests[3].m_status, 404);
    EXPECT_EQ(requests[3].m_range, "-");
    EXPECT_EQ(requests[8].m_bytes, 5000000000ull);
    EXPECT_EQ(requests[8].m_line, "GET /reader-3.tkd HTTP/1.1");
}

TEST(TkdNginxLog, BytesAreSummedPerReaderPath)
{
    const std::vector<TkdNginxServer::Request> requests = TkdNginxServer::ParseLog(kLog);
    // reader-0: both of its ranges; reader-1: its range, the empty HEAD and
    // the refused range's error page, not the request with a query (another
    // target) nor reader-10's; reader-2: only the cut line, which is not
    // counted; reader-3 beyond 32 bits; a path no one asked for.
    const std::vector<std::uint64_t> bytes =
        TkdNginxServer::BytesByPath(requests, {"/reader-0.tkd", "/reader-1.tkd", "/reader-2.tkd",
                                               "/reader-10.tkd", "/reader-3.tkd", "/reader-4.tkd"});
    EXPECT_EQ(bytes, (std::vector<std::uint64_t>{65836, 1197, 0, 4096, 5000000000ull, 0}));
    EXPECT_TRUE(TkdNginxServer::BytesByPath(requests, {}).empty());
    EXPECT_EQ(TkdNginxServer::BytesByPath({}, {"/reader-0.tkd"}), std::vector<std::uint64_t>{0});
}
