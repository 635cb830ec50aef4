/*
 * Starts the daemons that the speech-dispatcher tests need and takes them down again. The
 * constructor builds a folder tree, points the environment at it, then starts PulseAudio and, once
 * that answers, speech-dispatcher; ready turns true only when the service's socket exists. A
 * failed step returns early and leaves ready false, and the destructor still stops the processes
 * whose ids are known. The environment changes stay in force for the process afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarvika::test {

// A PulseAudio server with a null sink and a speech-dispatcher on it, both private to this test
// process (their own runtime folder) and stopped by process id when the object goes.
class SpeechDaemons {
public:
    SpeechDaemons()
    {
        namespace fs = std::filesystem;
        // The process id keeps the folders of test processes running side by side apart.
        root_ = fs::temp_directory_path() / ("tarvika_speechd_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "log");
        ::chmod((root_ / "run").c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::unsetenv("SPEECHD_ADDRESS");
        ::unsetenv("PULSE_SERVER");

        const std::string log = (root_ / "log").string();
        // -n skips the default start-up script, so just the modules named here are loaded; an idle
        // time of -1 keeps the server from leaving when unused.
        if (!run("pulseaudio -D -n --exit-idle-time=-1 --system=false --load='module-null-sink sink_name=tarvika_null'"
                 " --load=module-native-protocol-unix --log-target=file:" + log + "/pulse.log"))
            return;
        pulsePid_ = waitForPid(root_ / "run/pulse/pid");
        if (pulsePid_ <= 0 || !waitFor([] { return run("pactl info"); })) return;
        if (!run("speech-dispatcher -d -t 0 -L " + log)) return;
        speechdPid_ = waitForPid(root_ / "run/speech-dispatcher/pid/speech-dispatcher.pid");
        ready_ = speechdPid_ > 0 && waitFor([this] { return std::filesystem::exists(socket()); });
    }

    ~SpeechDaemons()
    {
        // The daemons rewrite their pid files once they have detached: read them again.
        stop(readPid(root_ / "run/speech-dispatcher/pid/speech-dispatcher.pid", speechdPid_));
        stop(readPid(root_ / "run/pulse/pid", pulsePid_));
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    bool ready() const { return ready_; }
    // The speech service's process, for a test that stops or kills it.
    pid_t speechdPid() const { return readPid(root_ / "run/speech-dispatcher/pid/speech-dispatcher.pid", speechdPid_); }
    std::filesystem::path socket() const { return root_ / "run/speech-dispatcher/speechd.sock"; }

private:
    static bool run(const std::string& command)
    {
        return std::system((command + " </dev/null >/dev/null 2>&1").c_str()) == 0;
    }
    // Tries 100 times with 50 ms between, so it gives up after about 5 s plus the time that done
    // itself takes.
    template <typename Done>
    static bool waitFor(Done done)
    {
        for (int i = 0; i < 100; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static pid_t waitForPid(const std::filesystem::path& file)
    {
        pid_t pid = 0;
        waitFor([&] {
            std::ifstream in(file);
            return static_cast<bool>(in >> pid) && pid > 0;
        });
        return pid;
    }
    // Falls back on the id known from the start when the file is gone or doesn't hold a positive
    // number.
    static pid_t readPid(const std::filesystem::path& file, pid_t known)
    {
        pid_t pid = 0;
        std::ifstream in(file);
        return in >> pid && pid > 0 ? pid : known;
    }
    static void stop(pid_t pid)
    {
        // An id of 0 means never started, and kill with 0 would signal this process's own group.
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        // Signal 0 sends nothing and only asks whether the process exists; one still there after
        // the wait is killed outright.
        if (!waitFor([pid] { return ::kill(pid, 0) != 0; })) ::kill(pid, SIGKILL);
    }

    std::filesystem::path root_;
    pid_t pulsePid_ = 0;
    pid_t speechdPid_ = 0;
    bool ready_ = false;
};

}  // namespace tarvika::test
