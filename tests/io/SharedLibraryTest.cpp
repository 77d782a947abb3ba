#include <gtest/gtest.h>

#include <cstddef>

#include "io/SharedLibrary.h"

namespace vantrel::io {
namespace {

struct CFunctions {
    std::size_t (*strlen)(const char*);
    int (*abs)(int);
};

TEST(SharedLibrary, TakesTheFunctionsOfALibraryOpenedByItsName) {
    const auto loaded =
        loadFunctions<CFunctions>("libc.so.6", [](SharedLibrary& library, CFunctions& functions) {
            return library.resolve(functions.strlen, "strlen") && library.resolve(functions.abs, "abs");
        });
    ASSERT_TRUE(loaded.loaded) << loaded.failure;
    EXPECT_EQ(loaded.functions.strlen("avatar"), 6u);
    EXPECT_EQ(loaded.functions.abs(-3), 3);
    EXPECT_TRUE(loaded.failure.empty());
}

TEST(SharedLibrary, AMissingLibraryOrFunctionGivesNoFunctionsAndTheLoadersReason) {
    const auto noLibrary = loadFunctions<CFunctions>("libvantrel-none.so.0", [](SharedLibrary&, CFunctions&) {
        ADD_FAILURE() << "no functions are asked of a library that did not open";
        return true;
    });
    EXPECT_FALSE(noLibrary.loaded);
    EXPECT_NE(noLibrary.failure.find("libvantrel-none.so.0"), std::string::npos) << noLibrary.failure;

    const auto noFunction =
        loadFunctions<CFunctions>("libc.so.6", [](SharedLibrary& library, CFunctions& functions) {
            return library.resolve(functions.strlen, "strlen") &&
                   library.resolve(functions.abs, "vantrel_no_such_function");
        });
    EXPECT_FALSE(noFunction.loaded);
    EXPECT_EQ(noFunction.functions.strlen, nullptr) << "a table is whole or empty";
    EXPECT_NE(noFunction.failure.find("vantrel_no_such_function"), std::string::npos) << noFunction.failure;
}

}  // namespace
}  // namespace vantrel::io
