/*
 * Turns the text of a form into a window description, or into one error message with a line
 * number. The text is checked as UTF-8, split into numbered lines of words and matched against the
 * header; then a window block and its component blocks are read line by line. Each setting passes
 * through a BlockReader into a field of the block being filled, while SeenSettings records its
 * keyword so that repeated and missing settings are caught when the block closes. One Failure is
 * shared by all steps and ends the reading loop, and parents are checked last, when every
 * component is known.
 */
#include "platform/Form.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace vantrel::platform {

namespace {

constexpr std::string_view kHeaderKeyword = "vantrel-form";
constexpr int kFormatVersion = 1;
// Positions and sizes beyond this are no form of ours; the check keeps the widget maths
// far from overflow.
constexpr int kMaxCoordinate = 32767;

// The events a component type can fire, by number.
constexpr int kWindowCreatedEvent = 0;
constexpr int kButtonClickedEvent = 0;

// The words of one line together with its number in the source text, which error messages quote.
// Lines without words are not kept, so the readers may use words[0] unchecked.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Collects the error of a whole parse. The message doubles as the flag: it is empty until set()
// runs, and set() makes it start with "line", so it cannot be empty afterwards.
class Failure {
public:
    bool failed() const { return !m_message.empty(); }
    const std::string& message() const { return m_message; }
    // Keeps the first failure only: later ones are usually its echoes.
    void set(int line, std::string_view what) {
        if (failed()) return;
        m_message = "line " + std::to_string(line) + ": " + std::string(what);
    }

private:
    std::string m_message;
};

// Decodes each character far enough to judge it: the lead byte gives the number of following
// bytes, the smallest code that length may carry and the first bits. E4 B8 AD, for example, starts
// with 4, grows to 0x138 and ends as 0x4E2D. Empty text is valid.
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, minimum = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, minimum = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, minimum = 0x10000, code = lead & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) cannot start a character, and 0xF8 and above is
            // no lead byte.
            return false;
        }
        // The lead and its extra bytes must all be there. This keeps the loop below inside the
        // text when the last character is cut short.
        if (text.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, codes past the end of Unicode and surrogates: C0 80 decodes to
        // 0, below the minimum 0x80 for two bytes, and ED A0 80 decodes to 0xD800.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Splits one line into words; quoted words keep their blanks. False on an unterminated
// quote or an unknown escape.
bool splitLine(std::string_view text, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The carriage return counts as a blank, so text with CRLF line ends reads the same as
        // text with plain ones.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // The rest of the line is a comment. Inside quotes the character never reaches this
            // test and stays part of the word.
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char q = text[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    // A backslash may only precede a quote or another backslash. The size test
                    // comes first, since the backslash may be the last character of the line.
                    if (i >= text.size() || (text[i] != '"' && text[i] != '\\')) return false;
                    word.push_back(text[i++]);
                } else {
                    word.push_back(q);
                }
            }
            if (!closed) return false;
            // An empty pair of quotes is pushed too, as an empty word; that is how a setting gets
            // an empty text.
            words.push_back(std::move(word));
        } else {
            const std::size_t start = i;
            // A bare word also ends at a quote or a comment mark, without a blank between: 12#x
            // gives the word 12, and a"b" gives the two words a and b. A backslash has no special
            // meaning here.
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' &&
                   text[i] != '#' && text[i] != '"')
                ++i;
            words.emplace_back(text.substr(start, i - start));
        }
    }
    return true;
}

std::optional<int> parseInteger(std::string_view word, int minimum, int maximum) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so 12px is refused. A number too large for an int comes back
    // as an error from from_chars, as does an empty word or a leading plus sign.
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    if (value < minimum || value > maximum) return std::nullopt;
    return value;
}

std::optional<picture::ColourValue> parseColour(std::string_view word) {
    // Allows one to eight hexadecimal digits after a lower-case 0x, which fits 32 bits. The prefix
    // is skipped by hand below because from_chars does not accept it.
    if (word.size() < 3 || word.size() > 10 || word.substr(0, 2) != "0x") return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data() + 2, word.data() + word.size(), value, 16);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    // Only the marker may use the top byte; anything else there is a damaged value.
    if ((value & 0xFF000000u) != 0 && value != picture::kSystemColourMarker) return std::nullopt;
    return value;
}

std::optional<Switch> parseSwitch(std::string_view word) {
    if (word == "on") return Switch::On;
    if (word == "off") return Switch::Off;
    return std::nullopt;
}

std::optional<ComponentType> parseType(std::string_view word) {
    if (word == "PicBox") return ComponentType::PicBox;
    if (word == "DrawPanel") return ComponentType::DrawPanel;
    if (word == "Button") return ComponentType::Button;
    if (word == "CommonDlg") return ComponentType::CommonDlg;
    return std::nullopt;
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Reads the settings of one block. Each reader takes the words after the keyword.
class BlockReader {
public:
    // Keeps references to the line and the failure, so both must outlive the reader; parseForm
    // makes a new reader for each setting line.
    BlockReader(const Line& line, Failure& failure) : m_line(line), m_failure(failure) {}

    const std::string& keyword() const { return m_line.words[0]; }
    // Checks for exactly this many values after the keyword. It has to succeed before words beyond
    // the keyword are indexed, because integer() and the other readers do not test the size
    // themselves.
    bool count(std::size_t values) {
        if (m_line.words.size() == values + 1) return true;
        fail("\"" + keyword() + "\" takes " + std::to_string(values) + " value(s)");
        return false;
    }
    void integer(int& out, int minimum, int maximum, std::size_t index = 1) {
        if (const auto value = parseInteger(m_line.words[index], minimum, maximum)) {
            out = *value;
        } else {
            // The target keeps its former value. That does no harm, since the failure set here
            // makes parseForm drop the whole description.
            fail("bad number \"" + m_line.words[index] + "\"");
        }
    }
    void onOff(Switch& out) {
        if (!count(1)) return;
        if (const auto value = parseSwitch(m_line.words[1])) {
            out = *value;
        } else {
            fail("expected on or off");
        }
    }
    void colour(picture::ColourValue& out) {
        if (!count(1)) return;
        if (const auto value = parseColour(m_line.words[1])) {
            out = *value;
        } else {
            fail("bad colour \"" + m_line.words[1] + "\"");
        }
    }
    void text(std::string& out) {
        if (count(1)) out = m_line.words[1];
    }
    void pair(int& first, int& second, int minimum) {
        if (!count(2)) return;
        integer(first, minimum, kMaxCoordinate, 1);
        integer(second, minimum, kMaxCoordinate, 2);
    }
    // For settings that must be written out but have a single permitted value; nothing is stored.
    void fixedWord(std::string_view expected) {
        if (count(1) && m_line.words[1] != expected) fail("expected \"" + std::string(expected) + "\"");
    }
    // Reads an event number and a handler name. As one number is allowed per block and a second
    // binding of it is refused, a window or component ends up with at most one binding.
    void event(std::vector<EventBinding>& events, int allowedEvent, bool typeHasEvents,
               const FormVocabulary& vocabulary) {
        if (!count(2)) return;
        EventBinding binding;
        integer(binding.eventNumber, 0, 1000);
        binding.handler = m_line.words[2];
        if (!typeHasEvents || binding.eventNumber != allowedEvent) return fail("no such event");
        // The name must be in the vocabulary the caller passed, so a misspelt handler is reported
        // while the form is being read.
        if (!contains(vocabulary.handlers, binding.handler))
            return fail("unknown handler " + binding.handler);
        for (const auto& known : events)
            if (known.eventNumber == binding.eventNumber) return fail("event bound twice");
        events.push_back(std::move(binding));
    }
    void fail(std::string_view what) { m_failure.set(m_line.number, what); }

private:
    const Line& m_line;
    Failure& m_failure;
};

// Keeps track of which settings a block gave, so a missing or repeated one is caught.
class SeenSettings {
public:
    // Records the keyword and says whether it is new in this block. Events pass unrecorded because
    // BlockReader::event refuses a repeated event by its number.
    bool first(BlockReader& reader) {
        if (reader.keyword() == "event") return true;
        if (m_seen.insert(reader.keyword()).second) return true;
        reader.fail("\"" + reader.keyword() + "\" given twice");
        return false;
    }
    // Reports against the line that opened the block, as a missing setting has no line of its own.
    // With several missing, the one listed first is reported, because later failures are ignored.
    void require(std::initializer_list<std::string_view> names, int line, Failure& failure) const {
        for (const auto name : names)
            if (!m_seen.count(std::string(name))) failure.set(line, "missing \"" + std::string(name) + "\"");
    }

private:
    std::set<std::string> m_seen;
};

void readWindowSetting(BlockReader& reader, WindowDescription& window, const FormVocabulary& vocabulary) {
    const std::string& key = reader.keyword();
    if (key == "caption") {
        reader.text(window.caption);
    } else if (key == "size") {
        reader.pair(window.width, window.height, 1);
    } else if (key == "start-position") {
        reader.fixedWord("centred");
    } else if (key == "border") {
        reader.fixedWord("fixed");
    } else if (key == "control-box") {
        reader.onOff(window.controlBox);
    } else if (key == "min-box") {
        reader.onOff(window.minBox);
    } else if (key == "max-box") {
        reader.onOff(window.maxBox);
    } else if (key == "back-color") {
        reader.colour(window.backColor);
    } else if (key == "icon") {
        reader.text(window.icon);
        // Runs even when text() has failed; the earlier message then stands, because the first
        // failure is kept.
        if (!contains(vocabulary.resources, window.icon)) reader.fail("unknown resource " + window.icon);
    } else if (key == "escape-closes") {
        reader.onOff(window.escapeCloses);
    } else if (key == "enter-moves-focus") {
        reader.onOff(window.enterMovesFocus);
    } else if (key == "event") {
        reader.event(window.events, kWindowCreatedEvent, true, vocabulary);
    } else {
        reader.fail("unknown window setting \"" + key + "\"");
    }
}

void readComponentSetting(BlockReader& reader, ComponentDescription& component,
                          const FormVocabulary& vocabulary) {
    const std::string& key = reader.keyword();
    // The type was fixed by the component line before any setting is read. The conditions below
    // pair a keyword with it, so a setting of another type, such as a caption on a picture box,
    // falls through to the last branch and is refused.
    const ComponentType type = component.type;
    const bool isBox = type == ComponentType::PicBox;
    const bool isPanel = type == ComponentType::DrawPanel;
    const bool isDialog = type == ComponentType::CommonDlg;
    if (key == "parent") {
        reader.text(component.parent);
        // An empty parent stands for the window itself; checkParents ends its walk on it. Whether
        // any other name exists is checked there, so a parent may be listed after its children.
        if (component.parent == "window") component.parent.clear();
    } else if (key == "position") {
        // Positions may be negative, down to -32767, and a component's size may be 0, while the
        // window's size starts at 1.
        reader.pair(component.left, component.top, -kMaxCoordinate);
    } else if (key == "size") {
        reader.pair(component.width, component.height, 0);
    } else if (key == "visible") {
        reader.onOff(component.visible);
    } else if (key == "tab-stop") {
        reader.onOff(component.tabStop);
    } else if (key == "tab-order") {
        if (reader.count(1)) reader.integer(component.tabOrder, 0, 1000);
    } else if (key == "event") {
        reader.event(component.events, kButtonClickedEvent, type == ComponentType::Button, vocabulary);
    } else if (key == "border" && (isBox || isPanel)) {
        std::string style;
        reader.text(style);
        if (style == "none") {
            component.border = BorderStyle::None;
        } else if (style == "single") {
            component.border = BorderStyle::Single;
        } else {
            // Also reached with an empty style when the value count was wrong; the message about
            // the count is kept.
            reader.fail("expected none or single");
        }
    } else if (key == "back-color" && (isBox || isPanel)) {
        reader.colour(component.backColor);
    } else if (key == "picture" && isBox) {
        reader.text(component.picture);
        if (!contains(vocabulary.resources, component.picture))
            reader.fail("unknown resource " + component.picture);
    } else if (key == "display-mode" && isBox) {
        if (reader.count(1)) reader.integer(component.displayMode, 0, 2);
    } else if (key == "background-mode" && isPanel) {
        if (reader.count(1)) reader.integer(component.backgroundMode, 0, 2);
    } else if (key == "auto-redraw" && isPanel) {
        reader.onOff(component.autoRedraw);
    } else if (key == "caption" && type == ComponentType::Button) {
        reader.text(component.caption);
    } else if (key == "dialog-type" && isDialog) {
        if (reader.count(1)) reader.integer(component.dialogType, 0, 1);
    } else if (key == "title" && isDialog) {
        reader.text(component.title);
    } else if (key == "file-name" && isDialog) {
        reader.text(component.fileName);
    } else if (key == "filter" && isDialog) {
        reader.text(component.filter);
    } else if (key == "file-must-exist" && isDialog) {
        reader.onOff(component.fileMustExist);
    } else if (key == "path-must-exist" && isDialog) {
        reader.onOff(component.pathMustExist);
    } else if (key == "overwrite-prompt" && isDialog) {
        reader.onOff(component.overwritePrompt);
    } else {
        reader.fail("unknown setting \"" + key + "\" for this component type");
    }
}

// Lists what a component must state: the common settings first, then those of its type. A picture
// box's picture and a button's event are not listed, so they may be left out.
void requireComponentSettings(const SeenSettings& seen, ComponentType type, int line, Failure& failure) {
    seen.require({"parent", "position", "size", "visible", "tab-stop", "tab-order"}, line, failure);
    switch (type) {
        case ComponentType::PicBox:
            seen.require({"border", "back-color", "display-mode"}, line, failure);
            break;
        case ComponentType::DrawPanel:
            seen.require({"border", "back-color", "background-mode", "auto-redraw"}, line, failure);
            break;
        case ComponentType::Button:
            seen.require({"caption"}, line, failure);
            break;
        case ComponentType::CommonDlg:
            seen.require({"dialog-type", "title", "file-name", "filter", "file-must-exist", "path-must-exist",
                          "overwrite-prompt"},
                         line, failure);
            break;
    }
}

// Parents must be picture boxes (the only containers besides the window) and must lead
// back to the window without a loop.
void checkParents(const WindowDescription& window, int line, Failure& failure) {
    for (const auto& component : window.components) {
        std::string_view parent = component.parent;
        std::size_t steps = 0;
        while (!parent.empty()) {
            const ComponentDescription* container = window.component(parent);
            if (!container) return failure.set(line, "unknown parent " + std::string(parent));
            if (container->type != ComponentType::PicBox)
                return failure.set(line, "parent " + std::string(parent) + " cannot hold components");
            // A walk without a loop passes each component at most once, so more steps than
            // components proves a loop. With A in B and B in A, the third step exceeds 2.
            if (++steps > window.components.size())
                return failure.set(line, "parents of " + component.name + " form a loop");
            parent = container->parent;
        }
    }
}

}  // namespace

// Returns the first match, or null when there is none; parseForm refuses repeated names, so a
// parsed window has one match at most. The pointer leads into the components vector and is lost
// when that vector grows.
const ComponentDescription* WindowDescription::component(std::string_view componentName) const {
    for (const auto& candidate : components)
        if (candidate.name == componentName) return &candidate;
    return nullptr;
}

FormParseResult parseForm(std::string_view text, const FormVocabulary& vocabulary) {
    FormParseResult result;
    Failure failure;
    if (!validUtf8(text)) {
        result.error = "line 1: the form is not UTF-8 text";
        return result;
    }
    if (text.find('\0') != std::string_view::npos) {
        result.error = "line 1: the form holds a zero byte";
        return result;
    }

    std::vector<Line> lines;
    int number = 0;
    // Using <= also reads a last line that has no line end, and gives an empty text one empty
    // line. Starting at end + 1 then passes the size and ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        Line line;
        line.number = ++number;
        if (!splitLine(text.substr(start, end - start), line.words))
            failure.set(number, "unterminated quote");
        // Blank and comment lines are dropped but still counted, so the numbers in messages match
        // the text, and comments may stand before the header.
        if (!line.words.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }

    // The version is compared as text, so 01 is refused. The tests run in this order because
    // lines[0] and its second word may not exist.
    if (lines.empty() || lines[0].words.size() != 2 || lines[0].words[0] != kHeaderKeyword ||
        lines[0].words[1] != std::to_string(kFormatVersion)) {
        failure.set(lines.empty() ? 1 : lines[0].number, "expected the header \"vantrel-form 1\"");
    }

    WindowDescription window;
    bool haveWindow = false;
    SeenSettings seen;
    int blockLine = 0;
    // Checks the block that is ending for missing settings. It tells which block that is from the
    // components read so far, so it must run before the next component is added and before the
    // seen settings are cleared.
    auto closeBlock = [&] {
        if (!haveWindow || blockLine == 0) return;
        if (window.components.empty()) {
            seen.require({"caption", "size", "start-position", "border", "control-box", "min-box", "max-box",
                          "back-color", "icon", "escape-closes", "enter-moves-focus"},
                         blockLine, failure);
        } else {
            requireComponentSettings(seen, window.components.back().type, blockLine, failure);
        }
    };

    // Starts after the header and stops at the first failure, including one from the splitting or
    // the header above; that is why some branches only set a failure and do not break.
    for (std::size_t i = 1; i < lines.size() && !failure.failed(); ++i) {
        const Line& line = lines[i];
        const std::string& keyword = line.words[0];
        if (keyword == "window") {
            if (haveWindow) {
                failure.set(line.number, "a form holds one window");
                break;
            }
            if (line.words.size() != 2 || line.words[1].empty()) {
                failure.set(line.number, "expected: window NAME");
                break;
            }
            haveWindow = true;
            window.name = line.words[1];
            blockLine = line.number;
            seen = {};
        } else if (keyword == "component") {
            if (!haveWindow) {
                failure.set(line.number, "components come after the window");
                break;
            }
            closeBlock();
            // "window" is refused as a component name because a parent setting uses that word for
            // the window itself.
            if (line.words.size() != 3 || line.words[1].empty() || line.words[1] == "window") {
                failure.set(line.number, "expected: component NAME TYPE");
                break;
            }
            const auto type = parseType(line.words[2]);
            if (!type) {
                failure.set(line.number, "unknown component type " + line.words[2]);
                break;
            }
            if (window.component(line.words[1])) {
                failure.set(line.number, "component " + line.words[1] + " listed twice");
                break;
            }
            ComponentDescription component;
            component.name = line.words[1];
            component.type = *type;
            window.components.push_back(std::move(component));
            blockLine = line.number;
            seen = {};
        } else if (!haveWindow) {
            failure.set(line.number, "settings come after \"window NAME\"");
        } else {
            BlockReader reader(line, failure);
            if (!seen.first(reader)) break;
            if (window.components.empty()) {
                readWindowSetting(reader, window, vocabulary);
            } else {
                readComponentSetting(reader, window.components.back(), vocabulary);
            }
        }
    }
    if (!failure.failed()) {
        if (!haveWindow) {
            failure.set(lines.empty() ? 1 : lines.back().number, "no window");
        } else {
            // No further component line closes the last block, so it is closed here. Only then are
            // the parents walked, with the complete list of components.
            closeBlock();
            checkParents(window, lines.back().number, failure);
        }
    }

    if (failure.failed()) {
        result.error = failure.message();
    } else {
        // The description is handed out only when nothing failed, so a caller never gets a
        // half-filled window.
        result.window = std::move(window);
    }
    return result;
}

}  // namespace vantrel::platform
