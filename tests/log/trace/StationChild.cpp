// A station of a line as a process of its own: for each chip it takes a serial
// number, records the chip's program operation with it and finishes the
// number, then says "done NUMBER" on standard output. A chip is done only once
// all three are on the server. When the log fails it says why on standard
// error and stops before the next chip, with exit code 1.
//   trace_station_child LOCATION CHIPS PAUSE_MS
#include "TraceStore.h"
#include "TraceTime.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool ProgramOneChip(TraceStore& store, const std::string& station, std::string& error,
                    uint64_t& number)
{
    if (!store.AllocateSerial(SerialSequence{1, 1}, SerialClaim{station, "BOX-" + station}, number,
                              error))
        return false;
    TraceRecord record;
    record.time = TraceTimeNow();
    record.station = station;
    record.boxSerial = "BOX-" + station;
    record.device = "VK32F030";
    record.operation = "program";
    record.ok = true;
    record.message = "Flash: Program Successfully.";
    record.serialNumber = number;
    return store.Append(record, error) && store.FinishSerial(number, true, record.message, error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: trace_station_child LOCATION CHIPS PAUSE_MS\n");
        return 2;
    }
    const long chips = std::atol(argv[2]);
    const std::chrono::milliseconds pause(std::atol(argv[3]));
    const std::string station = "station-" + std::to_string(getpid());
    std::string error;
    std::unique_ptr<TraceStore> store = OpenTraceStore(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (long chip = 0; chip < chips; ++chip) {
        uint64_t number = 0;
        if (!ProgramOneChip(*store, station, error, number)) {
            std::fprintf(stderr, "Stopped before the next chip: %s\n", error.c_str());
            return 1;
        }
        std::printf("done %llu\n", static_cast<unsigned long long>(number));
        std::fflush(stdout);
        std::this_thread::sleep_for(pause);
    }
    return 0;
}
