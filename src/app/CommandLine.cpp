/*
 * Scans the arguments for the help and version options and prints the answer to the given stream
 * under the name the program was started by.
 */
#include "CommandLine.h"

#include <cstring>
#include <string>

namespace {

// Takes what follows the last slash: "/opt/bin/velkprog" gives "velkprog", and a name without a
// slash stays whole.
std::string ProgramName(const char* argv0)
{
    // A std::string must not be built from a null pointer.
    const std::string path = argv0 ? argv0 : "velkprog";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PrintHelp(const std::string& name, const char* summary, std::FILE* out)
{
    std::fprintf(out,
                 "Usage: %s [--help | --version]\n"
                 "\n"
                 "%s\n"
                 "Only one copy runs per installation: starting it again brings the\n"
                 "running window to the front.\n"
                 "\n"
                 "  -h, --help     print this help and exit\n"
                 "  -V, --version  print the version and exit\n",
                 name.c_str(), summary);
}

} // namespace

std::optional<int> HandleCommandLine(int argc, char** argv, const char* summary, std::FILE* out)
{
    const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
    // The first match decides: "--version --help" prints only the version. Unknown arguments are
    // passed over.
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintHelp(name, summary, out);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0) {
            std::fprintf(out, "%s %s\n", name.c_str(), VELK_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}
