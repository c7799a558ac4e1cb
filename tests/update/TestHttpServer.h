#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.0 server on 127.0.0.1 for the update tests, on a port the
// system picks. Each request is answered from a table of paths; a path not
// in it gets 404. Answers can be delayed, redirected or sent without a
// length. Started by the constructor, stopped by the destructor.
class TestHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        // Extra header lines, each "Name: value".
        std::vector<std::string> headers;
        // Waited before anything is sent.
        int delayMs = 0;
        // Leaves out Content-Length, so only the closed connection ends the body.
        bool noLength = false;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    int Port() const { return m_port; }

    void Set(const std::string& path, const Answer& answer);
    void Remove(const std::string& path);
    // How often a path was asked for.
    int Requests(const std::string& path) const;
    // The request head (request line and headers) of the last request of a path.
    std::string LastRequestHead(const std::string& path) const;

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort();

private:
    void Serve();
    void Reply(int connection);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards the table and the request records.
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    std::map<std::string, std::string> m_heads;
};
