#pragma once

#include <string>

// The SQL dialects the traceability schema is written for.
enum class TraceDialect { Sqlite, Postgres };

// The traceability schema's steps, one list for every kind of store: a local
// file and a line's server take the same tables, columns and indexes, so the
// same records read the same from either. Only column types differ where the
// two databases spell them differently.
namespace TraceSchema {

constexpr int kCurrentVersion = 2;

// The SQL of `step` (1 to kCurrentVersion) in `dialect`: several statements,
// to run in one transaction.
std::string StepSql(int step, TraceDialect dialect);

} // namespace TraceSchema
