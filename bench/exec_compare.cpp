// Whole-process cost of a few commands, side by side: each round runs every command once, in
// turn, so a machine loaded by other work slows all of them alike. Each command gets its
// standard input from a file (or /dev/null) and its output goes to /dev/null.
// Prints the median and the minimum of the wall time and of the CPU time (user + system),
// and the median page faults, per command.
//
// Usage: quorbel_exec_compare ROUNDS -- [--stdin FILE] CMD ARGS... [-- [--stdin FILE] CMD ARGS...]...
// CMD is a path (no search of PATH).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Command {
    std::vector<char*> argv;
    const char* input = "/dev/null";
    std::vector<double> wall_ms;
    std::vector<double> cpu_ms;
    std::vector<long> faults;
};

double milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

bool run_once(Command& command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, command.input, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int error = posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "%s: %s\n", command.argv[0], std::strerror(error));
        return false;
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: did not exit 0\n", command.argv[0]);
        return false;
    }
    command.wall_ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    command.cpu_ms.push_back(milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime));
    command.faults.push_back(usage.ru_minflt + usage.ru_majflt);
    return true;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: quorbel_exec_compare ROUNDS -- [--stdin FILE] CMD ARGS... [-- ...]\n", stderr);
        return 2;
    }
    int rounds = std::atoi(argv[1]);
    std::vector<Command> commands;
    for (int index = 2; index < argc; ++index) {
        std::string word = argv[index];
        if (word == "--") {
            commands.emplace_back();
        } else if (word == "--stdin" && !commands.empty() && commands.back().argv.empty() && index + 1 < argc) {
            commands.back().input = argv[++index];
        } else if (!commands.empty()) {
            commands.back().argv.push_back(argv[index]);
        }
    }
    for (auto& command : commands) {
        if (command.argv.empty()) {
            std::fputs("quorbel_exec_compare: an empty command\n", stderr);
            return 2;
        }
        command.argv.push_back(nullptr);
    }
    for (int warmup = 0; warmup < 5; ++warmup)
        for (auto& command : commands)
            if (!run_once(command))
                return 1;
    for (auto& command : commands) {
        command.wall_ms.clear();
        command.cpu_ms.clear();
        command.faults.clear();
    }
    for (int round = 0; round < rounds; ++round)
        for (auto& command : commands)
            if (!run_once(command))
                return 1;

    std::printf("%-10s %-10s %-10s %-10s %-7s command (%d rounds)\n", "wall med", "wall min", "cpu med",
        "cpu min", "faults", rounds);
    double first_wall = median(commands.front().wall_ms);
    double first_cpu = median(commands.front().cpu_ms);
    for (auto& command : commands) {
        double wall = median(command.wall_ms);
        double cpu = median(command.cpu_ms);
        std::printf("%7.3f ms %7.3f ms %7.3f ms %7.3f ms %7ld %s%s (the first's: %.2fx wall, %.2fx cpu)\n", wall,
            *std::min_element(command.wall_ms.begin(), command.wall_ms.end()), cpu,
            *std::min_element(command.cpu_ms.begin(), command.cpu_ms.end()), median(command.faults),
            command.argv[0], command.argv.size() > 2 ? " ..." : "", wall / first_wall, cpu / first_cpu);
    }
    return 0;
}
