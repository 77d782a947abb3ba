// The main of every test program: GoogleTest's, run in places of the test's own. The user's
// home, settings, cache and temporary folder are never read or written by a test: each test
// program (CTest runs every case as a program of its own) makes a private folder under the
// build's test-tmp/ and points HOME, the XDG folders and TMPDIR into it, so the programs it
// starts inherit them too; the folder goes with everything in it when the program ends.
//
// A death test's child, which is this program run again for one statement, finds the
// folder in its environment and leaves it to the test that started it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef VANTREL_TEST_TEMP_ROOT
#error "VANTREL_TEST_TEMP_ROOT names the folder the tests' private folders are made in"
#endif

namespace {

namespace fs = std::filesystem;

// Set to the private folder by the program that made it.
constexpr const char* kOwnerVariable = "VANTREL_TEST_PRIVATE_FOLDER";

// Makes every folder below `root` the owner's to change, so that what a test left read-only
// goes as well.
void makeRemovable(const fs::path& root) {
    std::error_code error;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        error.clear();
    }
}

class PrivateFolder {
public:
    PrivateFolder() {
        if (const char* inherited = std::getenv(kOwnerVariable); inherited && *inherited) return;
        std::error_code error;
        fs::create_directories(VANTREL_TEST_TEMP_ROOT, error);
        std::string pattern = std::string(VANTREL_TEST_TEMP_ROOT) + "/test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror(pattern.c_str());
            std::exit(1);
        }
        m_root = pattern;
        // Others may pass through to a folder a test opens to them (a user the test runs a
        // program as), but see nothing.
        ::chmod(m_root.c_str(), 0711);
        const fs::path home = m_root / "home", runtime = m_root / "runtime", temporary = m_root / "tmp";
        for (const fs::path& folder :
             {home, home / ".config", home / ".cache", home / ".local/share", runtime, temporary})
            fs::create_directories(folder, error);
        ::chmod(home.c_str(), 0700);
        ::chmod(runtime.c_str(), 0700);  // what a runtime folder must be
        ::chmod(temporary.c_str(), 01777);
        set("HOME", home);
        set("XDG_CONFIG_HOME", home / ".config");
        set("XDG_CACHE_HOME", home / ".cache");
        set("XDG_DATA_HOME", home / ".local/share");
        set("XDG_STATE_HOME", home / ".local/state");
        set("XDG_RUNTIME_DIR", runtime);
        set("TMPDIR", temporary);
        set(kOwnerVariable, m_root);
    }
    ~PrivateFolder() {
        if (m_root.empty()) return;
        makeRemovable(m_root);
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

private:
    static void set(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

    fs::path m_root;  // empty in a death test's child
};

}  // namespace

int main(int argc, char** argv) {
    const PrivateFolder folder;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
