#include "WorkerThreads.h"

#include "ThreadRequest.h"

namespace {

template <typename Thread>
Thread* StartThread()
{
    auto* thread = new Thread();
    if (thread->Create() != wxTHREAD_NO_ERROR) {
        delete thread;
        return nullptr;
    }
    thread->SetPriority(WorkerThreads::kPriority);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        return nullptr;
    }
    return thread;
}

} // namespace

WorkerThreads::WorkerThreads()
    : m_program(StartThread<ProgramThread>()), m_file(StartThread<FileOperateThread>())
{
    // A thread the system would not start (no memory, thread limit) leaves its
    // queue without a worker; the manager fails what is posted there.
}

WorkerThreads::~WorkerThreads()
{
    Stop();
}

ProcessThread* WorkerThreads::Thread(WorkerQueue queue) const
{
    return queue == WorkerQueue::Program ? static_cast<ProcessThread*>(m_program)
                                         : static_cast<ProcessThread*>(m_file);
}

void WorkerThreads::Post(WorkerQueue queue, ThreadRequest* request)
{
    ProcessThread* thread = Thread(queue);
    if (!thread) {
        // Stopped: the application is closing and nothing runs any more.
        delete request;
        return;
    }
    thread->Post(request);
}

void WorkerThreads::Clear(WorkerQueue queue)
{
    if (ProcessThread* thread = Thread(queue))
        thread->Clear();
}

void WorkerThreads::StopThread(ProcessThread*& thread)
{
    if (!thread)
        return;
    thread->Clear();
    // Delete asks the thread to stop and, for a joinable thread, joins it.
    thread->Delete();
    // Deleting the handler part also discards completions still pending for it,
    // and with them their requests.
    delete thread;
    thread = nullptr;
}

void WorkerThreads::Stop()
{
    m_stopped = true;
    if (m_program)
        m_program->Clear();
    if (m_file)
        m_file->Clear();
    ProcessThread* program = m_program;
    ProcessThread* file = m_file;
    m_program = nullptr;
    m_file = nullptr;
    StopThread(program);
    StopThread(file);
}
