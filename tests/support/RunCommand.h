#pragma once

#include <string>

// Runs a shell command line and gives its exit code with standard output and standard error together.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
CommandResult runCommand(const std::string& commandLine);

// The command line that starts the built game binary with the given arguments.
std::string vantrel(const std::string& arguments);
