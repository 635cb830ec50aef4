// tarvika-replay: plays the built-in program on simulated time from a script of keys and typed
// lines and prints what it does, one JSON object a line; or lists a program as it is compiled.

#include "basic/basic_program.h"
#include "basic/disassembler.h"
#include "basic/error_text.h"
#include "replay_script.h"
#include "replay_session.h"
#include "runtime/io_error.h"
#include "runtime/ram_image.h"
#include "text/cp1250.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace tarvika;

// Exit status for a bad command line, and also for files that cannot be read or a replay that
// throws; a listing that fails on a ProgramError gives 1 instead.
constexpr int kUsageError = 2;

const char* const kUsage =
    "usage: tarvika-replay [--seed N] [--time HH:MM:SS] [--ram FILE] [--save FILE]\n"
    "                      [--program FILE.bas [--data FILE]] SCRIPT\n"
    "       tarvika-replay --disassemble FILE.bas\n"
    "SCRIPT lines: key X | input TEXT | input | cancel | break   (SCRIPT - reads standard input)\n";

struct Arguments {
    replay::Settings settings;
    std::optional<std::string> ram;
    std::optional<std::string> save;
    std::string script;
    std::optional<std::string> disassemble;
};

// Reads the options in any order, a repeated one replacing the earlier value. Nothing comes back
// for an unknown option, a missing or bad value or a second script, and main then prints the
// usage.
std::optional<Arguments> parseArguments(int argc, char** argv)
{
    Arguments args;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the option's value and takes it whatever it looks like: in "--ram --save
        // x" the image is named "--save" and x is the script.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--seed") {
            const auto text = value();
            const auto seed = text ? replay::parseSeed(*text) : std::nullopt;
            if (!seed) return std::nullopt;
            args.settings.seed = *seed;
        } else if (arg == "--time") {
            const auto text = value();
            const auto time = text ? replay::parseTime(*text) : std::nullopt;
            if (!time) return std::nullopt;
            args.settings.time = *time;
        } else if (arg == "--ram") {
            args.ram = value();
            if (!args.ram) return std::nullopt;
        } else if (arg == "--save") {
            args.save = value();
            if (!args.save) return std::nullopt;
        } else if (arg == "--program") {
            args.settings.program = value();
            if (!args.settings.program) return std::nullopt;
        } else if (arg == "--disassemble") {
            args.disassemble = value();
            if (!args.disassemble) return std::nullopt;
        } else if (arg == "--data") {
            args.settings.dataFile = value();
            if (!args.settings.dataFile) return std::nullopt;
        } else if (!haveScript && (arg == "-" || arg.rfind("--", 0) != 0)) {
            // An argument not beginning with "--" is the script, once; a second one falls through
            // to the refusal below.
            args.script = arg;
            haveScript = true;
        } else {
            return std::nullopt;
        }
    }
    // The count includes the program's own name, so a listing takes its file and no other
    // argument, and needs no script.
    if (args.disassemble) return argc == 3 ? std::optional(args) : std::nullopt;
    if (!haveScript) return std::nullopt;
    return args;
}

std::vector<replay::Step> readScript(const std::string& path)
{
    if (path == "-") return replay::parseScript(std::cin);
    std::ifstream in(path, std::ios::binary);
    // Without this check a missing file would look like an empty script, and the run would end at
    // the first key asked for.
    if (!in) throw std::runtime_error("cannot read the script " + path);
    return replay::parseScript(in);
}

// Lists the compiled program on standard output; a program that cannot be built is said so.
int disassemble(const std::string& path)
{
    try {
        const std::vector<basic::NumberedLine> lines = basic::readProgramFile(path);
        // The whole listing is made before the first byte is written, so a compile error leaves
        // standard output empty.
        std::cout << cp1250ToUtf8(basic::disassemble(lines, basic::compileProgram(lines)));
    } catch (const basic::ProgramError& error) {
        std::cerr << "tarvika-replay: " << cp1250ToUtf8(basic::errorText(error, replay::kLanguagebase)) << "\n";
        return 1;
    } catch (const IoError& error) {
        std::cerr << "tarvika-replay: " << cp1250ToUtf8(error.what()) << "\n";
        return kUsageError;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto args = parseArguments(argc, argv);
    if (!args) {
        std::cerr << kUsage;
        return kUsageError;
    }
    if (args->disassemble) return disassemble(*args->disassemble);
    try {
        // The script is parsed first, so a malformed line fails before any of the transcript is
        // printed.
        const std::vector<replay::Step> steps = readScript(args->script);
        // Stays as constructed without --ram; runReplay changes it in place, and --save writes the
        // changed image.
        RamImage image;
        if (args->ram) {
            if (!std::filesystem::is_regular_file(*args->ram))
                throw std::runtime_error("no memory image file " + *args->ram);
            image.loadramimage(*args->ram);
        }
        // The end reason is not looked at: a run that ends on a program error or a used-up script
        // still reaches the save and exits with 0.
        replay::runReplay(args->settings, steps, image, std::cout);
        if (args->save) image.saveramimage(*args->save);
    } catch (const std::exception& error) {
        std::cerr << "tarvika-replay: " << error.what() << "\n";
        return kUsageError;
    }
    return 0;
}
