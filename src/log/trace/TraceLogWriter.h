#pragma once

#include "TraceStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Appends records to a store on a thread of its own, so that whoever reports
// an operation (the window's completion) never waits for the disk or for
// another box's process holding the database. Records are written in the
// order given, each in its own transaction; what is queued when the writer
// is destroyed is still written.
class TraceLogWriter {
public:
    // `onFailure` is called on the writer's thread with the reason a record
    // was not written; it must not touch a window (hand the text over).
    TraceLogWriter(std::unique_ptr<TraceStore> store,
                   std::function<void(const std::string&)> onFailure);
    ~TraceLogWriter();
    TraceLogWriter(const TraceLogWriter&) = delete;
    TraceLogWriter& operator=(const TraceLogWriter&) = delete;

    // A file whose SHA-256 the record is to carry: the memory it is for and
    // its path. Read on the writer's thread, so the caller never waits for it.
    struct FileToDigest {
        std::string memory;
        std::string path;
    };

    // Queues the record and returns at once; the files' digests join its
    // images when it is written (one that cannot be read is told as a
    // failure, and the record is written without it).
    void Append(TraceRecord record, std::vector<FileToDigest> files = {});
    // Waits until every record queued so far is written or has failed.
    void Flush();

private:
    void Run();

    std::unique_ptr<TraceStore> m_store; // used by the writer thread only
    std::function<void(const std::string&)> m_onFailure;
    // Guards the queue, the count in flight and the stop flag.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    struct Pending {
        TraceRecord record;
        std::vector<FileToDigest> files;
    };
    std::deque<Pending> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
