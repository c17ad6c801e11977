// TkdNginxServer: nginx, the server users put in front of their documents,
// started by a test as a child process on a free loopback port. Everything
// it writes (configuration, pid file, logs, temporary folders) is inside a
// folder the test made; it serves the files of that folder's "www" folder,
// runs in the foreground as a single process and is ended in the
// destructor. Its access log has one line per request: the status, the body
// bytes sent, the request line and the Range header. A test may add
// directives of its own to the server's block (a location that answers some
// ranges with an error) before the start.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class TkdNginxServer
{
public:
    static constexpr const char *kBinary = "/usr/sbin/nginx";
    // How long nginx may take to accept connections after it started.
    static constexpr int kStartSeconds = 30;

    // One line of the access log.
    struct Request
    {
        int m_status = 0;
        std::uint64_t m_bytes = 0;
        std::string m_line;  // "GET /doc.tkd HTTP/1.1"
        std::string m_range; // "bytes=0-65535", "-" without one
    };

    // folder: made by the test, empty but for what the test puts in "www".
    // connections: how many connections nginx holds at once, its listening
    // socket among them.
    explicit TkdNginxServer(std::string folder, int connections = 64)
        : m_dir(std::move(folder)), m_connections(connections)
    {}
    ~TkdNginxServer() { Stop(); }
    TkdNginxServer(const TkdNginxServer &) = delete;
    TkdNginxServer &operator=(const TkdNginxServer &) = delete;

    static bool IsInstalled() { return access(kBinary, X_OK) == 0; }
    // Directives written into the server's block by Start, after its root.
    void SetServerDirectives(std::string directives) { m_server_directives = std::move(directives); }
    std::string WwwFolder() const { return m_dir + "/www"; }

    // Writes the configuration, starts nginx and waits until it accepts
    // connections; false with the reason (and nginx's own log) otherwise.
    bool Start(std::string *reason)
    {
        mkdir(WwwFolder().c_str(), 0700);
        m_port = FreePort();
        if (!m_port) {
            *reason = "no free loopback port";
            return false;
        }
        {
            std::ofstream conf(m_dir + "/nginx.conf");
            conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                 << "error_log " << m_dir << "/error.log;\npid " << m_dir << "/nginx.pid;\n"
                 << "events { worker_connections " << m_connections << "; }\n"
                 << "http {\n"
                 << "  log_format ranges '$status $body_bytes_sent \"$request\" \"$http_range\"';\n"
                 << "  access_log " << m_dir << "/access.log ranges;\n"
                 << "  client_body_temp_path " << m_dir << "/body;\n"
                 << "  proxy_temp_path " << m_dir << "/proxy;\n"
                 << "  fastcgi_temp_path " << m_dir << "/fastcgi;\n"
                 << "  uwsgi_temp_path " << m_dir << "/uwsgi;\n"
                 << "  scgi_temp_path " << m_dir << "/scgi;\n"
                 << "  server { listen 127.0.0.1:" << m_port << "; root " << WwwFolder() << ";\n"
                 << m_server_directives << "  }\n"
                 << "}\n";
        }
        const std::string prefix = m_dir + "/", conf = m_dir + "/nginx.conf", errors = m_dir + "/error.log";
        const std::string output = m_dir + "/output.log";
        std::vector<const char *> argv = {kBinary,      "-p", prefix.c_str(), "-c",
                                          conf.c_str(), "-e", errors.c_str(), nullptr};
        const char *envp[] = {nullptr};
        m_pid = fork();
        if (m_pid < 0) {
            m_pid = 0;
            *reason = "nginx could not be started";
            return false;
        }
        if (m_pid == 0) {
            // The child: it ends with the test process, and its output
            // goes to a log of its own.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            const int in = open("/dev/null", O_RDONLY);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            if (in >= 0)
                dup2(in, 0);
            execve(kBinary, const_cast<char **>(argv.data()), const_cast<char **>(envp));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
        while (!Accepts()) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                *reason = "nginx ended at once: " + ReadFile(errors) + ReadFile(output);
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                *reason = "nginx does not accept connections: " + ReadFile(errors);
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }

    std::string Url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int GetPort() const { return m_port; }

    // Asks for a file that is not there on a connection of its own and
    // waits for the answer. nginx logs a request once its response is
    // sent, one at a time: after this, every request answered before is in
    // the log.
    void Probe() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)m_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, (sockaddr *)&a, sizeof(a)) == 0) {
            const char request[] = "GET /probe HTTP/1.0\r\n\r\n";
            if (write(fd, request, sizeof request - 1) == (ssize_t)(sizeof request - 1)) {
                char answer[4096];
                while (read(fd, answer, sizeof answer) > 0) {
                }
            }
        }
        close(fd);
    }

    // The requests logged so far (see Probe).
    std::vector<Request> Requests() const { return ParseLog(ReadFile(m_dir + "/access.log")); }

    // How many of the requests answered so far were answered with status.
    int AnswersWithStatus(int status) const
    {
        Probe();
        int n = 0;
        for (const Request &r : Requests())
            n += r.m_status == status;
        return n;
    }

    // The requests of an access log's text; a line without the four quotes
    // of the request and the Range header (one cut short) is left out.
    static std::vector<Request> ParseLog(const std::string &text)
    {
        std::vector<Request> requests;
        std::istringstream log(text);
        std::string line;
        while (std::getline(log, line)) {
            Request r;
            std::istringstream fields(line);
            fields >> r.m_status >> r.m_bytes;
            const size_t a = line.find('"');
            const size_t b = a == std::string::npos ? a : line.find('"', a + 1);
            const size_t c = b == std::string::npos ? b : line.find('"', b + 1);
            const size_t d = c == std::string::npos ? c : line.find('"', c + 1);
            if (d == std::string::npos)
                continue;
            r.m_line = line.substr(a + 1, b - a - 1);
            r.m_range = line.substr(c + 1, d - c - 1);
            requests.push_back(r);
        }
        return requests;
    }

    // The body bytes sent for each of paths ("/doc.tkd"), in their order:
    // the sum over the requests whose target is exactly that path, whatever
    // their method and status.
    static std::vector<std::uint64_t> BytesByPath(const std::vector<Request> &requests,
                                                  const std::vector<std::string> &paths)
    {
        std::unordered_map<std::string, size_t> index;
        for (size_t i = 0; i < paths.size(); ++i)
            index.emplace(paths[i], i);
        std::vector<std::uint64_t> bytes(paths.size(), 0);
        for (const Request &r : requests) {
            const size_t a = r.m_line.find(' ');
            const size_t b = a == std::string::npos ? a : r.m_line.find(' ', a + 1);
            if (b == std::string::npos)
                continue;
            const auto found = index.find(r.m_line.substr(a + 1, b - a - 1));
            if (found != index.end())
                bytes[found->second] += r.m_bytes;
        }
        return bytes;
    }

    static std::string ReadFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(a);
        int port = 0;
        if (bind(fd, (sockaddr *)&a, sizeof(a)) == 0 && getsockname(fd, (sockaddr *)&a, &length) == 0)
            port = ntohs(a.sin_port);
        close(fd);
        return port;
    }

    bool Accepts() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons((uint16_t)m_port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = connect(fd, (sockaddr *)&a, sizeof(a)) == 0;
        close(fd);
        return ok;
    }

    std::string m_dir;
    std::string m_server_directives;
    int m_connections;
    int m_port = 0;
    pid_t m_pid = 0;
};
