/*
 * Runs commands through the shell and turns the wait status that comes back into a plain exit
 * code.
 */
#include "ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // The exit code is packed inside the wait status: a command line ending with exit 3 gives 3
    // here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellOutput(const std::string& command, int& status)
{
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while (output != nullptr && (got = std::fread(buffer, 1, sizeof buffer, output)) > 0)
        text.append(buffer, got);
    const int ended = output != nullptr ? pclose(output) : -1;
    status = ended != -1 && WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return text;
}
