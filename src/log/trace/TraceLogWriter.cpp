/*
 * Moves trace records from the callers to one writer thread through a queue. Append pushes under
 * the mutex and signals; Run pops one record, drops the lock while it hashes files and writes to
 * the store, then takes it back. One condition variable serves both sides: new work or stopping
 * wakes Run, a finished record wakes Flush.
 */
#include "TraceLogWriter.h"

#include "ImageDigest.h"

// The thread is the last member declared, so the queue, mutex and flags exist before Run uses
// them.
TraceLogWriter::TraceLogWriter(std::unique_ptr<TraceStore> store,
                               std::function<void(const std::string&)> onFailure)
    : m_store(std::move(store)), m_onFailure(std::move(onFailure)), m_thread([this] { Run(); })
{
}

TraceLogWriter::~TraceLogWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TraceLogWriter::Append(TraceRecord record, std::vector<FileToDigest> files)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({std::move(record), std::move(files)});
    }
    m_changed.notify_all();
}

void TraceLogWriter::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void TraceLogWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopping, and everything is written
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        // Set before the lock is released: the popped record has left the queue, and Flush would
        // otherwise return while it is still being written.
        m_writing = true;
        lock.unlock();
        std::string error;
        for (const FileToDigest& file : pending.files) {
            std::string digest;
            if (ImageDigest(file.path, digest, error))
                pending.record.images.push_back({file.memory, file.path, digest});
            else if (m_onFailure)
                m_onFailure(error);
        }
        if (!m_store->Append(pending.record, error) && m_onFailure)
            m_onFailure(error);
        lock.lock();
        m_writing = false;
        m_changed.notify_all();
    }
}
