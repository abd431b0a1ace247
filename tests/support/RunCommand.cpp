/*
 * Runs a command through the shell, gathers its output until the pipe ends, and turns the wait
 * status into an exit code.
 */
#include "support/RunCommand.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    // A shell ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string vantrel(const std::string& arguments) { return std::string("'") + VANTREL_BINARY + "' " + arguments; }
