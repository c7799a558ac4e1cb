/*
 * Shared helpers for the trace store tests: a database path in a scratch folder, a store opened
 * there, and a fully filled record to append to it.
 */
#pragma once

#include "ScratchFolder.h"
#include "TraceStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The database file of a test, inside its scratch folder.
inline std::string TraceDbPath(const ScratchFolder& folder, const char* name = "trace.db")
{
    return folder.PathOf(name).ToStdString();
}

// Returns null after recording a failure. EXPECT does not end the test, so callers assert the
// result before they dereference it.
inline std::unique_ptr<TraceStore> OpenOrFail(const std::string& path)
{
    std::string error;
    std::unique_ptr<TraceStore> store = OpenTraceStore(path, error);
    EXPECT_TRUE(store) << error;
    return store;
}

inline TraceRecord MakeRecord(const std::string& time, const std::string& box,
                              std::optional<uint64_t> serial)
{
    TraceRecord record;
    record.time = time;
    record.station = "line-1";
    record.boxSerial = box;
    record.firmwareVersion = "V2.10";
    record.targetId = "A1B2C3";
    record.device = "VK32F030";
    record.jobFile = "board.pcf";
    // 64 characters is the length of a SHA-256 digest in hex.
    record.images = {{"Flash", "app.hex", std::string(64, 'a')}};
    record.operation = "program";
    record.ok = true;
    record.message = "Flash: Program Successfully.";
    record.durationSeconds = 1.25;
    record.serialNumber = serial;
    return record;
}
