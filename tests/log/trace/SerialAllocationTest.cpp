/*
 * Checks how a trace store on a SQLite file hands out serial numbers and takes their results.
 * Within one process it follows the sequence rule, the limits and the single result each number
 * may get. Across processes it starts children that allocate from the same file, reads the numbers
 * they print through pipes, and looks for duplicates, gaps and numbers used again. A child that is
 * killed while holding a number shows that the allocation alone is enough to spend it.
 */
#include "TraceFixtures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

// Runs the child to its end and returns the numbers it printed.
std::vector<uint64_t> ReadNumbers(FILE* output)
{
    // Ends at the end of the output or at the first text that is no number. The stream stays open:
    // the caller still has to pclose it to get the exit status.
    std::vector<uint64_t> numbers;
    unsigned long long number = 0;
    while (std::fscanf(output, "%llu", &number) == 1)
        numbers.push_back(number);
    return numbers;
}

// Returns while the child is running, so two calls in a row give two processes at once. The path
// stands in single quotes for the shell and must not contain one.
FILE* StartChild(const std::string& db, const std::string& arguments)
{
    const std::string command = std::string(VELK_SERIAL_CHILD) + " '" + db + "' " + arguments;
    return popen(command.c_str(), "r");
}

// A child that allocates one number and then waits; returns its pid and the
// number once it has printed it.
pid_t StartHoldingChild(const std::string& db, uint64_t& number)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    // fork and exec make the returned pid that of the child itself, which the caller kills and
    // waits for.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(VELK_SERIAL_CHILD, VELK_SERIAL_CHILD, db.c_str(), "hold",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // If the parent kept its write end open, the read below would hang on a child that ends
    // without printing.
    close(pipeEnds[1]);
    FILE* output = fdopen(pipeEnds[0], "r");
    unsigned long long read = 0;
    // Blocks until the number has arrived. The child prints it after AllocateSerial has succeeded,
    // so on return the number is already taken and no result has been given.
    const bool got = std::fscanf(output, "%llu", &read) == 1;
    // The child prints nothing more after its number, so closing the read end does not disturb its
    // wait.
    std::fclose(output);
    number = read;
    return got ? pid : -1;
}

// A failed allocation is reported without ending the test, and 0 comes back in place of a number.
uint64_t Allocate(TraceStore& store, const SerialSequence& sequence)
{
    uint64_t number = 0;
    std::string error;
    EXPECT_TRUE(store.AllocateSerial(sequence, SerialClaim{"line-1", "BOX-1"}, number, error))
        << error;
    return number;
}

} // namespace

TEST(SerialAllocation, FollowsTheSequenceGridAboveTheHighestNumber)
{
    ScratchFolder folder;
    std::unique_ptr<TraceStore> store = OpenOrFail(TraceDbPath(folder));
    ASSERT_TRUE(store);
    struct Case {
        const char* what;
        SerialSequence sequence;
        uint64_t expected;
    };
    // The rows share one store and depend on their order, as each starts from the highest number
    // so far. The result is the first start + n * step above it: after 110, start 100 and step 3
    // pass 109 and give 112; after 5001, start 100 and step 1000 give 100 + 5 * 1000 = 5100.
    const Case cases[] = {
        {"the first number is the start", {100, 10}, 100},
        {"then one step up", {100, 10}, 110},
        {"a new step continues above the highest", {100, 3}, 112},
        {"a start above everything begins anew", {5000, 1}, 5000},
        {"a start below shares the numbers above it", {1, 1}, 5001},
        {"numbers on another grid are skipped by the step", {100, 1000}, 5100},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(Allocate(*store, test.sequence), test.expected);
    }
    uint64_t number = 0;
    std::string error;
    EXPECT_FALSE(store->AllocateSerial(SerialSequence{1, 0}, SerialClaim{}, number, error));
    EXPECT_NE(error.find("step of at least 1"), std::string::npos) << error;
    // Numbers end at the largest signed 64-bit value. It can still be handed out once; after that
    // nothing lies above it, and the next call must fail instead of wrapping around.
    const uint64_t largest = static_cast<uint64_t>(INT64_MAX);
    EXPECT_EQ(Allocate(*store, SerialSequence{largest, 1}), largest);
    EXPECT_FALSE(store->AllocateSerial(SerialSequence{largest, 1}, SerialClaim{}, number, error));
    EXPECT_NE(error.find("used up"), std::string::npos) << error;
}

TEST(SerialAllocation, FinishingRecordsTheResultOnce)
{
    ScratchFolder folder;
    std::unique_ptr<TraceStore> store = OpenOrFail(TraceDbPath(folder));
    ASSERT_TRUE(store);
    // On the empty store these become 1, 2 and 3, so 77 further down is a number that was never
    // allocated.
    const uint64_t good = Allocate(*store, {1, 1});
    const uint64_t bad = Allocate(*store, {1, 1});
    const uint64_t open = Allocate(*store, {1, 1});
    std::string error;
    ASSERT_TRUE(store->FinishSerial(good, true, "Flash: Program Successfully.", error)) << error;
    ASSERT_TRUE(store->FinishSerial(bad, false, "Flash: Failed to Program.", error)) << error;
    // A second result is refused whatever it says, and the entry keeps the first one: the query
    // below still finds Failed with the first message.
    EXPECT_FALSE(store->FinishSerial(bad, true, "again", error));
    EXPECT_NE(error.find("already has its result"), std::string::npos) << error;
    EXPECT_FALSE(store->FinishSerial(77, true, "", error));
    EXPECT_NE(error.find("no serial number 77"), std::string::npos) << error;

    std::vector<SerialEntry> serials;
    ASSERT_TRUE(store->QuerySerials(TraceFilter{}, serials, error)) << error;
    // The entries come in the order of their numbers, which is why the indexes 0, 1 and 2 stand
    // for good, bad and open.
    ASSERT_EQ(serials.size(), 3u);
    EXPECT_EQ(serials[0].state, SerialState::Succeeded);
    EXPECT_EQ(serials[1].state, SerialState::Failed);
    EXPECT_EQ(serials[1].message, "Flash: Failed to Program.");
    EXPECT_FALSE(serials[1].finishedAt.empty());
    EXPECT_EQ(serials[2].number, open);
    EXPECT_EQ(serials[2].state, SerialState::Allocated);
    EXPECT_TRUE(serials[2].finishedAt.empty());
    EXPECT_EQ(serials[2].boxSerial, "BOX-1");
    EXPECT_EQ(serials[2].station, "line-1");
    // The box that took them answers for them.
    ASSERT_TRUE(store->QuerySerials(TraceFilter{"", "BOX-2", std::nullopt}, serials, error));
    EXPECT_TRUE(serials.empty());
    ASSERT_TRUE(store->QuerySerials(TraceFilter{"", "", bad}, serials, error));
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_EQ(serials[0].number, bad);
}

TEST(SerialAllocation, ProcessesAtOnceAndOneAfterAnotherNeverShareANumber)
{
    ScratchFolder folder;
    const std::string db = TraceDbPath(folder);
    constexpr int kPerChild = 60;
    // Two boxes' processes at once, then a third run after them.
    FILE* first = StartChild(db, "take " + std::to_string(kPerChild));
    FILE* second = StartChild(db, "take " + std::to_string(kPerChild));
    ASSERT_TRUE(first && second);
    // The second child goes on while the first is read; its 60 short lines fit into the pipe, so
    // it need not wait for a reader.
    std::vector<uint64_t> numbers = ReadNumbers(first);
    const std::vector<uint64_t> more = ReadNumbers(second);
    EXPECT_EQ(pclose(first), 0);
    EXPECT_EQ(pclose(second), 0);
    numbers.insert(numbers.end(), more.begin(), more.end());
    // Started after both pclose calls, so the first two have ended and this one can learn the
    // highest number from the file alone.
    FILE* later = StartChild(db, "take 5");
    ASSERT_TRUE(later);
    const std::vector<uint64_t> laterNumbers = ReadNumbers(later);
    EXPECT_EQ(pclose(later), 0);

    ASSERT_EQ(numbers.size(), 2u * kPerChild);
    const std::set<uint64_t> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number was handed out twice";
    EXPECT_EQ(*distinct.begin(), 1000u);
    // Two children with 60 numbers each fill 1000 to 1119 without a gap, so the later process must
    // begin at 1120.
    EXPECT_EQ(*distinct.rbegin(), 1000u + 2 * kPerChild - 1);
    ASSERT_EQ(laterNumbers.size(), 5u);
    EXPECT_EQ(laterNumbers.front(), 1000u + 2 * kPerChild);
}

TEST(SerialAllocation, ANumberTakenByAKilledProcessStaysSpentWithNoResult)
{
    ScratchFolder folder;
    const std::string db = TraceDbPath(folder);
    uint64_t taken = 0;
    const pid_t child = StartHoldingChild(db, taken);
    ASSERT_GT(child, 0);
    // Killed between the allocation and the chip's result.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting reaps the child, so it is surely gone before the store opens the same file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::unique_ptr<TraceStore> store = OpenOrFail(db);
    ASSERT_TRUE(store);
    std::string error;
    std::vector<SerialEntry> serials;
    ASSERT_TRUE(store->QuerySerials(TraceFilter{"", "", taken}, serials, error)) << error;
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_EQ(serials[0].state, SerialState::Allocated);
    EXPECT_TRUE(serials[0].message.empty());
    const uint64_t next = Allocate(*store, {1000, 1});
    // The child took 1000 from an empty log, so the same sequence now gives 1001: a number without
    // a result is not offered again.
    EXPECT_EQ(next, taken + 1);
}
