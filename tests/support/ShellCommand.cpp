#include "ShellCommand.h"

#include <sys/wait.h>

#include <cstdlib>

int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
