/*
 * Opens the C library and a library that does not exist, both by name, through the dynamic loader.
 * openedOnce fills a table of functions and hands back the same pointer on a later call, while
 * SharedLibrary opens a library, resolves single functions and keeps the text of the last failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "io/SharedLibrary.h"

namespace vantrel::io {
namespace {

#define VANTREL_TEST_C_FUNCTIONS(X) \
    X(strlen)                       \
    X(atoi)

struct CFunctions {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_TEST_C_FUNCTIONS)
};

TEST(SharedLibrary, TakesTheFunctionsOfALibraryOpenedByItsNameOnce) {
    // Static, so that a repeated run in one process still finds 1 here, as the kept table is not
    // prepared again.
    static int prepared = 0;
    const auto prepare = [](const CFunctions&) { ++prepared; };
    const CFunctions* const functions = openedOnce<CFunctions>("libc.so.6", prepare);
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->strlen("avatar"), 6u);
    EXPECT_EQ(functions->atoi("144"), 144);
    EXPECT_EQ(openedOnce<CFunctions>("libc.so.6", prepare), functions) << "loaded once, then kept";
    EXPECT_EQ(prepared, 1);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionGivesTheLoadersReason) {
    const SharedLibrary missing("libvantrel-none.so.0");
    EXPECT_FALSE(missing.opened());
    EXPECT_NE(missing.failure().find("libvantrel-none.so.0"), std::string::npos) << missing.failure();

    SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.opened()) << libc.failure();
    int (*function)(int) = nullptr;
    EXPECT_FALSE(libc.resolve(function, "vantrel_no_such_function"));
    EXPECT_EQ(function, nullptr);
    EXPECT_NE(libc.failure().find("vantrel_no_such_function"), std::string::npos) << libc.failure();
}

// Same functions as CFunctions but a type of its own, so openedOnce<Missing> is a separate
// instantiation from the one that opens libc.
struct Missing {
    VANTREL_LIBRARY_FUNCTIONS(VANTREL_TEST_C_FUNCTIONS)
};

TEST(SharedLibrary, ATableOfAMissingLibraryIsNull) {
    EXPECT_EQ(openedOnce<Missing>("libvantrel-none.so.0"), nullptr);
}

}  // namespace
}  // namespace vantrel::io
