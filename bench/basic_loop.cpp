// basic_loop: one loop of 10^6 rounds with arithmetic and a string function (PRINT after the loop),
// run side by side by this program's BASIC interpreter, by Debian's bwbasic and by CPython, each
// measured in CPU seconds of its own process. Goals: at least 20 times faster than bwbasic, within
// 2 times of CPython.

#include "basic/basic_program.h"
#include "basic/basic_vm.h"
#include "runtime/number_format.h"
#include "support/clocks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

// The same loop is written as a BASIC and a Python file into a fresh temporary folder, timed first
// on the built-in interpreter inside this process and then on each installed rival as a spawned
// child. The in-process figure is a clock difference around building and running, while a child's
// figure is the usage the kernel reports when it is reaped, so its start-up counts too. A rival
// that is absent or fails is reported without counting as a missed goal.
extern char** environ;

namespace {

using namespace tarvika;

const char* const kProgram =
    "10 S=0\n"
    "20 T=0\n"
    "30 FOR I=1 TO 1000000\n"
    "40 S=S+I*2-INT(I/3)\n"
    "50 T=T+LEN(STR$(I))\n"
    "60 NEXT I\n"
    "70 PRINT S;T\n";

// Does the same work as kProgram: the end of range is exclusive, so 1000001 gives 10^6 rounds, and
// for positive i int() rounds down. With i = 5 a round adds 10 - 1 = 9 to s and 1 to t.
const char* const kPython =
    "s = 0\n"
    "t = 0\n"
    "for i in range(1, 1000001):\n"
    "    s = s + i * 2 - int(i / 3)\n"
    "    t = t + len(str(i))\n"
    "print(s, t)\n";

// The run-time without a screen, speech or sounds: only what the loop needs.
class QuietMachine final : public BasicMachine {
public:
    // Output gathers in memory, so the timed run includes no terminal or file writing.
    std::string printed;
    // Mode 0 ends the line; any other mode leaves a space, which keeps two printed numbers apart.
    void print(const std::string& text, std::uint8_t mode) override { printed += text + (mode == 0 ? "\n" : " "); }
    void printNumber(std::uint8_t mode, double value) override { print(str(value), mode); }
    std::string str(double value) override { return formatnumber(value, '.'); }
    // From here on the answers are immediate and empty, zero or fixed, so nothing can block the
    // run or vary it.
    std::string key() override { return {}; }
    void awaitKey(int) override {}
    void input(std::string&, std::uint8_t) override {}
    void sound(const std::vector<double>&, double, double) override {}
    void click(double) override {}
    void beep() override {}
    void sleep(int) override {}
    void randomize() override {}
    double rnd(double) override { return 0; }
    std::string time() override { return "12 00 00 "; }
    std::uint8_t peek(double) override { return 0; }
    void poke(double, double) override {}
    int column() override { return 0; }
    void show(const std::string&, std::uint8_t) override {}
    void clearScreen() override {}
    std::optional<std::string> typedLine() override { return std::nullopt; }
    void seed(double) override {}
    bool openData() override { return false; }
    std::optional<std::string> dataLine() override { return std::nullopt; }
    bool breakRequested() override { return false; }
};

// CPU seconds (user and system) of a child process running `argv`, its standard input from
// /dev/null and its output to `output`; nothing when it cannot be started or fails.
std::optional<double> childCpuSeconds(const std::vector<std::string>& argv, const std::string& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads its input meets end of file at once instead of waiting at the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // These pointers refer to the strings in argv, which must stay unchanged until the spawn call
    // returns; the list has to end with a null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child rather than a sum over all children. A child that was
    // killed or returned non-zero yields no figure, since a run cut short would look fast.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 + double(usage.ru_stime.tv_sec) +
           usage.ru_stime.tv_usec / 1e6;
}

std::string firstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The name goes into the shell command unquoted, so it must be a plain program name.
bool onPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

int main()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/tarvika_basic_loop_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir = folder;
    // Each temporary stream closes at the end of its statement, so the files are complete before a
    // child reads them.
    std::ofstream(dir + "/loop.bas") << kProgram;
    std::ofstream(dir + "/loop.py") << kPython;

    // Ours: built once, then run; the building is counted.
    QuietMachine machine;
    const double start = bench::cpuSeconds();
    const basic::ProgramForm form = basic::buildProgram(kProgram);
    basic::runProgram(form, machine, "?");
    const double ours = bench::cpuSeconds() - start;
    std::cout << "loop of 10^6 rounds (arithmetic, LEN(STR$(I))), CPU seconds:\n";
    // The last character, the newline or space added by print, is cut off.
    std::cout << "  tarvika BASIC: " << ours << " s  (printed " << machine.printed.substr(0, machine.printed.size() - 1)
              << ")\n";

    int failures = 0;
    if (onPath("bwbasic")) {
        const auto bw = childCpuSeconds({"bwbasic", dir + "/loop.bas"}, dir + "/bwbasic.out");
        if (bw) {
            // Rival over ours, so larger is better: 4 s against 0.1 s gives 40, which meets the
            // goal.
            const double ratio = *bw / ours;
            std::cout << "  bwbasic:       " << *bw << " s  -> tarvika is " << ratio
                      << " times faster   goal: at least 20   " << (ratio >= 20 ? "met" : "NOT MET") << "\n";
            failures += ratio < 20;
        } else {
            std::cout << "  bwbasic:       did not run to its end\n";
        }
    } else {
        std::cout << "  bwbasic:       not installed (apt-get install bwbasic): no comparison\n";
    }
    if (onPath("python3")) {
        const auto py = childCpuSeconds({"python3", dir + "/loop.py"}, dir + "/python.out");
        if (py) {
            // Ours over the rival, the other way round, so smaller is better: 0.3 s against 0.2 s
            // gives 1.5.
            const double ratio = ours / *py;
            std::cout << "  CPython:       " << *py << " s  (printed " << firstLine(dir + "/python.out")
                      << ") -> tarvika takes " << ratio << " times its time   goal: at most 2   "
                      << (ratio <= 2 ? "met" : "NOT MET") << "\n";
            failures += ratio > 2;
        } else {
            std::cout << "  CPython:       did not run to its end\n";
        }
    } else {
        std::cout << "  CPython:       python3 not installed: no comparison\n";
    }
    // The folder must be empty before rmdir can remove it. An output file that was never created
    // just makes its remove fail, and that result is ignored.
    std::remove((dir + "/loop.bas").c_str());
    std::remove((dir + "/loop.py").c_str());
    std::remove((dir + "/bwbasic.out").c_str());
    std::remove((dir + "/python.out").c_str());
    rmdir(folder);
    return failures == 0 ? 0 : 1;
}
