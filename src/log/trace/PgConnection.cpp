/*
 * Wraps libpq in two owners: one frees a server answer, the other closes the connection. A caller
 * connects, calls Ready before a unit of work, then sends statements with Run or RunScript. Both
 * pass their answer through CheckResult, which turns a failure into a message built by Reason.
 * Reconnecting happens in Ready alone; a statement that fails on a lost connection is not
 * repeated.
 */
#include "PgConnection.h"

#include "PostgresLocation.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <utility>

namespace {

// Long enough for a server on the line's network to answer; short enough that
// a station with no server tells so before the operator wonders.
const char* const kConnectTimeoutSeconds = "10";

// The server's notices ("relation exists, skipping") are not the operator's
// business.
void DropNotice(void*, const char*) {}

// libpq ends its error texts with a line feed, which would break up the message they are put into.
// A null text becomes an empty one.
std::string Trimmed(const char* text)
{
    std::string trimmed = text != nullptr ? text : "";
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) {
        trimmed.pop_back();
    }
    return trimmed;
}

} // namespace

// ---- PgResult ---------------------------------------------------------------------

PgResult::~PgResult()
{
    Reset(nullptr);
}

PgResult::PgResult(PgResult&& other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    // The pointer is taken out of `other` before Reset runs, so moving a result onto itself finds
    // nothing to free and keeps its rows.
    Reset(std::exchange(other.m_result, nullptr));
    return *this;
}

// Takes ownership of `result` and frees the one held before. Passing the pointer already held
// would leave a freed result behind.
void PgResult::Reset(pg_result* result)
{
    if (m_result != nullptr) {
        PQclear(m_result);
    }
    m_result = result;
}

bool PgResult::Succeeded() const
{
    // libpq reports a null result as a fatal error, so asking for the status before the null test
    // does no harm.
    const ExecStatusType status = PQresultStatus(m_result);
    return m_result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

int PgResult::Rows() const
{
    return m_result != nullptr ? PQntuples(m_result) : 0;
}

int64_t PgResult::ChangedRows() const
{
    // PQcmdTuples gives an empty text for statements that count no rows; from_chars then leaves
    // the count at 0.
    const char* changed = m_result != nullptr ? PQcmdTuples(m_result) : "";
    int64_t count = 0;
    std::from_chars(changed, changed + std::strlen(changed), count);
    return count;
}

bool PgResult::IsNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

std::string PgResult::Text(int row, int column) const
{
    // A NULL also comes back as an empty text, so a caller who must tell the two apart asks IsNull
    // first.
    return std::string(PQgetvalue(m_result, row, column),
                       static_cast<size_t>(PQgetlength(m_result, row, column)));
}

int64_t PgResult::Int(int row, int column) const
{
    const char* text = PQgetvalue(m_result, row, column);
    int64_t value = 0;
    // Without digits to read, as with the empty text of a NULL, from_chars leaves `value` at its
    // initial 0.
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

double PgResult::Double(int row, int column) const
{
    const char* text = PQgetvalue(m_result, row, column);
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// ---- PgConnection -----------------------------------------------------------------

std::unique_ptr<PgConnection> PgConnection::Connect(const std::string& location, std::string& error)
{
    // The location's own settings come after ours and win over them.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {kConnectTimeoutSeconds, "velkprog", location.c_str(), nullptr};
    // The final 1 makes libpq read dbname as a whole connection address, not as a plain database
    // name. A location ending in ?connect_timeout=3 therefore waits 3 seconds instead of 10.
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    // Wrapped before the status is checked: a failed pg_conn still has to be finished, and Reason
    // reads its error text before the early return destroys it.
    std::unique_ptr<PgConnection> opened(
        new PgConnection(connection, RedactPostgresLocation(location)));
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
        error = opened->Reason("cannot be reached");
        return nullptr;
    }
    PQsetNoticeProcessor(connection, DropNotice, nullptr);
    return opened;
}

PgConnection::PgConnection(pg_conn* connection, std::string shownLocation)
    : m_connection(connection), m_shownLocation(std::move(shownLocation))
{
}

PgConnection::~PgConnection()
{
    if (m_connection != nullptr) {
        PQfinish(m_connection);
    }
}

std::string PgConnection::Reason(const char* what) const
{
    std::string reason = "the database server " + m_shownLocation + " " + what;
    // PQconnectdbParams returns null only when it cannot allocate the connection, and then there
    // is no object to ask for a message.
    const std::string detail =
        m_connection != nullptr ? Trimmed(PQerrorMessage(m_connection)) : "out of memory";
    return detail.empty() ? reason : reason + ": " + RedactPostgresLocation(detail);
}

bool PgConnection::Ready(std::string& error)
{
    // PQstatus tells what libpq last saw without asking the server. A drop during idle time thus
    // shows first as a failed statement, and the next Ready opens the connection again.
    if (PQstatus(m_connection) != CONNECTION_OK) {
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK) {
            error = Reason("cannot be reached");
            return false;
        }
        PQsetNoticeProcessor(m_connection, DropNotice, nullptr);
    }
    // Whatever transaction is still open here gets rolled back, so Ready belongs before BEGIN;
    // called in the middle of a unit of work it would discard that work.
    if (PQtransactionStatus(m_connection) != PQTRANS_IDLE) {
        RollBack();
    }
    return true;
}

bool PgConnection::Run(const std::string& sql, const std::vector<PgParam>& params, PgResult& result,
                       std::string& error)
{
    // Holds pointers into `params`, not copies, which must stay unchanged until PQexecParams
    // returns. A null pointer is sent as SQL NULL.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PgParam& param : params) {
        values.push_back(param ? param->c_str() : nullptr);
    }
    // The null type list leaves the server to infer parameter types; the closing 0 asks for text
    // results, which Int and Double parse.
    result.Reset(PQexecParams(m_connection, sql.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
    return CheckResult(result, error);
}

bool PgConnection::RunScript(const std::string& sql, std::string& error)
{
    PgResult result;
    // PQexec stops at the first statement that fails and returns only the last result, so checking
    // this one covers the whole script.
    result.Reset(PQexec(m_connection, sql.c_str()));
    return CheckResult(result, error);
}

bool PgConnection::CheckResult(const PgResult& result, std::string& error)
{
    if (result.Succeeded()) {
        return true;
    }
    // The status is read after the failure: a connection still standing means the server rejected
    // the statement, otherwise the link broke while it ran.
    error = PQstatus(m_connection) == CONNECTION_OK ? Reason("refused a statement")
                                                    : Reason("was lost");
    return false;
}

bool PgConnection::RollBack()
{
    // Skipped on a lost connection, because the server ends the transaction itself when the
    // session goes.
    if (PQstatus(m_connection) == CONNECTION_OK) {
        PQclear(PQexec(m_connection, "ROLLBACK"));
    }
    return false;
}

// ---- Numbers ----------------------------------------------------------------------

std::string PgNumber(int64_t value)
{
    return std::to_string(value);
}

std::string PgNumber(double value)
{
    // The shortest exact form of a double takes at most 24 characters, so 64 always suffice.
    // to_chars writes no terminating zero, hence the end pointer below.
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}
