/*
 * Answers HTTP requests on the loopback address from a table that a test fills while the server
 * runs. The constructor opens the socket and starts one thread, which accepts a connection, reads
 * the request head, looks up its path, sends the answer and closes before it takes the next one.
 * The answers, the request counts and the last heads are shared between that thread and the test,
 * and are touched only under the mutex. The waits in the thread are short and watch the stop flag,
 * so the destructor can join it quickly.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 asks the system for any free port when the address is bound. Port and address are stored
// in network byte order.
sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Learns which port the system chose, so it has to be called after bind.
int BoundPort(int socketFd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// send may take only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a connection the client has closed into an error, where a SIGPIPE would end the whole test
// program; the rest of the answer is then dropped.
void SendAll(int connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += static_cast<size_t>(count);
    }
}

} // namespace

TestHttpServer::TestHttpServer()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // From here on connections queue up, so a client may connect before the thread has reached its
    // first accept. The thread is started last because it uses the listener.
    EXPECT_EQ(listen(m_listener, 16), 0);
    m_port = BoundPort(m_listener);
    m_thread = std::thread([this] { Serve(); });
}

// The thread has to be finished before the listener is closed, or it could poll a descriptor that
// is no longer open.
TestHttpServer::~TestHttpServer()
{
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

std::string TestHttpServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void TestHttpServer::Set(const std::string& path, const Answer& answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[path] = answer;
}

void TestHttpServer::Remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.erase(path);
}

// Requests for paths without an answer are counted as well. A path nobody asked for gives 0.
int TestHttpServer::Requests(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_requests.find(path);
    return found == m_requests.end() ? 0 : found->second;
}

std::string TestHttpServer::LastRequestHead(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_heads.find(path);
    return found == m_heads.end() ? std::string() : found->second;
}

int TestHttpServer::ClosedPort()
{
    // A port the system just handed out and nobody listens on any more.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    EXPECT_EQ(bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const int port = BoundPort(probe);
    close(probe);
    return port;
}

void TestHttpServer::Serve()
{
    // One connection at a time; polling keeps the stop flag seen within 50 ms.
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        // SOCK_CLOEXEC keeps child processes started by a test from inheriting the connection,
        // which would hold it open after the close below.
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Reply(connection);
        close(connection);
    }
}

void TestHttpServer::Reply(int connection)
{
    std::string head;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The blank line that ends the head may arrive in a later piece, so the pieces are joined
    // until it is found. A client that stays silent is given up after 5 seconds, so it cannot
    // block the others for good.
    while (head.find("\r\n\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline && !m_stop) {
        pollfd readable{connection, POLLIN, 0};
        if (poll(&readable, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        head.append(buffer, static_cast<size_t>(count));
    }
    // The path is the text between the first two blanks. In "GET /app/x HTTP/1.0" they are at 3
    // and 10, so it starts at 4 and is 6 characters long. A query string would stay part of it.
    const size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);

    Answer answer;
    answer.status = 404;
    {
        // The answer is copied under the lock and the lock is released before the delay, so a test
        // can change answers or read counts meanwhile. The request is counted before the delay as
        // well, and so is visible while its answer is still held back.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_requests[path];
        m_heads[path] = head;
        const auto found = m_answers.find(path);
        if (found != m_answers.end())
            answer = found->second;
    }
    // The delay is cut into short waits so that stopping the server stays quick.
    for (int waited = 0; waited < answer.delayMs && !m_stop; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_stop)
        return;
    std::string reply = "HTTP/1.0 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                        "\r\nConnection: close\r\n";
    for (const std::string& header : answer.headers)
        reply += header + "\r\n";
    // Without a length the client can find the end of the body only by the closing of the
    // connection, which Serve does straight after this call.
    if (!answer.noLength)
        reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    reply += "\r\n" + answer.body;
    SendAll(connection, reply);
}
