/*
 * Gives a benchmark a sound server that plays to no hardware while its output can still be
 * recorded from the sink's monitor. The constructor redirects the environment before starting the
 * daemon, so the daemon, pactl and later clients of this process meet in the same folder. Create
 * it before anything here connects to PulseAudio; the destructor ends the server, then deletes the
 * folder.
 */
#pragma once

// A PulseAudio server of the benchmark's own with one null sink, started in a fresh runtime folder
// and stopped by its process id. The process's XDG_RUNTIME_DIR and HOME point at it meanwhile.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace tarvika::bench {

class PrivatePulse {
public:
    static constexpr const char* kSink = "bench_null";

    PrivatePulse()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/tarvika-pulse-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the sound server");
        dir_ = pattern;
        const std::string run = dir_ + "/run", home = dir_ + "/home";
        mkdir(run.c_str(), 0700);
        mkdir(home.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        // A set PULSE_SERVER would take precedence over the runtime folder and lead clients to
        // another server.
        unsetenv("PULSE_SERVER");
        // With -n only the two modules named here are loaded; the idle time of -1 keeps the server
        // alive between clients.
        const std::string command = std::string("pulseaudio -D -n --exit-idle-time=-1 --system=false") +
                                    " --load='module-null-sink sink_name=" + kSink + "'" +
                                    " --load=module-native-protocol-unix --log-target=file:" + dir_ +
                                    "/pulse.log";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("pulseaudio did not start");
        for (int i = 0; i < 100 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The daemon detaches, so its process id has to come from the file it writes.
        std::ifstream pidFile(run + "/pulse/pid");
        pidFile >> pid_;
        if (pid_ <= 0 || !ready()) throw std::runtime_error("pulseaudio does not answer");
        std::system((std::string("pactl set-default-sink ") + kSink).c_str());
    }
    ~PrivatePulse()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Signal 0 only probes whether the process exists; up to 50 waits of 100 ms give it
            // about 5 seconds to exit before its folder goes.
            for (int i = 0; i < 50 && kill(pid_, 0) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    std::string monitor() const { return std::string(kSink) + ".monitor"; }

private:
    static bool ready() { return std::system("pactl info >/dev/null 2>&1") == 0; }

    std::string dir_;
    pid_t pid_ = 0;
};

}  // namespace tarvika::bench
