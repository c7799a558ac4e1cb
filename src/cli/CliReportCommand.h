#pragma once

struct CliOptions;

// velkprog-cli report: yield per station, box, device and job (boards,
// passed, failed, first-pass yield; see BoardYield.h for what a board is)
// from the traceability log, as a table, CSV or JSON on standard output.
// Touches no box. Returns the exit code.
int RunReportCommand(const CliOptions& options);
