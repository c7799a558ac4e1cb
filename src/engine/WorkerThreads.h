#pragma once

#include "ProcessThread.h"

class ThreadRequest;

enum class WorkerQueue {
    Program, // device operations
    File,    // configuration and image files
};

// The pair of worker threads. Both run from construction until Stop; the
// program thread is started first.
class WorkerThreads {
public:
    static constexpr int kPriority = 50;

    WorkerThreads();
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    void Post(WorkerQueue queue, ThreadRequest* request);
    void Clear(WorkerQueue queue);

    // Discards every queued request and waits for both workers to end. A
    // request that is executing finishes first, so requests keep their waits
    // short (each report transfer is bounded, questions give up on close).
    void Stop();
    bool IsStopped() const { return m_stopped; }
    // Whether the queue has a worker: false after Stop, and when the system
    // could not start its thread.
    bool IsRunning(WorkerQueue queue) const { return Thread(queue) != nullptr; }

private:
    ProcessThread* Thread(WorkerQueue queue) const;
    static void StopThread(ProcessThread*& thread);

    ProgramThread* m_program = nullptr;
    FileOperateThread* m_file = nullptr;
    bool m_stopped = false;
};
