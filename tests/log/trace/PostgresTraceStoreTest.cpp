/*
 * Runs the trace store against a real PostgreSQL server, with stations played by child processes
 * whose printed serial numbers are then compared with what the server holds. Each test begins with
 * a newly created database, so allocation and keys start from a known state. Children run through
 * popen, or through fork and exec where the test has to kill the process itself. A number that a
 * child has printed counts as confirmed, so the output is read to its end before the store is
 * opened and queried. The last two tests need no child: one puts the same calls to a file and to
 * the server, the other looks at the messages of failed openings.
 */
#include "PgTestServer.h"
#include "PostgresLocation.h"
#include "ShellCommand.h"
#include "TraceFixtures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>

namespace {

// Makes the text one shell argument, so that the "?" and "&" of a database address reach the child
// instead of being taken by the shell. Nothing is escaped: the text must hold no single quote.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The serial numbers a child printed, one a line (optionally after a word).
std::vector<uint64_t> NumbersIn(const std::string& text)
{
    std::vector<uint64_t> numbers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Whatever stands before the first digit is skipped and stoull stops at the first
        // character after the digits, so "word 1005" and "1005" both give 1005. A line without
        // digits adds nothing.
        const size_t digits = line.find_first_of("0123456789");
        if (digits != std::string::npos)
            numbers.push_back(std::stoull(line.substr(digits)));
    }
    return numbers;
}

} // namespace

// Four stations' processes against one server: each number exactly once, and
// together they use the numbers without a gap.
TEST(PostgresTraceStore, FourStationsAtOnceNeverShareASerialNumber)
{
    const std::string db = FreshPgDatabase("velk_concurrent");
    ASSERT_FALSE(db.empty());
    constexpr int kStations = 4;
    constexpr int kPerStation = 2500;
    std::vector<FILE*> children;
    // All the children are started before any output is read, because popen returns while its
    // child is still running. Reading inside this loop would run them one after another, and they
    // would never compete for a number.
    for (int i = 0; i < kStations; ++i) {
        const std::string command = std::string(VELK_SERIAL_CHILD) + " " + Quoted(db) + " take " +
                                    std::to_string(kPerStation);
        children.push_back(popen(command.c_str(), "r"));
        ASSERT_TRUE(children.back());
    }
    std::vector<uint64_t> numbers;
    for (FILE* child : children) {
        std::string text;
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, child)) > 0)
            text.append(buffer, got);
        // pclose waits for the child and returns its status; 0 means that no allocation failed. It
        // comes after the read to the end, since closing the pipe early could end a child that is
        // still printing.
        EXPECT_EQ(pclose(child), 0);
        const std::vector<uint64_t> taken = NumbersIn(text);
        EXPECT_EQ(taken.size(), static_cast<size_t>(kPerStation));
        numbers.insert(numbers.end(), taken.begin(), taken.end());
    }
    // The set drops duplicates, so a number given to two stations makes it smaller than the list.
    const std::set<uint64_t> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number was handed out twice";
    ASSERT_EQ(distinct.size(), static_cast<size_t>(kStations * kPerStation));
    // The children ask for start 1000 and step 1, so 4 x 2500 numbers must run from 1000 to 10999.
    // With 10000 distinct values, the right lowest and highest together leave no room for a gap.
    EXPECT_EQ(*distinct.begin(), 1000u);
    EXPECT_EQ(*distinct.rbegin(), 1000u + kStations * kPerStation - 1);

    // The server's own table agrees with what the stations were told.
    std::unique_ptr<TraceStore> store = OpenOrFail(db);
    ASSERT_TRUE(store);
    std::vector<SerialEntry> serials;
    std::string error;
    ASSERT_TRUE(store->QuerySerials(TraceFilter{}, serials, error)) << error;
    EXPECT_EQ(serials.size(), distinct.size());
}

// The server goes away between two chips: the station stops before the next
// one with a message naming the server, and everything it reported as done is
// on the server once it is back.
TEST(PostgresTraceStore, AStationThatLosesTheServerStopsAndLosesNothingItConfirmed)
{
    ScratchFolder folder;
    // This test has a server of its own in the scratch folder, since stopping the shared one would
    // take it away from other tests.
    const std::string serverDir = folder.PathOf("server").ToStdString();
    int status = 0;
    ShellOutput(std::string(VELK_PG_SERVER) + " start " + Quoted(serverDir), status);
    ASSERT_EQ(status, 0);
    // Removes the server on each way out from here on, also when a failed ASSERT returns early.
    // Being declared after the scratch folder, it is destroyed before it, while the server's
    // folder is still there.
    struct StopServer {
        std::string dir;
        ~StopServer()
        {
            int ignored = 0;
            ShellOutput(std::string(VELK_PG_SERVER) + " remove " + Quoted(dir), ignored);
        }
    } stopAtEnd{serverDir};
    const std::string db = FreshPgDatabase(PgTestServerAddress(serverDir), "velk_station");
    ASSERT_FALSE(db.empty());

    // The station's output, read as it comes.
    const std::string command = std::string(VELK_STATION_CHILD) + " " + Quoted(db) +
                                " 100000 20 2>" + Quoted(folder.PathOf("errors").ToStdString());
    // Standard error goes to a file, so the pipe carries just the lines to be read as numbers, and
    // the message can be checked once the station has ended.
    FILE* station = popen(command.c_str(), "r");
    ASSERT_TRUE(station);
    std::vector<uint64_t> done;
    char line[256];
    // Five confirmed chips show that the station is at work before its server is taken away. If
    // the output ends sooner, the count check below fails; a line without a digit makes at(0)
    // throw rather than pass unnoticed.
    while (done.size() < 5 && std::fgets(line, sizeof line, station) != nullptr)
        done.push_back(NumbersIn(line).at(0));
    ASSERT_EQ(done.size(), 5u);

    ShellOutput(std::string(VELK_PG_SERVER) + " stop " + Quoted(serverDir), status);
    ASSERT_EQ(status, 0);
    // Lines printed before the loss may still wait in the pipe. They are confirmations too, so
    // they are collected until the station closes its output.
    while (std::fgets(line, sizeof line, station) != nullptr)
        done.push_back(NumbersIn(line).at(0));
    // pclose gives a wait status, not the exit code, which is why it is taken apart with the two
    // macros below.
    const int exit = pclose(station);
    ASSERT_TRUE(WIFEXITED(exit));
    EXPECT_EQ(WEXITSTATUS(exit), 1) << "the station went on without its log";
    const std::string errors = folder.Read("errors");
    EXPECT_NE(errors.find("Stopped before the next chip: the database server postgresql://"),
              std::string::npos)
        << errors;

    // The same folder is started again, so the queries below see what outlived the stop.
    ShellOutput(std::string(VELK_PG_SERVER) + " restart " + Quoted(serverDir), status);
    ASSERT_EQ(status, 0);
    std::unique_ptr<TraceStore> store = OpenOrFail(db);
    ASSERT_TRUE(store);
    std::string error;
    // Each confirmed number needs both halves on the server: one allocation marked as succeeded
    // and one trace record. A chip that was stored but not yet printed is not looked for here.
    for (const uint64_t number : done) {
        SCOPED_TRACE("serial " + std::to_string(number));
        std::vector<SerialEntry> serials;
        std::vector<TraceRecord> records;
        ASSERT_TRUE(store->QuerySerials(TraceFilter{"", "", number}, serials, error)) << error;
        ASSERT_TRUE(store->Query(TraceFilter{"", "", number}, records, error)) << error;
        ASSERT_EQ(serials.size(), 1u);
        EXPECT_EQ(serials[0].state, SerialState::Succeeded);
        EXPECT_EQ(records.size(), 1u);
    }
    // A store whose server went away and came back goes on by itself.
    uint64_t next = 0;
    ASSERT_TRUE(
        store->AllocateSerial(SerialSequence{1, 1}, SerialClaim{"after", "BOX"}, next, error))
        << error;
    // With start 1 and step 1 the next number lies above the highest one on the server, so it
    // passes the last confirmed one even if the station had taken another without reporting it.
    EXPECT_GT(next, done.back());
}

// A station killed mid-run: every chip it reported as done is on the server
// whole, and only the chip in hand can have a number without a result.
TEST(PostgresTraceStore, AKilledStationLosesNothingItReportedAsDone)
{
    const std::string db = FreshPgDatabase("velk_killed");
    ASSERT_FALSE(db.empty());
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // fork and exec give the station's own process id, which SIGKILL needs; popen does not hand
    // one out.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl(VELK_STATION_CHILD, VELK_STATION_CHILD, db.c_str(), "100000", "0",
              static_cast<char*>(nullptr));
        // Reached when execl fails. _exit ends the copy of the test process without running its
        // exit handlers or flushing buffers inherited from the parent.
        _exit(127);
    }
    // The parent has to give up its copy of the write end. While it stayed open, the reads after
    // the kill would never meet the end of the output.
    close(pipeEnds[1]);
    FILE* station = fdopen(pipeEnds[0], "r");
    std::vector<uint64_t> done;
    char line[256];
    while (done.size() < 50 && std::fgets(line, sizeof line, station) != nullptr)
        done.push_back(NumbersIn(line).at(0));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // kill also succeeds on a child that has ended but has not been waited for, so it is this
    // status that proves the signal ended the station.
    ASSERT_TRUE(WIFSIGNALED(status));
    // What was already in the pipe outlives the process that wrote it, and those numbers were
    // reported as done as well.
    while (std::fgets(line, sizeof line, station) != nullptr)
        done.push_back(NumbersIn(line).at(0));
    std::fclose(station);
    ASSERT_GE(done.size(), 50u);

    std::unique_ptr<TraceStore> store = OpenOrFail(db);
    ASSERT_TRUE(store);
    std::string error;
    std::vector<SerialEntry> serials;
    std::vector<TraceRecord> records;
    ASSERT_TRUE(store->QuerySerials(TraceFilter{}, serials, error)) << error;
    ASSERT_TRUE(store->Query(TraceFilter{}, records, error)) << error;
    std::set<uint64_t> succeeded;
    // Counts each entry that has not succeeded, so a failed one would use up the allowance of one
    // just as an open one does.
    int withoutResult = 0;
    for (const SerialEntry& serial : serials) {
        if (serial.state == SerialState::Succeeded)
            succeeded.insert(serial.number);
        else
            ++withoutResult;
    }
    std::set<uint64_t> recorded;
    for (const TraceRecord& record : records)
        recorded.insert(*record.serialNumber);
    for (const uint64_t number : done) {
        EXPECT_EQ(succeeded.count(number), 1u) << number;
        EXPECT_EQ(recorded.count(number), 1u) << number;
    }
    EXPECT_LE(withoutResult, 1) << "only the chip in hand may lack its result";
}

// The same calls on a file and on a server give the same answers, keys
// included.
TEST(PostgresTraceStore, AnswersAsTheFileDoes)
{
    ScratchFolder folder;
    // Index 0 is the file and index 1 the server, here and in both answer lists.
    const std::string locations[] = {TraceDbPath(folder), FreshPgDatabase("velk_same")};
    std::vector<std::vector<TraceRecord>> answers;
    std::vector<std::vector<SerialEntry>> serialAnswers;
    for (const std::string& location : locations) {
        SCOPED_TRACE(location);
        std::unique_ptr<TraceStore> store = OpenOrFail(location);
        ASSERT_TRUE(store);
        std::string error;
        // Holds what two databases might treat differently: quotes, SQL inside a text, a line
        // break and characters beyond ASCII. The duration 0.1 + 0.2 is a double slightly off 0.3,
        // so rounding on the way would show.
        TraceRecord odd = MakeRecord("2026-12-18T05:07:12.345Z", "BOX-7", 42);
        odd.images.push_back({"EEPROM", "da'ta.bin", std::string(64, 'b')});
        odd.message = "Flash: Failed'; DROP TABLE trace_records; --\nÜnicode ✓";
        odd.durationSeconds = 0.1 + 0.2;
        odd.ok = false;
        const TraceRecord written[] = {
            odd,
            MakeRecord("2026-12-17T23:59:59.999Z", "BOX-2", std::nullopt),
            MakeRecord("2026-12-18T10:30:00.000Z", "BOX-7", UINT64_C(9223372036854775807)),
        };
        for (const TraceRecord& record : written)
            ASSERT_TRUE(store->Append(record, error)) << error;
        uint64_t number = 0;
        // These give 100 and then 110, although a record above carries the largest signed 64-bit
        // number: numbers in trace records do not move the allocation. Just the second is
        // finished, so an open and a failed entry are both compared.
        ASSERT_TRUE(store->AllocateSerial({100, 10}, {"line-1", "BOX-7"}, number, error));
        ASSERT_TRUE(store->AllocateSerial({100, 10}, {"line-1", "BOX-7"}, number, error));
        ASSERT_TRUE(store->FinishSerial(number, false, "Flash: Failed to Program.", error));
        EXPECT_FALSE(store->FinishSerial(number, true, "", error));
        EXPECT_NE(error.find("already has its result"), std::string::npos) << error;

        std::vector<TraceRecord> records;
        // The BOX-2 record is of another box and of the day before, so two of the three records
        // remain.
        ASSERT_TRUE(store->Query(TraceFilter{"2026-12-18", "BOX-7", std::nullopt}, records, error))
            << error;
        answers.push_back(records);
        std::vector<SerialEntry> serials;
        ASSERT_TRUE(store->QuerySerials(TraceFilter{}, serials, error)) << error;
        for (SerialEntry& serial : serials)
            serial.allocatedAt = serial.finishedAt.empty() ? "" : "-"; // the clock's, not ours
        serialAnswers.push_back(serials);
    }
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_EQ(answers[0].size(), 2u);
    ASSERT_EQ(answers[1].size(), 2u);
    for (size_t i = 0; i < answers[0].size(); ++i) {
        const TraceRecord& file = answers[0][i];
        const TraceRecord& server = answers[1][i];
        EXPECT_EQ(file.id, server.id);
        EXPECT_EQ(file.time, server.time);
        EXPECT_EQ(file.message, server.message);
        EXPECT_EQ(file.images, server.images);
        // Compared with plain equality, so the duration has to come back exactly, not just nearly.
        EXPECT_EQ(file.durationSeconds, server.durationSeconds);
        EXPECT_EQ(file.serialNumber, server.serialNumber);
        EXPECT_EQ(file.ok, server.ok);
    }
    ASSERT_EQ(serialAnswers[0].size(), serialAnswers[1].size());
    for (size_t i = 0; i < serialAnswers[0].size(); ++i) {
        EXPECT_EQ(serialAnswers[0][i].number, serialAnswers[1][i].number);
        EXPECT_EQ(serialAnswers[0][i].state, serialAnswers[1][i].state);
        EXPECT_EQ(serialAnswers[0][i].message, serialAnswers[1][i].message);
    }
}

TEST(PostgresTraceStore, OpeningExplainsWhatIsWrongWithoutThePassword)
{
    const std::string server = PgTestServerAddress();
    ASSERT_FALSE(server.empty());
    const std::string foreign = FreshPgDatabase("velk_foreign");
    {
        std::string error;
        std::unique_ptr<PgConnection> connection = PgConnection::Connect(foreign, error);
        ASSERT_TRUE(connection) << error;
        ASSERT_TRUE(connection->RunScript("CREATE TABLE invoices (id INTEGER)", error)) << error;
    }
    std::string missing = server;
    // 10 is the length of "/postgres?", so the database name is swapped and the parameters stay.
    // The address must contain that text, or replace throws.
    missing.replace(missing.find("/postgres?"), 10, "/velk_missing?");
    struct Case {
        const char* what;
        std::string location;
        const char* reason;
    };
    // A password can stand in the user part or among the parameters, so both forms are tried. A
    // host that begins with a slash is a socket folder to libpq, and one that does not exist fails
    // without any network.
    const Case cases[] = {
        {"no server there, a password in the address",
         "postgresql://line:s3cret@/trace?host=/nonexistent-velk&connect_timeout=2",
         "postgresql://line:***@/trace?host=/nonexistent-velk"},
        {"no server there, a password among the parameters",
         "postgres:///trace?host=/nonexistent-velk&password=s3cret",
         "postgres:///trace?host=/nonexistent-velk&password=***"},
        {"a database that is not there", missing, "database \"velk_missing\" does not exist"},
        {"another program's database", foreign, "holds tables of something else"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string error;
        EXPECT_FALSE(OpenTraceStore(test.location, error));
        EXPECT_NE(error.find(test.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}
