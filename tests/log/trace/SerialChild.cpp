// A process of its own that takes serial numbers from a traceability log, as
// the process driving one box does:
//   trace_serial_child DB take COUNT   allocates COUNT numbers, one line each
//   trace_serial_child DB hold         allocates one, prints it, then waits to
//                                      be killed before it finishes it
#include "TraceStore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: trace_serial_child DB take COUNT | DB hold\n");
        return 2;
    }
    std::string error;
    std::unique_ptr<TraceStore> store = OpenTraceStore(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const bool hold = std::strcmp(argv[2], "hold") == 0;
    const long count = hold ? 1 : std::atol(argc > 3 ? argv[3] : "1");
    const SerialClaim claim{"child-" + std::to_string(getpid()), "BOX-" + std::to_string(getpid())};
    for (long i = 0; i < count; ++i) {
        uint64_t number = 0;
        if (!store->AllocateSerial(SerialSequence{1000, 1}, claim, number, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%llu\n", static_cast<unsigned long long>(number));
        std::fflush(stdout);
    }
    while (hold) {
        pause();
    }
    return 0;
}
