#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// One answer of the server: rows of text values, as libpq's text format
// gives them.
class PgResult {
public:
    PgResult() = default;
    ~PgResult();
    PgResult(PgResult&& other) noexcept;
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    void Reset(pg_result* result);
    // Whether the statement ran: a command's end or rows.
    bool Succeeded() const;
    int Rows() const;
    // The rows an INSERT, UPDATE or DELETE changed.
    int64_t ChangedRows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    // 0 for NULL or a value that is no number (the columns are typed; a
    // mismatch is a programming fault).
    int64_t Int(int row, int column) const;
    double Double(int row, int column) const;

private:
    pg_result* m_result = nullptr;
};

// A statement's parameter: text as PostgreSQL reads it, or NULL. Values only
// ever travel as parameters, never inside the statement's text.
using PgParam = std::optional<std::string>;

// One libpq connection. A connection the server dropped is opened again at the
// next call, once; a call that fails leaves no transaction open. Messages name
// the server by its redacted location, never with its password.
class PgConnection {
public:
    // Null with `error` set when the server cannot be reached or refuses.
    static std::unique_ptr<PgConnection> Connect(const std::string& location, std::string& error);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // One statement with its parameters ($1, $2, ...).
    bool Run(const std::string& sql, const std::vector<PgParam>& params, PgResult& result,
             std::string& error);
    // Statements without parameters, several at once (schema steps,
    // transaction control).
    bool RunScript(const std::string& sql, std::string& error);
    // Ends the open transaction unchanged; false, for the caller to return.
    bool RollBack();
    // Before each unit of work: a dropped connection is opened again and an
    // aborted transaction ended. False with a reason when the server is gone.
    bool Ready(std::string& error);

private:
    PgConnection(pg_conn* connection, std::string shownLocation);
    std::string Reason(const char* what) const;
    bool CheckResult(const PgResult& result, std::string& error);

    pg_conn* m_connection;
    std::string m_shownLocation;
};

// A decimal text of an integer or a double that reads back exactly, whatever
// the locale.
std::string PgNumber(int64_t value);
std::string PgNumber(double value);
