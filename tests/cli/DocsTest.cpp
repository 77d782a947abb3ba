// The help, the manual page and the shell completions of vantrel-cli hold every option of its
// tables, and the files the build installs are the ones the tables make. The completions are
// asked as the shells ask them (bash's completion function, fish's `complete -C`; zsh is
// checked for its syntax).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "cli/CliHarness.h"
#include "cli/Completions.h"
#include "cli/Help.h"
#include "cli/Manual.h"

namespace vantrel::clitest {
namespace {

namespace fs = std::filesystem;

// Holds the manual page and, under completions/, one file for each shell; the tests compare these
// files with the generated text and load them into the shells.
const fs::path kPackaging = VANTREL_PACKAGING_DIR;

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string fileText(const fs::path& path) {
    return text(readFile(path));
}

// The forms a user types: "--long" and "-s".
std::vector<std::string> typedForms(const cli::OptionSpec& option) {
    std::vector<std::string> forms{"--" + std::string(option.longName)};
    // A shortName of 0 marks an option that has only its long form.
    if (option.shortName != 0) forms.push_back("-" + std::string(1, option.shortName));
    return forms;
}

// The width is counted in bytes without the line's newline, so a line of exactly 80 passes and a
// character of several bytes counts more than once.
void expectLinesWithin(const std::string& help, std::size_t width, const std::string& what) {
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), width) << what << ": " << line;
}

bool onPath(const char* program) {
    // The name goes into the command unquoted, so it must be a plain word. Only the exit status
    // matters, and the output is thrown away.
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs `script` with `shell` -c, standard output back.
RunResult shell(const std::string& program, const std::vector<std::string>& arguments) {
    // Callers pass "-c" themselves. The argument after the script becomes its $0 and the next its
    // $1, so a path reaches the script without being pasted into its text.
    return runCli(arguments, StderrTo::File, program);
}

TEST(CliDocs, HelpHoldsEveryOptionWithinEightyColumns) {
    const std::string overview = cli::overviewText();
    expectLinesWithin(overview, 80, "overview");
    EXPECT_NE(overview.find("\nOptions:\n"), std::string::npos) << overview;
    for (const cli::OptionSpec& option : cli::programOptions().options())
        for (const std::string& form : typedForms(option))
            EXPECT_NE(overview.find(form), std::string::npos) << form;
    for (const cli::Subcommand* command : cli::subcommands()) {
        SCOPED_TRACE(std::string(command->name));
        // The two spaces before and the one after make the name stand as a whole word at the head
        // of its entry, so neither a longer name nor a mention in running text with single spaces
        // counts.
        EXPECT_NE(overview.find("  " + std::string(command->name) + " "), std::string::npos);
        const std::string help = cli::commandHelpText(*command);
        expectLinesWithin(help, 80, std::string(command->name));
        EXPECT_NE(help.find("\nOptions:\n"), std::string::npos);
        for (const cli::OptionSpec& option : command->parser().options()) {
            // Builds the entry's head as the help prints it. A short name x, a long name example
            // and a required value FILE give "-x, --example FILE"; without the short name it
            // starts at "--example".
            std::string head = "--" + std::string(option.longName);
            if (option.value == cli::OptionValue::Required) head += " " + std::string(option.valueName);
            if (option.shortName != 0) head = "-" + std::string(1, option.shortName) + ", " + head;
            // At least two spaces must follow the head, so a head that is only the start of a
            // longer one is not accepted, nor is one that lacks its value's name.
            EXPECT_NE(help.find("  " + head + "  "), std::string::npos) << head;
        }
        // What the program prints is this text, asked either way.
        for (const std::vector<std::string>& asked :
             {std::vector<std::string>{"help", std::string(command->name)},
              std::vector<std::string>{std::string(command->name), "--help"},
              std::vector<std::string>{std::string(command->name), "-h"}}) {
            // Runs the built binary, so this also covers the way from the arguments to the text,
            // not just the function that makes it.
            const RunResult run = runCli(asked);
            EXPECT_EQ(run.status, 0) << asked.front();
            EXPECT_EQ(text(run.out), help) << asked.front();
        }
    }
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
          std::vector<std::string>{"help"}}) {
        const RunResult run = runCli(asked);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(text(run.out), overview) << asked.front();
    }
    const RunResult version = runCli({"-V"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(text(version.out), std::string("vantrel-cli ") + VANTREL_VERSION + "\n");
    // After a command, -V must still print the program's version, byte for byte the same.
    const RunResult commandVersion = runCli({"make", "-V"});
    EXPECT_EQ(text(commandVersion.out), text(version.out));
    // "gather" stands for a word that is no command: it must give status 2, with the word named on
    // standard error.
    const RunResult unknown = runCli({"help", "gather"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown command 'gather'"), std::string::npos) << unknown.err;
}

TEST(CliDocs, TheBuildsFilesAreTheTablesOwn) {
    // The expected texts are made afresh from the option tables linked into this test, so a table
    // changed without its files being made again fails here.
    const std::string page = cli::manualPage(VANTREL_VERSION);
    EXPECT_EQ(fileText(kPackaging / "vantrel-cli.1"), page);
    EXPECT_EQ(fileText(kPackaging / "completions/bash/vantrel-cli"), cli::bashCompletion());
    EXPECT_EQ(fileText(kPackaging / "completions/zsh/_vantrel-cli"), cli::zshCompletion());
    EXPECT_EQ(fileText(kPackaging / "completions/fish/vantrel-cli.fish"), cli::fishCompletion());

    // The manual page lists every option of every command, under that command.
    for (const cli::Subcommand* command : cli::subcommands()) {
        // The closing quote is part of the search, so a command whose name merely starts with this
        // one is not taken for it.
        const std::size_t section = page.find(".SS \"" + std::string(command->name) + "\"");
        ASSERT_NE(section, std::string::npos) << command->name;
        // The search starts one past this heading so as not to find it again. For the last command
        // there is no next heading: `end` is npos, the length is larger than what remains, and
        // substr stops at the end of the page.
        const std::size_t end = page.find(".SS", section + 1);
        const std::string options = page.substr(section, end - section);
        for (const cli::OptionSpec& option : command->parser().options()) {
            std::string roff = "\\fB\\-\\-";
            // The page writes each hyphen as \-, so a name such as output-dir is looked for as
            // \fB\-\-output\-dir.
            for (const char c : option.longName) roff += c == '-' ? std::string("\\-") : std::string(1, c);
            // The closing \fR ends the bold name, so an option is not found inside a longer one
            // that starts the same way.
            EXPECT_NE(options.find(roff + "\\fR"), std::string::npos)
                << command->name << " --" << option.longName;
        }
    }
    // groff formats it without a warning.
    if (onPath("groff")) {
        // -z drops the formatted page and 2>&1 moves the warnings to standard output, so an empty
        // output means that there were none.
        const RunResult run = shell("/bin/sh", {"-c", "groff -man -Tutf8 -ww -z \"$0\" 2>&1",
                                                (kPackaging / "vantrel-cli.1").string()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(text(run.out), "");
        // And the window's page, in its UTF-8.
        const RunResult window = shell("/bin/sh", {"-c", "groff -k -man -Tutf8 -ww -z \"$0\" 2>&1",
                                                   std::string(VANTREL_SOURCE_DIR) + "/packaging/vantrel.1"});
        EXPECT_EQ(window.status, 0);
        EXPECT_EQ(text(window.out), "");
    }
}

// What bash's completion gives for the words of a command line, the last being completed.
std::vector<std::string> bashCompletes(const std::vector<std::string>& words) {
    // The script plays the part of the interactive shell: it fills the variables that bash sets
    // before calling a completion function. The words vantrel-cli, make and - become
    // COMP_WORDS=('vantrel-cli' 'make' '-' ) with COMP_CWORD=2.
    std::string script = "source \"$0\"; COMP_WORDS=(";
    // The quotes keep an empty word as an element of its own, which is how a fresh word after a
    // space looks. A word must not hold a single quote itself.
    for (const std::string& word : words) script += "'" + word + "' ";
    script += "); COMP_CWORD=" + std::to_string(words.size() - 1) +
              "; _vantrel_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
    const RunResult run =
        shell("/bin/bash", {"-c", script, (kPackaging / "completions/bash/vantrel-cli").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> offered;
    std::istringstream lines(text(run.out));
    // With nothing to offer, printf still prints one empty line, which is no candidate.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) offered.push_back(line);
    return offered;
}

bool offers(const std::vector<std::string>& offered, const std::string& word) {
    // The match is exact, so a candidate with a space or a slash added at its end does not count.
    return std::find(offered.begin(), offered.end(), word) != offered.end();
}

TEST(CliDocs, BashCompletesEveryCommandOptionAndChoice) {
    // An empty last word asks for all that may stand there.
    const std::vector<std::string> commands = bashCompletes({"vantrel-cli", ""});
    for (const cli::Subcommand* command : cli::subcommands()) {
        const std::string name(command->name);
        EXPECT_TRUE(offers(commands, name)) << name;
        // After help, the start of a name must bring the command back: for make, the word
        // completed is "ma".
        EXPECT_TRUE(offers(bashCompletes({"vantrel-cli", "help", name.substr(0, 2)}), name)) << name;
        const std::vector<std::string> options = bashCompletes({"vantrel-cli", name, "-"});
        for (const cli::OptionSpec& option : command->parser().options()) {
            for (const std::string& form : typedForms(option))
                EXPECT_TRUE(offers(options, form)) << name << " " << form;
            if (option.choices.empty()) continue;
            // The choices are one string of words parted by white space; an option that takes free
            // text has none and was passed over above.
            std::istringstream words{std::string(option.choices)};
            for (std::string choice; words >> choice;) {
                EXPECT_TRUE(offers(
                    bashCompletes({"vantrel-cli", name, "--" + std::string(option.longName), ""}), choice))
                    << option.longName << " " << choice;
                // At a prompt bash splits words at "=", so --option=value reaches the function as
                // three words, with "=" in the middle and the value, still empty here, last.
                EXPECT_TRUE(
                    offers(bashCompletes({"vantrel-cli", name, "--" + std::string(option.longName), "=", ""}),
                           choice))
                    << option.longName << "=" << choice;
            }
        }
    }
    // Files for a picture, folders for a DIR.
    const testfiles::ScratchFolder scratch("vantrel-completion");
    writeFile(scratch.path() / "photo.jpg", Bytes{1});
    fs::create_directory(scratch.path() / "avatars");
    // Joining an empty name leaves a slash at the end, so the completion looks inside the folder
    // and its candidates start with this same stem.
    const std::string stem = (scratch.path() / "").string();
    const std::vector<std::string> pictures = bashCompletes({"vantrel-cli", "make", stem});
    EXPECT_TRUE(offers(pictures, stem + "photo.jpg"));
    const std::vector<std::string> folders = bashCompletes({"vantrel-cli", "make", "--output-dir", stem});
    EXPECT_TRUE(offers(folders, stem + "avatars"));
    // The file lies beside the folder under the same stem, so its absence shows that the option
    // offers folders only.
    EXPECT_FALSE(offers(folders, stem + "photo.jpg"));
}

TEST(CliDocs, FishCompletesEveryCommandOptionAndChoiceAndZshReadsItsFile) {
    if (onPath("zsh")) {
        // With -n zsh parses the file without running it, so a syntax error shows in the status.
        const RunResult zsh =
            shell("/bin/sh", {"-c", "zsh -n \"$0\"", (kPackaging / "completions/zsh/_vantrel-cli").string()});
        EXPECT_EQ(zsh.status, 0) << zsh.err;
    } else {
        // A missing zsh fails the test but lets it go on to fish; a missing fish ends it, since
        // all that follows needs fish.
        ADD_FAILURE() << "zsh is not installed (scripts/setup.sh installs it)";
    }
    if (!onPath("fish")) GTEST_FAIL() << "fish is not installed (scripts/setup.sh installs it)";
    // fish writes its history and variables under the test's own XDG folders.
    auto fishCompletes = [](const std::string& line) {
        // sh puts $0 and $1 in place inside the double quotes before fish sees the command, so
        // fish gets the line in single quotes. The line must therefore hold no quote of its own.
        const RunResult run =
            shell("/bin/sh", {"-c", "fish --no-config -c \"source $0; complete -C '$1'\"",
                              (kPackaging / "completions/fish/vantrel-cli.fish").string(), line});
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<std::string> offered;
        std::istringstream lines(text(run.out));
        // fish prints a candidate, then a tab and its description if it has one. Only the part
        // before the tab is kept; without a tab, find gives npos and the whole line stays.
        for (std::string entry; std::getline(lines, entry);)
            offered.push_back(entry.substr(0, entry.find('\t')));
        return offered;
    };
    const std::vector<std::string> commands = fishCompletes("vantrel-cli ");
    for (const cli::Subcommand* command : cli::subcommands()) {
        const std::string name(command->name);
        EXPECT_TRUE(offers(commands, name)) << name;
        // Completing "--" asks for long names, so the short forms are not checked for fish.
        const std::vector<std::string> options = fishCompletes("vantrel-cli " + name + " --");
        for (const cli::OptionSpec& option : command->parser().options()) {
            EXPECT_TRUE(offers(options, "--" + std::string(option.longName)))
                << name << " --" << option.longName;
            if (option.choices.empty()) continue;
            // The space at the end starts a new word, so fish completes the option's value and not
            // its name.
            const std::vector<std::string> values =
                fishCompletes("vantrel-cli " + name + " --" + std::string(option.longName) + " ");
            std::istringstream words{std::string(option.choices)};
            for (std::string choice; words >> choice;)
                EXPECT_TRUE(offers(values, choice)) << option.longName << " " << choice;
        }
    }
}

}  // namespace
}  // namespace vantrel::clitest
