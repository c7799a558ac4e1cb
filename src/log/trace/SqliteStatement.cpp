/*
 * Wraps a prepared SQLite statement and turns the library's result codes into a bool and an error
 * text. After Prepare and the binds, a caller either uses Run, which resets by itself, or uses
 * Step, reads the columns while a row is current, and calls Reset before the next use.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::Prepare(sqlite3* db, const std::string& sql, std::string& error)
{
    // Lets an object be prepared again; finalizing a null statement does nothing.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_db = db;
    // The length counts the closing zero, which spares SQLite a copy of the text.
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
                           SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        error = SqliteError(db);
        m_statement = nullptr;
        return false;
    }
    return true;
}

void SqliteStatement::BindText(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be passed.
    sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

void SqliteStatement::BindInt(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void SqliteStatement::BindDouble(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
}

void SqliteStatement::BindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

bool SqliteStatement::Step(bool& hasRow, std::string& error)
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        hasRow = true;
        return true;
    }
    hasRow = false;
    if (result == SQLITE_DONE) {
        return true;
    }
    error = SqliteError(m_db);
    return false;
}

bool SqliteStatement::Run(std::string& error)
{
    // Starts true so that the first step happens; Step clears it when the statement is done.
    bool hasRow = true;
    while (hasRow) {
        if (!Step(hasRow, error)) {
            Reset();
            return false;
        }
    }
    Reset();
    return true;
}

void SqliteStatement::Reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bound values, so they are cleared separately.
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t SqliteStatement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::Double(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string SqliteStatement::Text(int column) const
{
    // Fetched before the size, because this call may convert the value and the byte count must fit
    // the converted text. NULL becomes an empty string.
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                : std::string();
}

bool SqliteExecute(sqlite3* db, const std::string& sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : SqliteError(db);
        // The message is SQLite's allocation, freed once it is copied.
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::string SqliteError(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}
