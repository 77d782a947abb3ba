// The texts of errors: every cause has a source text and, in the other language's table, its
// translation with the same places for its arguments; an error's text puts in its arguments
// and the reason beneath it; the English that vantrel-cli prints is vantrel_en.ts's.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "io/ErrorText.h"

namespace vantrel::io {
namespace {

// The messages of a translation file: source text to translation.
std::map<std::string, std::string> messagesOf(const std::string& file) {
    std::ifstream in(std::string(VANTREL_TRANSLATIONS_DIR) + "/" + file);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto unescaped = [](std::string s) {
        for (const auto& [entity, plain] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                            {"&gt;", ">"},
                                            {"&quot;", "\""},
                                            {"&apos;", "'"},
                                            {"&amp;", "&"}})
            for (std::size_t at = s.find(entity); at != std::string::npos;
                 at = s.find(entity, at + plain.size()))
                s.replace(at, entity.size(), plain);
        return s;
    };
    std::map<std::string, std::string> messages;
    const std::regex message(R"(<source>([^<]*)</source>[\s\S]*?<translation>([^<]*)</translation>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), message); it != std::sregex_iterator();
         ++it)
        messages[unescaped((*it)[1])] = unescaped((*it)[2]);
    return messages;
}

// The %n of a text, in order of n.
std::string placesOf(std::string_view text) {
    std::string places;
    for (char n = '1'; n <= '9'; ++n)
        if (text.find(std::string{'%', n}) != std::string_view::npos) places += n;
    return places;
}

TEST(ErrorText, EveryCauseHasItsTranslationWithTheSamePlaces) {
    const std::map<std::string, std::string> english = messagesOf("vantrel_en.ts");
    const std::map<std::string, std::string> chinese = messagesOf("vantrel_zh_CN.ts");
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(chinese.empty());
    for (auto value = static_cast<std::uint16_t>(Cause::Unknown);
         value <= static_cast<std::uint16_t>(kLastCause); ++value) {
        const auto cause = static_cast<Cause>(value);
        const std::string source(sourceText(cause));
        SCOPED_TRACE(source);
        ASSERT_FALSE(source.empty());
        // A source text written in Chinese (the classic ones) has its English, one written in
        // English its Chinese.
        const bool classic = static_cast<unsigned char>(source[0]) >= 0x80;
        const auto& table = classic ? english : chinese;
        const auto found = table.find(source);
        ASSERT_NE(found, table.end());
        EXPECT_EQ(placesOf(found->second), placesOf(source));
        // vantrel-cli's English is the table's (or the English source itself).
        EXPECT_EQ(englishText(source), classic ? found->second : source);
    }
}

TEST(ErrorText, ArgumentsAndTheReasonBeneathArePutIn) {
    const Error square = Error(Cause::SquareOutside).with("3").with("4").with("50").with("40").with("30");
    EXPECT_EQ(englishText(square), "the square 3,4,50 does not lie inside the 40 x 30 picture");
    const Error frame =
        Error(Cause::FrameNotComposed).with("7").because(Cause::BitmapMemory).about("photo.jpg");
    EXPECT_EQ(englishText(frame), "frame 7: out of memory for the picture; no GIF is written");
    EXPECT_EQ(frame.subject(), "photo.jpg");
    // In the source texts the composer's reason is its classic text.
    EXPECT_EQ(sourceText(frame), "frame 7: 为位图分配内存失败; no GIF is written");
    // A text without a place for the reason leaves it to the one who shows it.
    EXPECT_EQ(englishText(Error(Cause::NotAPicture).because(Cause::JpegScanCut)),
              "not a picture that can be read");
    EXPECT_EQ(englishText(Error::system(ENOENT)), std::strerror(ENOENT));
    // Any translation serves: the window gives Qt's.
    EXPECT_EQ(errorText(Error(Cause::NoFrames), [](std::string_view) { return std::string("<%1>"); }), "<>");
}

}  // namespace
}  // namespace vantrel::io
