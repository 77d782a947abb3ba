#pragma once

// A scratch folder for a test: new and empty under the system's temporary folder, and
// removed with everything in it when the object goes, however the test ends.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrel::testfiles {

class ScratchFolder {
public:
    // Named PREFIX-XXXXXX, the last six letters chosen so that the name is new.
    explicit ScratchFolder(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make the folder " + pattern);
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A scratch folder that a death test shares with its child. GoogleTest runs the child as the
// test program anew, up to the statement that is to die, so a folder made on the way would
// be made again in the child and left behind when it dies. This one is made by the test
// before the child starts and removed by the test after it ended; the child finds it through
// the environment (under the name given, one for each folder a test shares) and leaves it.
class DeathTestFolder {
public:
    DeathTestFolder(std::string_view prefix, std::string_view variable) : m_variable(variable) {
        if (::testing::internal::InDeathTestChild()) {
            if (const char* shared = std::getenv(m_variable.c_str())) {
                m_path = shared;
                return;
            }
        }
        m_own.emplace(prefix);
        m_path = m_own->path();
        ::setenv(m_variable.c_str(), m_path.c_str(), 1);
    }
    ~DeathTestFolder() {
        if (m_own) ::unsetenv(m_variable.c_str());
    }
    DeathTestFolder(const DeathTestFolder&) = delete;
    DeathTestFolder& operator=(const DeathTestFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::string m_variable;
    std::optional<ScratchFolder> m_own;  // none in the child
    std::filesystem::path m_path;
};

}  // namespace vantrel::testfiles
