#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, reset for the next use after every run, so the
// store prepares each of its statements once and binds fresh values per call.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Prepare(sqlite3* db, const std::string& sql, std::string& error);
    bool IsPrepared() const { return m_statement != nullptr; }

    // Parameters count from 1, as in SQL.
    void BindText(int index, const std::string& value);
    void BindInt(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindNull(int index);

    // Steps once: true with `hasRow` telling whether a row came; false with
    // the library's reason.
    bool Step(bool& hasRow, std::string& error);
    // Steps until done (for statements that return no rows).
    bool Run(std::string& error);
    // Clears the bindings and rewinds; always safe to call.
    void Reset();

    bool IsNull(int column) const;
    int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Runs SQL text that returns no rows (schema changes, pragmas, BEGIN/COMMIT).
bool SqliteExecute(sqlite3* db, const std::string& sql, std::string& error);

// The connection's last error in words.
std::string SqliteError(sqlite3* db);
