/*
 * Passes the arguments after the program name to runSoundBankTool, whose result becomes the exit
 * code.
 */
#include "soundbank/commands.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tarvika::runSoundBankTool(args, std::cout, std::cerr);
}
