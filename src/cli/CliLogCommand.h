#pragma once

struct CliOptions;

// velkprog-cli log: answers which image, which box, which result and when,
// from the traceability log, as a table, CSV or JSON on standard output.
// Touches no box and needs no engine. Returns the exit code.
int RunLogCommand(const CliOptions& options);
