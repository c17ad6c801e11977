// TkTestLateGeometryFaults: the ways the programs' tests make a server fail
// a document's geometry after its open (an error status, a missing file, a
// dropped connection, another upload of the file), each with the end of
// the kernel's text that the programs tell, and the loopback server of the
// tests set up for one of them; and nginx set up to fail the same part of
// the file with "500 Internal Server Error". For test programs that include
// that server (src/lib/zubase/tests/LoopbackHttpServer.h) and the nginx
// helper (src/lib/zukernel/tests/document/TkdNginxServer.h).
#pragma once

#include <cstdint>
#include <string>

#include <fstream>

#include "LoopbackHttpServer.h"
#include "TkTestGeometryChunk.h"
#include "TkdNginxServer.h"

struct TkTestLateGeometryFault
{
    const char *name;
    LoopbackHttpServer::EFault fault;
    bool uploaded;      // the file is replaced on the server instead
    const char *reason; // the kernel's text after "N items of "doc.tkd" are not drawn: "
};

inline constexpr TkTestLateGeometryFault kTkTestLateGeometryFaults[] = {
    {"404", LoopbackHttpServer::eNOT_FOUND, false,
     "their geometry could not be downloaded (the connection failed or the server answered with an error)."},
    {"500", LoopbackHttpServer::eERROR_500, false,
     "their geometry could not be downloaded (the connection failed or the server answered with an error)."},
    {"reset", LoopbackHttpServer::eDROP, false,
     "their geometry could not be downloaded (the connection failed or the server answered with an error)."},
    {"changed", LoopbackHttpServer::eCORRECT, true, "the file changed on the server after it was opened."},
};

// Sets server, serving body and not yet started, to fail as c says in the
// late part of body's geometry (TkTestLateGeometry); false when body has no
// such part. Every answer names the file's version, so that another upload
// is seen as one.
inline bool TkTestFailLateGeometry(LoopbackHttpServer *server, const std::string &body,
                                   const TkTestLateGeometryFault &c)
{
    std::uint64_t from = 0, to = 0;
    if (!TkTestLateGeometry(body, LoopbackHttpServer::kBlock, &from, &to))
        return false;
    server->SetVersion("\"1\"", "Fri, 01 Jan 2027 10:00:00 GMT");
    if (!c.uploaded) {
        server->SetFaultsWithin(from, to, c.fault);
        return true;
    }
    // The other upload: other bytes in the part the open does not read.
    std::string upload = body;
    for (std::uint64_t at = from; at < from + 64; ++at)
        upload[(size_t)at] ^= 0x5A;
    server->SetFaultsWithin(from, to, c.fault, upload, "\"2\"", "Fri, 01 Jan 2027 11:00:00 GMT");
    return true;
}

// The directives of an nginx server block (TkdNginxServer) under which
// path answers every range request that lies inside the late part of body's
// geometry with "500 Internal Server Error", as the loopback server's
// eERROR_500 fault of TkTestFailLateGeometry does, and serves the rest of
// the file: the open is served, the later geometry fails. The ranges that
// fail start and end on the blocks the file layer asks for. "" when body
// has no such part.
inline std::string TkTestNginxFailLateGeometry(const std::string &body, const std::string &path)
{
    constexpr std::uint64_t block = LoopbackHttpServer::kBlock;
    std::uint64_t from = 0, to = 0;
    if (!TkTestLateGeometry(body, block, &from, &to))
        return "";
    std::string starts, ends;
    for (std::uint64_t at = (from + block - 1) / block * block; at + block <= to; at += block) {
        starts += (starts.empty() ? "" : "|") + std::to_string(at);
        ends += (ends.empty() ? "" : "|") + std::to_string(at + block - 1);
    }
    if (starts.empty())
        return "";
    return "    location = " + path + " {\n      if ($http_range ~ \"^bytes=(" + starts + ")-(" + ends +
           ")$\") { return 500; }\n    }\n";
}

// Starts nginx (not yet started, over a folder of the test's) serving body
// as /doc.tkd with the late part of its geometry failing with 500
// (TkTestNginxFailLateGeometry); "" or why it could not.
inline std::string TkTestStartNginxFailingLateGeometry(TkdNginxServer *nginx, const std::string &body)
{
    const std::string directives = TkTestNginxFailLateGeometry(body, "/doc.tkd");
    if (directives.empty())
        return "the document has no late geometry to fail";
    nginx->SetServerDirectives(directives);
    std::string reason;
    if (!nginx->Start(&reason))
        return reason;
    std::ofstream(nginx->WwwFolder() + "/doc.tkd", std::ios::binary) << body;
    return "";
}
