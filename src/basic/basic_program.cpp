#include "basic/basic_program.h"

#include "basic/basic_vm.h"
#include "basic/compiler.h"
#include "basic/error_text.h"
#include "basic/program_text.h"
#include "runtime/io_error.h"

#include <cerrno>
#include <fstream>
#include <iterator>

namespace tarvika::basic {

namespace {

// Far beyond any program a person types; a larger file is not a program.
constexpr std::streamsize kLargestFile = 4 << 20;

}  // namespace

ProgramForm buildProgram(const std::string& bytes)
{
    return compileProgram(programLines(programTextToCp1250(bytes)));
}

std::vector<NumberedLine> readProgramFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IoError(errno ? errno : ENOENT, path);
    std::string bytes(static_cast<std::size_t>(kLargestFile) + 1, '\0');
    in.read(bytes.data(), kLargestFile + 1);
    if (in.bad()) throw IoError(EIO, path);
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > static_cast<std::size_t>(kLargestFile)) throw ProgramError(ErrorKind::OutOfMemory, 0);
    return programLines(programTextToCp1250(bytes));
}

ProgramForm loadProgramFile(const std::string& path)
{
    return compileProgram(readProgramFile(path));
}

std::optional<std::string> runProgramFile(const std::string& path, BasicMachine& machine, int languagebase)
{
    std::string message;
    try {
        const ProgramForm form = loadProgramFile(path);
        runProgram(form, machine, redoText(languagebase));
        return std::nullopt;
    } catch (const ProgramError& error) {
        message = errorText(error, languagebase);
    } catch (const IoError& error) {
        message = tarvika::errorText(error, languagebase);
    }
    machine.print(message, 0);
    return message;
}

}  // namespace tarvika::basic
