/*
 * Runs a program as a child process and hands back its exit code and the text it wrote to standard
 * output and error. Start forks and keeps the child's pid, Signal reaches it while it runs, and
 * Wait collects it and forgets the pid. Output and Errors reread their files on each call, so a
 * test can poll them before the child has ended. Two helpers make repeatable bytes and parse JSON
 * line by line.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CliProcess::CliProcess(std::string folder, std::string program)
    : m_folder(std::move(folder)), m_program(program.empty() ? VELK_CLI_PATH : std::move(program))
{
}

bool CliProcess::Start(const std::vector<std::string>& arguments)
{
    // Plain concatenation: the folder has to end in a separator.
    const std::string out = m_folder + "cli.out";
    const std::string err = m_folder + "cli.err";
    std::vector<char*> argv;
    std::string program = m_program;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        // The run's traceability log stays in the test's folder, never the user's.
        setenv("XDG_DATA_HOME", (m_folder + "data").c_str(), 1);
        // execv returns only on failure; _exit then ends the child without running the test
        // program's exit handlers, and Wait reports 127.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return true;
}

int CliProcess::Wait()
{
    int status = 0;
    if (m_pid < 0 || waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    // With the pid forgotten, a later Signal cannot hit an unrelated process that got the same
    // number.
    m_pid = -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int CliProcess::Run(const std::vector<std::string>& arguments)
{
    return Start(arguments) ? Wait() : -1;
}

void CliProcess::Signal(int signal) const
{
    if (m_pid > 0)
        kill(m_pid, signal);
}

std::string CliProcess::Output() const
{
    return ReadWhole(m_folder + "cli.out");
}

std::string CliProcess::Errors() const
{
    return ReadWhole(m_folder + "cli.err");
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t value = seed;
    for (uint8_t& byte : bytes) {
        value = value * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a few
        // steps.
        byte = static_cast<uint8_t>(value >> 16);
    }
    return bytes;
}

std::vector<Json::Value> JsonLines(const std::string& text)
{
    std::vector<Json::Value> objects;
    std::istringstream lines(text);
    std::string line;
    Json::CharReaderBuilder builder;
    while (std::getline(lines, line)) {
        Json::Value value;
        std::string errors;
        std::istringstream in(line);
        EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << line << errors;
        objects.push_back(value);
    }
    return objects;
}
