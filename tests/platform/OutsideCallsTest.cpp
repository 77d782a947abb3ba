// Outside-library calls: where an entry is found, that it is found once and unloaded at the
// end, how arguments and results travel, and the run-time errors of a function that cannot
// be found or that leaves the stack moved (in child processes).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "QtTestSupport.h"
#include "platform/CarriedLibraries.h"
#include "platform/Runtime.h"
#include "platform/Testing.h"
#include "platform/compat/OutsideCalls.h"
#include "platform/compat/SystemModules.h"
#include "platform/compat/Testing.h"

namespace vantrel::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTestLibrary = VANTREL_OUTSIDE_TEST_LIBRARY;

bool libraryLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

std::string errorBox(std::string_view text, int code = 0) {
    std::string shown = "错误|运行时出错!\\n\\n";
    if (code != 0) shown += "错误代码：" + std::to_string(code) + "\\n\\n";
    return shown + "错误信息：" + std::string(text) + "\\n|icon3|accept";
}

// In a child: when the error box shows, compares it with `expected` and presses OK.
void expectBoxThenOk(std::string expected) {
    testing::whenShown<QMessageBox>([expected](QMessageBox* box) {
        const std::string seen = testing::describeBox(box);
        std::fprintf(stderr, seen == expected ? "BOX-OK\n" : "BOX-MISMATCH %s\n", seen.c_str());
        box->button(QMessageBox::Ok)->click();
    });
}

class OutsideCallsTest : public ::testing::Test {
protected:
    void SetUp() override { resetPlatformForTesting(); }
    void TearDown() override { resetPlatformForTesting(); }
};

TEST_F(OutsideCallsTest, ArgumentsArriveInOrderWithTheirSignsAndTheResultComesBack) {
    static constexpr OutsideFunction answer{kTestLibrary, "vantrel_test_answer"};
    static constexpr OutsideFunction add{kTestLibrary, "vantrel_test_add"};
    static constexpr OutsideFunction digits7{kTestLibrary, "vantrel_test_digits7"};
    static constexpr OutsideFunction digits9{kTestLibrary, "vantrel_test_digits9"};
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(add(-5, 3), -2);
    EXPECT_EQ(add(-1, 0), -1);
    EXPECT_EQ(add(0x7FFFFFF0, 0xF), 0x7FFFFFFF);
    EXPECT_EQ(digits7(1, 2, 3, 4, 5, 6, 7), 1234567);          // one argument on the stack
    EXPECT_EQ(digits9(1, 2, 3, 4, 5, 6, 7, 8, 9), 123456789);  // three on the stack
    EXPECT_EQ(digits9(0, 0, 0, 0, 0, 0, -1, 0, 0), -100);
#if VANTREL_OUTSIDE_CALL_THUNK
    // The stack is 16-byte aligned at the call, whatever number of arguments goes on it.
    static constexpr OutsideFunction alignment{kTestLibrary, "vantrel_test_stack_alignment"};
    const std::array<std::int32_t, 16> zeros{};
    for (const std::size_t count : {0, 6, 7, 8, 9, 16})
        EXPECT_EQ(alignment.call(std::span(zeros.data(), count)), 0) << count << " arguments";
#endif
}

TEST_F(OutsideCallsTest, AnEntryIsResolvedOnceAndItsLibraryUnloadedAtTheEnd) {
    static constexpr OutsideFunction add{kTestLibrary, "vantrel_test_add"};
    static constexpr OutsideFunction answer{kTestLibrary, "vantrel_test_answer"};
    const std::string path(kTestLibrary);
    ASSERT_FALSE(libraryLoaded(path));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(add(i, i), 2 * i);
    EXPECT_EQ(outsideResolutionsForTesting(), 1);
    answer();
    EXPECT_EQ(outsideResolutionsForTesting(), 2);
    EXPECT_TRUE(outsideFunctionResolvedForTesting(add));
    EXPECT_TRUE(libraryLoaded(path));

    endProgram(0);
    EXPECT_FALSE(libraryLoaded(path));
    EXPECT_FALSE(outsideFunctionResolvedForTesting(add));
}

TEST_F(OutsideCallsTest, AnEmptyLibraryNameSearchesTheSystemModulesInTheirOrder) {
    static constexpr OutsideFunction getStyle{"", "GetWindowLongA"};
    EXPECT_EQ(getStyle(0, kExtendedStyleIndex), 0);  // no such window
    EXPECT_EQ(getStyle(0, kExtendedStyleIndex), 0);
    struct Expected {
        const char* module;
        int loads;
        int unloads;
    };
    // Kernel32 and Gdi32 are tried and unloaded again; User32 has it and stays loaded.
    const Expected before[] = {{"Kernel32.dll", 1, 1}, {"Gdi32.dll", 1, 1}, {"User32.dll", 1, 0},
                               {"Advapi32.dll", 0, 0}, {"Mpr.dll", 0, 0},   {"Shell32.dll", 0, 0}};
    for (const Expected& e : before) {
        EXPECT_EQ(systemModuleLoadsForTesting(e.module).loads, e.loads) << e.module;
        EXPECT_EQ(systemModuleLoadsForTesting(e.module).unloads, e.unloads) << e.module;
    }
    endProgram(0);
    EXPECT_EQ(systemModuleLoadsForTesting("User32.dll").unloads, 1);
    EXPECT_EQ(systemModuleLoadsForTesting("Kernel32.dll").unloads, 1);
}

TEST_F(OutsideCallsTest, ABareNameIsLookedForInTheProgramFolderFirstThenByTheLoader) {
    std::string pattern = (fs::temp_directory_path() / "vantrel-outside-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    // A library beside the program under a name the loader knows too: the folder comes first
    // (the loader's libm has no such function).
    fs::copy_file(std::string(kTestLibrary), folder / "libm.so.6");
    setRunDirectoryForTesting(folder.string());
    static constexpr OutsideFunction beside{"libm.so.6", "vantrel_test_answer"};
    static constexpr OutsideFunction fromLoader{"libc.so.6", "abs"};
    EXPECT_EQ(beside(), 42);
    EXPECT_TRUE(libraryLoaded((folder / "libm.so.6").string()));
    EXPECT_EQ(fromLoader(-7), 7);
    setRunDirectoryForTesting("");
    resetPlatformForTesting();
    fs::remove_all(folder);
}

TEST_F(OutsideCallsTest, ACarriedLibraryRunsItsOwnBytesWhateverTheFolderHoldsUnderItsName) {
    std::string pattern = (fs::temp_directory_path() / "vantrel-carried-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    setRunDirectoryForTesting(folder.string());
    // The bytes the program carries: the test library (answer 42).
    static const Bytes carried = [] {
        std::ifstream in(std::string(kTestLibrary), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(carried.empty());
    carryLibrary("vantrel_carried.so", carried);
    static constexpr OutsideFunction answer{"vantrel_carried.so", "vantrel_test_answer"};
    const std::string planted = (folder / "vantrel_carried.so").string();

    // What another user of a shared folder leaves there, or renames over the program's own
    // file after the program wrote it: a library of his with the same functions (answer 13),
    // read-only so that the program cannot replace it. It is not loaded; the carried bytes are.
    fs::copy_file(std::string(VANTREL_PLANTED_TEST_LIBRARY), planted);
    fs::permissions(planted, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(answer(), 42);
    EXPECT_FALSE(libraryLoaded(planted));
    const std::optional<std::string> copy = carriedLibraryPath("vantrel_carried.so", planted);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->starts_with("/proc/self/fd/")) << *copy;
    EXPECT_TRUE(libraryLoaded(*copy));
    resetPlatformForTesting();
    EXPECT_FALSE(libraryLoaded(*copy));

    // Without its file in the folder it is not found, as a library that is not there; the
    // loader's search is not asked for it.
    fs::remove(planted);
    EXPECT_FALSE(carriedLibraryPath("vantrel_carried.so", planted));
    setRunDirectoryForTesting("");
    fs::remove_all(folder);
}

TEST_F(OutsideCallsTest, AFunctionThatCannotBeFoundIsARuntimeErrorNamingIt) {
    const std::string library(kTestLibrary);
    struct Case {
        std::string library;
        std::string function;
        std::string text;
        const char* modules;  // how often each system module was loaded/unloaded
    };
    const std::string six = "modules 1/1 1/1 1/1 1/1 1/1 1/1\n";
    const std::string none = "modules 0/0 0/0 0/0 0/0 0/0 0/0\n";
    const Case cases[] = {
        {"", "NoSuchFunction", "无法找到指定DLL库文件中的输出命令“NoSuchFunction”", six.c_str()},
        {"", "#3", "无法找到指定DLL库文件中的输出命令“#3”", six.c_str()},
        {"NoSuchLibrary.dll", "SkinH_Attach",
         "无法找到指定DLL库文件“NoSuchLibrary.dll”中的输出命令“SkinH_Attach”", none.c_str()},
        {library, "vantrel_test_missing",
         "无法找到指定DLL库文件“" + library + "”中的输出命令“vantrel_test_missing”", none.c_str()},
        {library, "#1", "无法找到指定DLL库文件“" + library + "”中的输出命令“#1”", none.c_str()},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                expectBoxThenOk(errorBox(c.text));
                addCleanupStep([] {
                    std::string counts = "modules";
                    for (const SystemModule& module : systemModules()) {
                        const ModuleLoadCount count = systemModuleLoadsForTesting(module.name);
                        counts += " " + std::to_string(count.loads) + "/" + std::to_string(count.unloads);
                    }
                    std::fprintf(stderr, "%s\n", counts.c_str());
                });
                const OutsideFunction entry(c.library, c.function);
                entry(1);
                std::exit(1);
            },
            ::testing::ExitedWithCode(kRuntimeErrorStatus), "BOX-OK\n" + std::string(c.modules))
            << c.library << " " << c.function;
    }
}

#if VANTREL_OUTSIDE_CALL_THUNK
TEST_F(OutsideCallsTest, AFunctionThatLeavesTheStackMovedIsRuntimeError6) {
    for (const char* function : {"vantrel_test_pops_eight", "vantrel_test_leaves_eight"}) {
        EXPECT_EXIT(
            {
                expectBoxThenOk(errorBox("调用DLL命令后发现堆栈错误", kErrorStackUnbalanced));
                const OutsideFunction entry(kTestLibrary, function);
                entry(7, 8);
                std::fprintf(stderr, "went on\n");
                std::exit(1);
            },
            ::testing::ExitedWithCode(kRuntimeErrorStatus), "BOX-OK\n")
            << function;
    }
}
#endif

}  // namespace
}  // namespace vantrel::platform
