/*
 * Shows how far an operation has come, as a bar redrawn in place or as separate lines, depending
 * on the flag given at construction. Begin resets the clock and the drawing state, Update draws
 * when enough has changed, and End closes a bar that is still open. Speed and time left are
 * averages since Begin.
 */
#include "ProgressDisplay.h"

namespace {

constexpr int kBarWidth = 30;
constexpr std::chrono::milliseconds kRedrawInterval{100};

int Percent(const BlockProgress& progress)
{
    if (progress.blocksPlanned == 0)
        return 0;
    return static_cast<int>(progress.blocksDone * 100 / progress.blocksPlanned);
}

// Rounds to the nearest second before splitting, so 59.6 seconds give "1:00" and not "0:60".
std::string Duration(double seconds)
{
    const long total = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* stream, bool terminal)
    : m_stream(stream), m_terminal(terminal)
{
}

void ProgressDisplay::Begin(const std::string& operation)
{
    // Closes a bar the previous operation left open, which the new one would otherwise draw over.
    End();
    m_operation = operation;
    m_started = std::chrono::steady_clock::now();
    m_lastDrawn = {};
    // No real tenth is -1, so the first report prints a line even at 0%.
    m_lastTenth = -1;
}

std::string ProgressDisplay::Figures(const BlockProgress& progress, double seconds)
{
    char text[96];
    const double kib = static_cast<double>(progress.bytesDone) / 1024.0;
    const double speed = seconds > 0 ? kib / seconds : 0.0;
    std::string left = "-:--";
    // Assumes the remaining blocks take as long as those done: 25 of 100 blocks in 10 seconds
    // leave 10 * 75 / 25 = 30 seconds, shown as "0:30". Before the first block there is nothing to
    // divide by, and the dashes stay.
    if (progress.blocksDone > 0 && progress.blocksPlanned >= progress.blocksDone)
        left =
            Duration(seconds * static_cast<double>(progress.blocksPlanned - progress.blocksDone) /
                     static_cast<double>(progress.blocksDone));
    std::snprintf(text, sizeof text, "%3d%%  %.1f KiB/s  %s left", Percent(progress), speed,
                  left.c_str());
    return text;
}

void ProgressDisplay::Update(const BlockProgress& progress)
{
    if (progress.blocksPlanned == 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    const bool finished = progress.blocksDone >= progress.blocksPlanned;
    if (m_terminal) {
        // The last report skips the redraw limit, so the bar does not stop short of 100%.
        if (!finished && now - m_lastDrawn < kRedrawInterval)
            return;
        m_lastDrawn = now;
        const int filled = Percent(progress) * kBarWidth / 100;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kBarWidth - filled), '.');
        // The carriage return goes back to the start of the line, and the closing escape sequence
        // erases what a longer earlier text left behind.
        std::fprintf(m_stream, "\r%-8s [%s] %s\x1b[K", m_operation.c_str(), bar.c_str(),
                     Figures(progress, seconds).c_str());
        std::fflush(m_stream);
        m_showing = true;
        return;
    }
    // 40% to 49% all give 4, so only the first report in that range prints a line.
    const int tenth = Percent(progress) / 10;
    if (tenth == m_lastTenth)
        return;
    m_lastTenth = tenth;
    std::fprintf(m_stream, "%s: %s\n", m_operation.c_str(), Figures(progress, seconds).c_str());
    std::fflush(m_stream);
}

void ProgressDisplay::End()
{
    if (!m_showing)
        return;
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
    m_showing = false;
}
