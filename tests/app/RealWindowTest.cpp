// The built program on a real X server (run under xvfb-run): it opens its window at the
// right size in the middle of the screen, and Esc ends it with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// What a command prints on its standard output.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

// The numbers of xwininfo's "Name: value" lines.
std::map<std::string, int> windowInfo(const std::string& arguments) {
    std::map<std::string, int> info;
    std::istringstream lines(output("xwininfo " + arguments));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        try {
            info[name] = std::stoi(line.substr(colon + 1));
        } catch (...) {
        }
    }
    return info;
}

class Program {
public:
    explicit Program(const std::string& path) {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=xcb"};
        for (char** entry = environ; *entry; ++entry)
            if (std::string_view(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0) environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (auto& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = path;
        char* argv[] = {program.data(), nullptr};
        if (::posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) m_pid = -1;
    }
    ~Program() {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }
    // The exit status, or nothing when the program has not ended within the time.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

TEST(RealWindow, OpensCentredAtItsSizeAndEscEndsItWithStatusZero) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display; run under xvfb-run";
    Program program(VANTREL_OUT_DIR "/vantrel");
    ASSERT_TRUE(program.started());

    std::string id;
    for (int attempt = 0; attempt < 100 && id.empty(); ++attempt) {
        std::this_thread::sleep_for(100ms);
        id = output("xdotool search --onlyvisible --name '^Vantrel https' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    }
    ASSERT_FALSE(id.empty()) << "the window did not appear";

    const auto root = windowInfo("-root");
    const auto window = windowInfo("-id " + id);
    EXPECT_EQ(window.at("Width"), 488);
    EXPECT_EQ(window.at("Height"), 209);
    EXPECT_EQ(window.at("Absolute upper-left X"), (root.at("Width") - 488) / 2);
    EXPECT_EQ(window.at("Absolute upper-left Y"), (root.at("Height") - 209) / 2);

    output("xdotool windowfocus --sync " + id + " 2>/dev/null");
    output("xdotool key --clearmodifiers Escape");
    const std::optional<int> status = program.waitForEnd(10s);
    ASSERT_TRUE(status) << "Esc did not end the program";
    EXPECT_EQ(*status, 0);
}

}  // namespace
