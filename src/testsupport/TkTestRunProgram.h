// TkTestRunProgram: runs a program to its end and keeps what it printed.
// Tests and benchmarks use it to drive the project's own programs and
// outside tools (xdotool, ImageMagick) with arguments they built
// themselves; nothing goes through a shell.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

// This process's environment with env's variables set or replaced, as
// "name=value" texts.
inline std::vector<std::string> TkTestEnvironment(const std::map<std::string, std::string> &env)
{
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        std::string s(*e);
        const std::string key = s.substr(0, s.find('='));
        if (!env.count(key))
            envStrings.push_back(s);
    }
    for (const auto &[k, v] : env)
        envStrings.push_back(k + "=" + v);
    return envStrings;
}

// A program's argument and environment arrays for posix_spawn, valid as long
// as argv and this object are.
class TkTestExecArgs
{
public:
    TkTestExecArgs(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env)
        : m_envStrings(TkTestEnvironment(env))
    {
        for (const std::string &a : argv)
            m_args.push_back(const_cast<char *>(a.c_str()));
        m_args.push_back(nullptr);
        for (std::string &e : m_envStrings)
            m_env.push_back(e.data());
        m_env.push_back(nullptr);
    }
    char *const *Args() const { return m_args.data(); }
    char *const *Env() const { return m_env.data(); }

private:
    std::vector<std::string> m_envStrings;
    std::vector<char *> m_args, m_env;
};

// Starts a program (argv[0] a path) with the environment of
// TkTestEnvironment, its standard output and error written to the files
// out and err (made or emptied, mode 0600). With addressSpace, the program
// runs under that many bytes of address space (RLIMIT_AS), as under
// `prlimit --as`. Answers its process id, or 0 when it could not be
// started; the caller waits for it.
inline pid_t TkTestSpawnProgram(const std::vector<std::string> &argv,
                                const std::map<std::string, std::string> &env, const std::string &out,
                                const std::string &err, std::uint64_t addressSpace = 0)
{
    TkTestExecArgs exec(argv, env);
    char *const *args = exec.Args(), *const *envp = exec.Env();
    if (addressSpace) {
        // posix_spawn sets no limits: a child of our own sets it, doing only
        // what is safe between fork and exec in a process with threads.
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(127);
            execve(args[0], args, envp);
            _exit(127);
        }
        return pid > 0 ? pid : 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, args[0], &actions, nullptr, args, envp);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : 0;
}

// A program started by TkTestSpawnProgram and left to run while the test
// drives it: asked whether it still runs (reaped when it ended), waited for
// under a guard of time, or ended with SIGTERM, at the latest when this goes.
class TkTestRunningProgram
{
public:
    TkTestRunningProgram() = default;
    TkTestRunningProgram(const TkTestRunningProgram &) = delete;
    TkTestRunningProgram &operator=(const TkTestRunningProgram &) = delete;
    ~TkTestRunningProgram() { Kill(); }

    bool Start(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
               const std::string &out, const std::string &err, std::uint64_t addressSpace = 0)
    {
        m_pid = TkTestSpawnProgram(argv, env, out, err, addressSpace);
        m_status = -1;
        return m_pid != 0;
    }
    // The running program's id; 0 once it has ended.
    pid_t Pid() const { return m_pid; }
    bool Running()
    {
        if (!m_pid)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = 0;
            return false;
        }
        return true;
    }
    // Waits for the end up to the guard; the exit status (128 + the signal
    // for a program a signal ended), -1 while it still runs.
    int Wait(int guardSeconds = 180)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
        while (Running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return m_status;
    }
    void Kill()
    {
        if (Running()) {
            kill(m_pid, SIGTERM);
            Wait();
        }
    }

private:
    pid_t m_pid = 0;
    int m_status = -1;
};

// argv[0] is searched in PATH when it has no "/". The program gets this
// process's environment with env's variables set or replaced. Returns its
// exit status, or -1 when it could not be started or did not exit; out,
// when given, receives its standard output.
inline int TkTestRunProgram(const std::vector<std::string> &argv, std::string *out = nullptr,
                            const std::map<std::string, std::string> &env = {})
{
    TkTestExecArgs exec(argv, env);
    char *const *args = exec.Args(), *const *envp = exec.Env();
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
