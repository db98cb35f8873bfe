#pragma once

// What the benchmarks share: running a program as a process of its own (so that its time and
// peak memory are its own), the median of the runs, and starting the demo site on a free port.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace bench {

struct RunResult
{
    double seconds = 0;
    long peakKiB = 0;
    // -1 when the program did not start or did not exit by itself.
    int exitCode = -1;

    bool ok() const { return exitCode == 0; }
};

enum class Output { Keep, Discard };

// Runs a program (looked up on PATH) to its end.
inline RunResult runProcess(const std::vector<std::string> &args, Output output = Output::Keep)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    RunResult result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::Discard)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakKiB = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Starts the demo site program on a free port with the given further arguments; returns the
// site's root address, or "" when it did not come up. The caller ends it with kill(*pid, ...).
inline std::string startSite(const char *program, const std::vector<std::string> &extraArgs, pid_t *pid)
{
    std::vector<std::string> args = {program, "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int spawned = posix_spawn(pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return {};
    }
    // The site's first line names the address it listens on.
    std::string line;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(fds[0]);
    const std::string prefix = "listening on ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
}

// Writes the address list a peer fetches with -i: every page and file address of the category
// that the demo site lists (--list), after the root. Returns how many it wrote.
inline int writeAddressList(const char *program, const std::string &profile, const std::string &category,
                            const std::string &root, const std::string &file)
{
    const std::string command = std::string(program) + " --profile " + profile + " --list " + category;
    FILE *pipe = popen(command.c_str(), "r");
    FILE *out = std::fopen(file.c_str(), "w");
    int count = 0;
    if (pipe && out) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string path(line);
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
                path.pop_back();
            if (path.empty())
                continue;
            std::fputs((root + path + "\n").c_str(), out);
            ++count;
        }
    }
    if (out)
        std::fclose(out);
    if (pipe)
        pclose(pipe);
    return count;
}

} // namespace bench
