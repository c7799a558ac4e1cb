// The single-instance check's socket as later starts and stray callers reach
// it, answered from the event loop of this process.

#include "EventLoop.h"
#include "GuiTestEnvironment.h"
#include "SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A caller of the socket at `path` that sends `text` and keeps the line open
// until destroyed; what it was answered is read by Answer().
class RawCaller {
public:
    RawCaller(const wxString& path, const char* text) : m_socket(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.fn_str(), sizeof address.sun_path - 1);
        m_connected =
            connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            send(m_socket, text, std::strlen(text), MSG_NOSIGNAL) == ssize_t(std::strlen(text));
    }
    ~RawCaller() { close(m_socket); }
    RawCaller(const RawCaller&) = delete;
    RawCaller& operator=(const RawCaller&) = delete;

    bool Connected() const { return m_connected; }
    // Everything the first start wrote until it closed the line.
    std::string Answer()
    {
        std::string answer;
        char chunk[64];
        ssize_t got = 0;
        while ((got = read(m_socket, chunk, sizeof chunk)) > 0)
            answer.append(chunk, size_t(got));
        return answer;
    }

private:
    int m_socket;
    bool m_connected = false;
};

TEST(SingleInstance, ALaterStartRaisesTheFirstWhileStrayCallersGetNothing)
{
    const wxString folder = (GuiTestEnvironment::s_scratch / "another-installation").string();
    SingleInstance first(folder);
    ASSERT_TRUE(first.IsFirst());
    int raised = 0;
    ASSERT_TRUE(first.Listen([&] { ++raised; }));

    std::atomic<bool> done{false};
    bool answered = false;
    std::string strayAnswer = "(none)";
    std::string stalledAnswer = "(none)";
    auto took = 0ms;
    // The callers wait for answers the event loop of this thread gives.
    std::thread callers([&] {
        RawCaller stray(first.SocketPath(), "open sesame\n");
        strayAnswer = stray.Connected() ? stray.Answer() : "(not connected)";
        RawCaller stalled(first.SocketPath(), "velkprog ra");
        const auto started = std::chrono::steady_clock::now();
        SingleInstance later(folder);
        answered = later.RaiseFirst();
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - started);
        stalledAnswer = stalled.Connected() ? stalled.Answer() : "(not connected)";
        done = true;
    });
    const bool ended = RunEventLoopUntil([&] { return done.load(); }, 15s);
    callers.join();
    ASSERT_TRUE(ended);
    RunEventLoopFor(50ms);

    EXPECT_TRUE(answered);
    EXPECT_EQ(raised, 1) << "only the later start's request raises";
    EXPECT_EQ(strayAnswer, "");
    EXPECT_EQ(stalledAnswer, "");
    // The stalled caller held the later start up for its short wait only.
    EXPECT_LT(took, 3s);
}

} // namespace
