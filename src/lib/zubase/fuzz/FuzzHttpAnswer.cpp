// The readers of HTTP answers on the download road: each input is the raw
// answer (status lines, headers and body) that a loopback server of this
// target sends to every request, whatever was asked, and then closes the
// connection. The size query, a range download into two areas and a
// whole-file download each read it once; none may crash, overrun an area
// or hang, and what they accept must be what the answer says.
//
// The file the requests name is 16 bytes long: the range download asks for
// bytes 0-7 of it, with the validator the size query found.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "fileurl/LcUFileURLHttp.h"

namespace
{

constexpr std::uint64_t kFileSize = 16;
constexpr std::uint32_t kAreaSize = 4;

std::mutex s_lock;
std::string s_answer;

// Reads the request up to its blank line (or until the client stops
// sending), so that the answer follows a whole request.
void ReadRequest(int fd)
{
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, std::size_t(n));
    }
}

void Serve(int listener)
{
    for (;;) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        // A client that never asks, or never closes, does not hold the server.
        timeval wait{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ReadRequest(fd);
        std::string answer;
        {
            std::lock_guard<std::mutex> hold(s_lock);
            answer = s_answer;
        }
        std::size_t sent = 0;
        while (sent < answer.size()) {
            ssize_t n = send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        // The end of the answer is the end of the connection; what the
        // client still sends is read away so that it sees no reset.
        shutdown(fd, SHUT_WR);
        char drain[256];
        while (recv(fd, drain, sizeof drain, 0) > 0) {
        }
        close(fd);
    }
}

// The server's address, started once.
const std::string &Url()
{
    static const std::string url = [] {
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        if (!LcUFileURLHttp::Initialise())
            std::abort();
        // One attempt each, no wait between them.
        LcUFileURLHttp::SetRetryPolicy(1, 0);
        LcUFileURLHttp::SetStallLimit(2);
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            std::abort();
        std::thread(Serve, listener).detach();
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/plant.tkf";
    }();
    return url;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string &url = Url();
    {
        std::lock_guard<std::mutex> hold(s_lock);
        s_answer.assign(reinterpret_cast<const char *>(data), size);
    }

    std::uint64_t fileSize = 0;
    std::string validator;
    LcUFileURLHttp::QuerySize(url.c_str(), &fileSize, &validator);
    // A validator comes from the answer's own header lines.
    if (validator.size() > size)
        std::abort();

    // Two areas with a guard byte after each, which no answer may reach.
    unsigned char storage[2][kAreaSize + 1];
    std::memset(storage, 0xA5, sizeof storage);
    unsigned char *areas[2] = {storage[0], storage[1]};
    void *connection = LcUFileURLHttp::OpenConnection();
    if (!connection)
        std::abort();
    std::uint32_t received = 0;
    int error = 0;
    if (LcUFileURLHttp::DownloadRange(connection, url.c_str(), 0, kAreaSize, areas, 2, kFileSize, &received,
                                      &error, nullptr, 0, validator.empty() ? nullptr : validator.c_str()) &&
        received != 2 * kAreaSize)
        std::abort();
    if (storage[0][kAreaSize] != 0xA5 || storage[1][kAreaSize] != 0xA5)
        std::abort();
    LcUFileURLHttp::CloseConnection(connection);

    // The whole file, into memory.
    int fd = memfd_create("fuzz-http-answer", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    const int whole = LcUFileURLHttp::DownloadFile(url.c_str(), fd, nullptr);
    const off_t written = lseek(fd, 0, SEEK_END);
    close(fd);
    // A whole file accepted is no longer than the answer that carried it.
    if (whole && (written < 0 || std::size_t(written) > size))
        std::abort();
    return 0;
}
