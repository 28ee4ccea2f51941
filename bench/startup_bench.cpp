// Start-up time of the program against a plain-Qt look-alike of it (startup_lookalike.cpp) and
// against a minimal Qt window, side by side in one run on the same X server: from the moment the
// process is spawned to the moment all its windows are exposed and painted. The binaries run
// unchanged; a generic plugin loaded through QT_QPA_GENERIC_PLUGINS (startup_probe.cpp) notes the
// painted moment and ends the process. Runs alternate between the programs in rotated order, after
// a warm-up of each, so all see the same states of the machine. Minimum and median per program.
// Usage: startup_bench [RUNS] [--json FILE]   (needs DISPLAY: run it under scripts/xsession with a window
// manager; --json writes the figures as the tree benchmark's JSON object, which it can merge)

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double kGoalRatio = 0.8; // of the look-alike's median
constexpr int kWarmUps = 2;
constexpr int kTimeoutMs = 60000;

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Subject {
    const char* name;
    std::string binary;
    int windows; // top-level windows it shows at start
};

struct Sample {
    double appMs = 0;     // the application object exists
    double exposedMs = 0; // the first window is exposed
    double paintedMs = 0; // every window exposed and painted
};

// Spawns the binary with the probe loaded, waits for it to report and end.
bool RunOnce(const Subject& s, const std::string& outFile, Sample& sample) {
    std::remove(outFile.c_str());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        // The programs choose their own platform (xcb); a test setting must not leak in.
        if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("QT_PLUGIN_PATH=", 0) == 0 ||
            v.rfind("QT_QPA_GENERIC_PLUGINS=", 0) == 0 || v.rfind("TVD_PROBE_", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("QT_PLUGIN_PATH=" TVD_PROBE_PLUGIN_DIR);
    env.push_back("QT_QPA_GENERIC_PLUGINS=tvdstartupprobe");
    env.push_back("TVD_PROBE_WINDOWS=" + std::to_string(s.windows));
    env.push_back("TVD_PROBE_OUT=" + outFile);
    std::vector<char*> envp;
    for (std::string& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string arg0 = s.binary;
    char* argv[] = {arg0.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const long long start = MonotonicNs();
    const int rc = posix_spawn(&pid, s.binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", s.binary.c_str(), std::strerror(rc));
        return false;
    }
    int status = 0;
    bool ended = false;
    const long long deadline = start + kTimeoutMs * 1000000LL;
    while (MonotonicNs() < deadline) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            break;
        }
        usleep(1000); // polling interval while the child starts
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        std::fprintf(stderr, "%s did not paint its windows within %d s\n", s.name, kTimeoutMs / 1000);
        return false;
    }
    std::ifstream in(outFile);
    std::map<std::string, long long> at;
    std::string key;
    long long value = 0;
    while (in >> key >> value)
        at[key] = value;
    if (!at.count("painted")) {
        std::fprintf(stderr, "%s ended (status %d) without reporting its windows painted\n", s.name, status);
        return false;
    }
    auto ms = [&](const char* k) {
        return at[k] > 0 ? static_cast<double>(at[k] - start) / 1e6 : 0.0;
    };
    sample = {ms("app"), ms("exposed"), ms("painted")};
    return true;
}

double Minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    std::string jsonFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc)
            jsonFile = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench needs an X server (DISPLAY); run it under scripts/xsession\n");
        return 2;
    }
    const std::string outFile = "/tmp/tvd-startup-probe-" + std::to_string(getpid());
    const std::vector<Subject> subjects = {
        {"minimal Qt window", TVD_MINIMAL_BINARY, 1},
        {"plain-Qt look-alike", TVD_LOOKALIKE_BINARY, 2},
        {"treeview-demo", TVD_PROGRAM_BINARY, 2},
    };
    const std::size_t n = subjects.size();
    std::vector<std::vector<Sample>> samples(n);
    for (int i = 0; i < kWarmUps + runs; ++i) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t s = (static_cast<std::size_t>(i) + k) % n;
            Sample sample;
            if (!RunOnce(subjects[s], outFile, sample))
                return 1;
            if (i >= kWarmUps)
                samples[s].push_back(sample);
        }
    }
    std::remove(outFile.c_str());

    std::printf(
        "startup: process spawned to all windows exposed and painted (%d runs in rotated order, after %d "
        "warm-ups; ms)\n",
        runs, kWarmUps);
    std::printf("  %-20s  %10s  %12s  %10s  %10s\n", "median of", "app object", "first expose", "painted",
                "min");
    std::vector<double> painted;
    std::vector<double> fastest;
    for (std::size_t s = 0; s < n; ++s) {
        std::vector<double> app, exposed, done;
        for (const Sample& x : samples[s]) {
            app.push_back(x.appMs);
            exposed.push_back(x.exposedMs);
            done.push_back(x.paintedMs);
        }
        painted.push_back(Median(done));
        fastest.push_back(Minimum(done));
        std::printf("  %-20s  %10.1f  %12.1f  %10.1f  %10.1f\n", subjects[s].name, Median(app),
                    Median(exposed), Median(done), fastest.back());
    }
    const double ratio = painted[2] / painted[1];
    std::printf("  program / look-alike: %.2f (goal <= %.1f); program / minimal window: %.2f\n\n", ratio,
                kGoalRatio, painted[2] / painted[0]);
    if (!jsonFile.empty()) {
        if (FILE* f = std::fopen(jsonFile.c_str(), "w")) {
            std::fprintf(f,
                         "{\"startup\":{\"control\":%.2f,\"best_peer\":%.2f,\"peer\":\"%s\",\"floor\":%.2f,"
                         "\"unit\":\"ms\"}}\n",
                         painted[2], painted[1], subjects[1].name, painted[0]);
            std::fclose(f);
        }
    }
    return 0;
}
