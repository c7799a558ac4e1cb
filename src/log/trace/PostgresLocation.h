#pragma once

#include <string>

// Server locations of the traceability log: libpq connection addresses,
// "postgresql://user@host:5432/trace" or "postgres://...".
bool IsPostgresLocation(const std::string& location);

// The location as it may be shown: a password in the address
// ("user:secret@host") or among its parameters ("?password=secret") is
// replaced by "***". Every message and Location() use this form.
std::string RedactPostgresLocation(const std::string& location);
