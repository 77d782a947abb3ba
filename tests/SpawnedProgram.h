#pragma once

// A program a test starts as a process of its own, killed when the object goes unless it
// has ended by then, however the test ends.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testfiles {

class SpawnedProgram {
public:
    // Runs command[0] (looked up on the PATH when it holds no "/") with the arguments that
    // follow it and exactly `environment`, in `folder` when one is given.
    SpawnedProgram(std::vector<std::string> command, std::vector<std::string> environment,
                   const std::optional<std::filesystem::path>& folder = std::nullopt) {
        std::vector<char*> argv;
        for (std::string& word : command) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (folder) posix_spawn_file_actions_addchdir_np(&actions, folder->c_str());
        if (::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~SpawnedProgram() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The exit status (128 + the signal for a program a signal ended), or nothing when the
    // program has not ended within the time.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

}  // namespace vantrel::testfiles
