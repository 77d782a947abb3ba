#include "cli/Batch.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "avatar/ArtworkFiles.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "cli/MemoryBudget.h"
#include "cli/Progress.h"
#include "cli/ShownText.h"
#include "gif/OrderedQueue.h"
#include "gif/Parallel.h"
#include "io/SystemError.h"
#include "picture/DecodeCost.h"

namespace vantrel::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The progress line is redrawn at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file != nullptr && file != stdin) std::fclose(file);
    }
};
using ListFile = std::unique_ptr<std::FILE, FileCloser>;

// The pictures of a batch in order: the operands, then the lines of the list as it is
// read. Empty lines name nothing and are passed over.
class PictureSource {
public:
    PictureSource(std::span<const std::string_view> operands, ListFile list, std::string listName)
        : m_operands(operands), m_list(std::move(list)), m_listName(std::move(listName)) {}

    // The next picture's path; false at the end, or when the list cannot be read further
    // (listError() says why).
    bool next(std::string& path) {
        if (m_nextOperand < m_operands.size()) {
            path = m_operands[m_nextOperand++];
            return true;
        }
        if (!m_list) return false;
        for (;;) {
            path.clear();
            int c = 0;
            while ((c = std::getc(m_list.get())) != EOF && c != '\n') path.push_back(static_cast<char>(c));
            if (c == EOF && std::ferror(m_list.get())) {
                m_error = io::systemErrorText(errno);
                m_list.reset();
                return false;
            }
            if (!path.empty()) return true;
            if (c == EOF) {
                m_list.reset();
                return false;
            }
        }
    }

    const std::string& listName() const { return m_listName; }
    const std::optional<std::string>& listError() const { return m_error; }

private:
    std::span<const std::string_view> m_operands;
    std::size_t m_nextOperand = 0;
    ListFile m_list;
    std::string m_listName;
    std::optional<std::string> m_error;
};

// The non-empty lines of a regular file, for the progress line's total; nothing for a pipe
// or a file that cannot be read.
std::optional<std::size_t> countListed(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const ListFile file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::size_t lines = 0;
    bool lineHasText = false;
    for (int c = 0; (c = std::getc(file.get())) != EOF;) {
        if (c == '\n') {
            lines += lineHasText ? 1 : 0;
            lineHasText = false;
        } else {
            lineHasText = true;
        }
    }
    if (std::ferror(file.get())) return std::nullopt;
    return lines + (lineHasText ? 1 : 0);
}

// NAME of DIR/NAME.gif: the file name without its extension; empty for a path ending in
// "/", "." or "..", which name folders (and would take the frames out of their folder).
std::string gifName(const std::string& path) {
    const std::filesystem::path file = std::filesystem::path(path).filename();
    if (file == "." || file == "..") return {};
    return file.stem().string();
}

// What became of one picture, kept until the pictures before it are reported; `last`
// marks the end of the pictures.
struct Outcome {
    std::vector<std::pair<std::string, std::string>> messages;
    Made made = Made::Failed;
    bool last = false;
    std::string outOfMemory;  // the picture whose making ran out of memory, with no room for a message
};

// The pictures are made on worker threads and reported, in their order, by the thread
// that runs report(): they pass through one ordered queue of at most twice as many
// pictures as there are workers, so a slow picture holds back the taking of new ones
// rather than letting finished ones pile up.
class Batch {
public:
    Batch(const BatchRequest& request, PictureSource& source, const avatar::ArtworkFiles& artwork,
          PictureAdmission admit, Console& console, std::mutex& consoleMutex, std::optional<std::size_t> total,
          unsigned jobs)
        : m_request(request),
          m_source(source),
          m_artwork(artwork),
          m_admit(std::move(admit)),
          m_console(console),
          m_consoleMutex(consoleMutex),
          m_total(total),
          m_queue(2 * static_cast<std::size_t>(jobs), kNoCostBound) {}

    // A worker: takes pictures one after the other until there are none left. Memory that
    // runs out while a picture is taken and named (before it holds a place in the queue)
    // ends the pictures there; a picture's own making reports its failure itself.
    void work() {
        try {
            takeAndMake();
        } catch (const std::bad_alloc&) {
            const std::lock_guard lock(m_sourceMutex);
            m_memoryFailed = true;
            if (m_ended) return;
            m_ended = true;
            Outcome end;
            end.last = true;
            m_queue.push(m_queue.admit(0), std::move(end));
        }
    }

private:
    void takeAndMake() {
        io::FileContents buffer;  // the picture files' bytes, one block reused
        for (;;) {
            std::string path;
            std::string name;
            std::optional<std::string> refusal;
            std::size_t index = 0;
            {
                // Pictures are taken, named and admitted in their order.
                const std::lock_guard lock(m_sourceMutex);
                if (m_ended) return;
                if (!m_source.next(path)) {
                    m_ended = true;
                    Outcome end;
                    end.last = true;
                    m_queue.push(m_queue.admit(0), std::move(end));
                    return;
                }
                name = gifName(path);
                // The earlier picture keeps its NAME, whichever finishes first.
                if (name.empty())
                    refusal = "no file name to name its GIF after; skipped";
                else if (!m_names.insert(name).second)
                    refusal = escapedName(name) +
                              ".gif is made from an earlier picture of this run; this one is skipped";
                index = m_queue.admit(0);
            }
            Outcome outcome;
            try {
                if (refusal)
                    outcome.messages.emplace_back(path, *refusal);
                else
                    outcome.made = make(path, name, outcome, buffer);
            } catch (const std::bad_alloc&) {
                // Not even its message could be kept: it is said without one.
                outcome.made = Made::Failed;
                outcome.outOfMemory = std::move(path);
            }
            m_queue.push(index, std::move(outcome));
        }
    }

public:
    // Reports the pictures in order as they are made, until the last.
    void report() {
        const Clock::time_point start = Clock::now();
        Clock::time_point shown = start;
        for (Outcome outcome = m_queue.take(); !outcome.last; outcome = m_queue.take()) {
            const std::lock_guard lock(m_consoleMutex);
            try {
                reportOne(outcome, start, shown);
            } catch (const std::bad_alloc&) {
                // Only the progress line is lost; the pictures are still taken, so that the
                // workers, who wait for room, come to their end.
            }
        }
    }

    // One picture's messages and count, and the progress line now and then.
    void reportOne(const Outcome& outcome, Clock::time_point start, Clock::time_point& shown) {
        for (const auto& [subject, text] : outcome.messages) m_console.error(subject, text);
        if (!outcome.outOfMemory.empty())
            m_console.error(outcome.outOfMemory, "not enough memory to make the avatar; no GIF is written");
        (outcome.made == Made::Complete     ? m_made
         : outcome.made == Made::Incomplete ? m_incomplete
                                            : m_failed)++;
        const std::size_t done = m_made + m_incomplete + m_failed;
        const Clock::time_point now = Clock::now();
        if (now - shown < kProgressInterval && (!m_total || done < *m_total)) return;
        shown = now;
        m_console.status(batchProgressText(done, m_total, std::chrono::duration<double>(now - start).count()));
    }

    // Whether taking the next picture ran out of memory, which ended the run there.
    bool memoryFailed() const { return m_memoryFailed; }
    std::size_t made() const { return m_made; }
    std::size_t incomplete() const { return m_incomplete; }
    std::size_t failed() const { return m_failed; }

private:
    // The queue bounds the number of pictures; their memory is the budget's (m_admit).
    static constexpr std::size_t kNoCostBound = static_cast<std::size_t>(-1);


    Made make(const std::string& path, const std::string& name, Outcome& outcome, io::FileContents& buffer) {
        const std::string target = std::string(m_request.outputDir) + "/" + name + ".gif";
        const AvatarReport report = [&](std::string_view subject, std::string_view text) {
            outcome.messages.emplace_back(subject, text);
        };
        if (sameFile(target, path)) {
            report(path, sameFileMessage(target, path));
            return Made::Failed;
        }
        // A listed path is a file name, never standard input.
        const std::string picture = path == kStandardInput ? "./-" : path;
        AvatarJob job{picture, target, {}};
        if (m_request.framesDir) job.framesDir = std::string(*m_request.framesDir) + "/" + name;
        const AvatarOutcome made = makeAvatar(m_request.settings, job, m_artwork, report, {}, buffer, m_admit);
        if (!made.usageProblem.empty()) report(path, made.usageProblem);
        return made.made;
    }

    const BatchRequest& m_request;
    PictureSource& m_source;
    const avatar::ArtworkFiles& m_artwork;
    const PictureAdmission m_admit;
    Console& m_console;
    std::mutex& m_consoleMutex;
    const std::optional<std::size_t> m_total;
    gif::OrderedQueue<Outcome> m_queue;

    std::mutex m_sourceMutex;  // m_source, m_ended, m_names, m_memoryFailed
    bool m_ended = false;
    bool m_memoryFailed = false;
    // Every NAME of the run: the one thing kept per picture, a few bytes each.
    std::unordered_set<std::string> m_names;

    // Only report() counts.
    std::size_t m_made = 0;
    std::size_t m_incomplete = 0;
    std::size_t m_failed = 0;
};

// The output folder, made when missing; why it cannot hold the GIFs otherwise.
std::optional<std::string> prepareOutputFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return error.message();
    if (!std::filesystem::is_directory(folder, error)) return io::systemErrorText(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return io::systemErrorText(errno);
    return std::nullopt;
}

}  // namespace

unsigned availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

int runBatch(const BatchRequest& request) {
    Console console(request.quiet ? ProgressDisplay::Off : ProgressDisplay::Auto);
    std::mutex consoleMutex;

    // Everything that would fail every picture is found before the first is read.
    const std::optional<std::string> folder =
        locateArtwork([&](std::string_view subject, std::string_view text) { console.error(subject, text); });
    if (!folder) return kExitFailure;
    ListFile list;
    std::string listName;
    std::optional<std::size_t> total = request.pictures.size();
    if (request.list) {
        listName = std::string(shownInput(*request.list));
        if (*request.list == kStandardInput) {
            list.reset(stdin);
            total.reset();
        } else {
            const std::string path(*request.list);
            const std::optional<std::size_t> listed = countListed(path);
            list.reset(std::fopen(path.c_str(), "rb"));
            if (!list) {
                console.error(listName, io::systemErrorText(errno));
                return kExitFailure;
            }
            if (listed)
                *total += *listed;
            else
                total.reset();
        }
    }
    const std::string outputDir(request.outputDir);
    if (const std::optional<std::string> problem = prepareOutputFolder(outputDir)) {
        console.error(outputDir, "cannot write the GIFs there: " + *problem);
        return kExitFailure;
    }

    avatar::ArtworkFiles artwork(*folder, [&](const avatar::MissingArtwork& missing) {
        console.error(missing.path, missing.why + "; " + missing.consequence);
    });
    if (const std::optional<avatar::ArtworkFiles::Failure> failure = artwork.load()) {
        console.error(failure->path, artworkFailureText(*failure));
        return kExitFailure;
    }
    // The pictures are decoded within one memory budget, whatever the jobs.
    MemoryBudget budget(batchMemoryBudget());
    const bool whole = request.settings.square.has_value();
    PictureAdmission admit = [&budget, whole](ByteView file) {
        return budget.admit(picture::decodeCost(file, whole));
    };
    PictureSource source(request.pictures, std::move(list), listName);
    unsigned jobs = request.jobs != 0 ? request.jobs : availableProcessors();
    if (total) jobs = static_cast<unsigned>(std::clamp<std::size_t>(*total, 1, jobs));
    jobs = jobsWithinLimits(jobs);
    // The avatars side by side keep the processors busy: the composer's pool gets only
    // the processors left over, if any, so that its hand-overs do not queue the work of
    // many avatars behind a few threads (the bytes do not depend on where the work runs).
    gif::limitSharedWorkers(static_cast<int>(availableProcessors()) - static_cast<int>(jobs));
    Batch batch(request, source, artwork, std::move(admit), console, consoleMutex, total, jobs);

    std::vector<std::thread> threads;
    threads.reserve(jobs);  // before any starts: a thread left unjoined would end the process
    std::string noThread;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            threads.emplace_back([&batch] { batch.work(); });
        } catch (const std::system_error& error) {
            noThread = error.what();
            break;  // fewer at a time, then
        }
    }
    if (threads.empty()) {
        console.error({}, "cannot start a thread to make the avatars on: " + noThread);
        return kExitFailure;
    }
    batch.report();
    for (std::thread& thread : threads) thread.join();

    if (batch.memoryFailed()) console.error({}, "not enough memory to take the next picture; the run stops");
    const bool listFailed = source.listError().has_value();
    if (listFailed) console.error(source.listName(), "cannot be read further: " + *source.listError());
    const std::size_t all = batch.made() + batch.incomplete() + batch.failed();
    if (batch.incomplete() != 0 || batch.failed() != 0 || listFailed || batch.memoryFailed() ||
        artwork.anyMissing()) {
        std::string summary = std::to_string(batch.made()) + " of " + std::to_string(all) + " avatars made";
        if (batch.incomplete() != 0)
            summary += ", " + std::to_string(batch.incomplete()) + " made incomplete";
        if (batch.failed() != 0) summary += ", " + std::to_string(batch.failed()) + " not made";
        summary += " (see above)";
        console.error({}, summary);
        return kExitFailure;
    }
    console.finish(std::to_string(all) + (all == 1 ? " avatar" : " avatars") + " written to " +
                   escapedName(outputDir));
    return kExitSuccess;
}

}  // namespace vantrel::cli
