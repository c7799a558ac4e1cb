#pragma once

// The traceability log as the window writes it, for the tests that look at
// the window's records.

#include "MainFrame.h"
#include "TraceLocation.h"
#include "TraceStore.h"
#include "WindowTraceRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Every record in the log the window writes to, oldest first, once the
// window's recorder has written what it holds.
inline std::vector<TraceRecord> WindowTraceRecords()
{
    if (WindowTraceRecorder* recorder = MainFrame::Instance()->TraceRecorder())
        recorder->Flush();
    std::string error;
    std::unique_ptr<TraceStore> store = OpenTraceStore(DefaultTraceLocation(), error);
    EXPECT_TRUE(store) << error;
    std::vector<TraceRecord> records;
    if (store) {
        EXPECT_TRUE(store->Query(TraceFilter{}, records, error)) << error;
    }
    return records;
}
