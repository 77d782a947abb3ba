#include "cli/Batch.h"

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
#include <utility>
#include <vector>

#include "avatar/ArtworkFiles.h"
#include "cli/AvatarChoices.h"
#include "cli/BatchNames.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "cli/MemoryBudget.h"
#include "cli/PictureList.h"
#include "cli/Progress.h"
#include "cli/ShownText.h"
#include "gif/OrderedQueue.h"
#include "gif/Parallel.h"
#include "io/ErrorText.h"
#include "io/SystemError.h"
#include "picture/BmpEncoder.h"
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
    Batch(const BatchRequest& request, const PictureList& pictures, std::string_view listName,
          const RunInputs& inputs, const avatar::ArtworkFiles& artwork, PictureAdmission admit,
          Console& console, std::mutex& consoleMutex, std::optional<std::size_t> total, unsigned jobs)
        : m_request(request),
          m_pictures(pictures),
          m_listName(listName),
          m_inputs(inputs),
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
            PictureList::Picture picture;
            GifName name;
            std::optional<NameClaims::Turn> turn;
            std::size_t index = 0;
            {
                // Pictures are taken, named and admitted in their order.
                const std::lock_guard lock(m_sourceMutex);
                if (m_ended) return;
                if (m_next == m_pictures.size()) {
                    m_ended = true;
                    Outcome end;
                    end.last = true;
                    m_queue.push(m_queue.admit(0), std::move(end));
                    return;
                }
                picture = m_pictures[m_next++];  // m_next: its place in the run, from 1
                if (picture.refusal.empty()) name = m_request.names.nameFor(picture.path, m_next);
                if (!name.name.empty()) turn.emplace(m_names.enter(name.name));
                index = m_queue.admit(0);
            }
            Outcome outcome;
            try {
                if (!picture.refusal.empty())
                    outcome.messages.emplace_back(picture.path.empty() ? m_listName : picture.path,
                                                  picture.refusal);
                else if (!name.problem.empty())
                    outcome.messages.emplace_back(picture.path, name.problem);
                else
                    outcome.made = make(std::string(picture.path), name.name, *turn, outcome, buffer);
            } catch (const std::bad_alloc&) {
                // Not even its message could be kept: it is said without one.
                outcome.made = Made::Failed;
                outcome.outOfMemory = std::string(picture.path);
            }
            // The next picture of the NAME may go on before this one is reported.
            turn.reset();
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
         : outcome.made == Made::Existing   ? m_existing
                                            : m_failed)++;
        const std::size_t done = m_made + m_incomplete + m_failed + m_existing;
        const Clock::time_point now = Clock::now();
        if (now - shown < kProgressInterval && (!m_total || done < *m_total)) return;
        shown = now;
        m_console.status(
            batchProgressText(done, m_total, std::chrono::duration<double>(now - start).count()));
    }

    // Whether taking the next picture ran out of memory, which ended the run there.
    bool memoryFailed() const { return m_memoryFailed; }
    std::size_t made() const { return m_made; }
    std::size_t incomplete() const { return m_incomplete; }
    std::size_t failed() const { return m_failed; }
    std::size_t existing() const { return m_existing; }

private:
    // The queue bounds the number of pictures; their memory is the budget's (m_admit).
    static constexpr std::size_t kNoCostBound = static_cast<std::size_t>(-1);

    Made make(const std::string& path, const std::string& name, NameClaims::Turn& turn, Outcome& outcome,
              io::FileContents& buffer) {
        const std::string target = std::string(m_request.outputDir) + "/" + name + ".gif";
        const auto report = [&](std::string_view subject, std::string_view text) {
            outcome.messages.emplace_back(subject, text);
        };
        const AvatarReport reportError = [&](const io::Error& error) {
            outcome.messages.emplace_back(error.subject(), io::englishText(error));
        };
        // A listed path is a file name, never standard input. DIR/NAME.gif is the
        // program's own name: a link or pipe there is replaced, not written through.
        const std::string picture = path == kStandardInput ? "./-" : path;
        AvatarJob job{picture, target, {}, io::LinkAtTarget::Replace};
        if (m_request.framesDir) job.framesDir = std::string(*m_request.framesDir) + "/" + name;
        if (const std::optional<std::string> refusal =
                m_inputs.refusal(target, job.framesDir, m_artwork.frameCount())) {
            report(path, *refusal);
            return Made::Failed;
        }
        if (!turn.await()) {
            report(path, escapedName(name) +
                             ".gif is made from an earlier picture of this run; this one is skipped");
            return Made::Failed;
        }
        // A resumed batch: what an earlier run made stays. Looked at in the NAME's turn, so no
        // picture of this run writes it meanwhile; the next picture of the NAME looks again.
        std::error_code unknown;
        if (m_request.skipExisting &&
            std::filesystem::exists(std::filesystem::symlink_status(target, unknown)))
            return Made::Existing;
        const AvatarOutcome made =
            makeAvatar(m_request.settings, job, m_artwork, reportError, {}, buffer, m_admit);
        if (made.usageProblem) report(path, io::englishText(*made.usageProblem));
        turn.end(made.made != Made::Failed);
        return made.made;
    }

    const BatchRequest& m_request;
    const PictureList& m_pictures;
    const std::string_view m_listName;
    const RunInputs& m_inputs;
    const avatar::ArtworkFiles& m_artwork;
    const PictureAdmission m_admit;
    Console& m_console;
    std::mutex& m_consoleMutex;
    const std::optional<std::size_t> m_total;
    gif::OrderedQueue<Outcome> m_queue;

    std::mutex m_sourceMutex;  // m_next, m_ended, m_names, m_memoryFailed
    std::size_t m_next = 0;
    bool m_ended = false;
    bool m_memoryFailed = false;
    NameClaims m_names;

    // Only report() counts.
    std::size_t m_made = 0;
    std::size_t m_incomplete = 0;
    std::size_t m_failed = 0;
    std::size_t m_existing = 0;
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

int runBatch(const BatchRequest& request) {
    Console console(request.quiet ? ProgressDisplay::Off : ProgressDisplay::Auto);
    std::mutex consoleMutex;

    // Everything that would fail every picture is found before the first is read, and the
    // artwork (a folder of the user's too) before anything is written.
    int status = kExitFailure;
    const std::unique_ptr<avatar::ArtworkFiles> loaded = loadChosenArtwork(
        request.settings, console,
        [&](const avatar::MissingArtwork& missing) {
            const std::lock_guard lock(consoleMutex);
            console.error(missing.path, missingArtworkText(missing));
        },
        status);
    if (!loaded) return status;
    const avatar::ArtworkFiles& artwork = *loaded;
    // The whole list is read, and every input of the run known, before anything is
    // written: no GIF or frame goes over a picture of the run, wherever in the list it is.
    PictureList pictures(request.pictures);
    RunInputs inputs;
    std::string listName;
    if (request.list) {
        listName = std::string(shownInput(*request.list));
        ListFile list;
        if (*request.list == kStandardInput) {
            list.reset(stdin);
        } else {
            list.reset(std::fopen(std::string(*request.list).c_str(), "rb"));
            if (!list) {
                console.error(listName, io::systemErrorText(errno));
                return kExitFailure;
            }
        }
        struct stat info {};
        if (::fstat(fileno(list.get()), &info) == 0 && S_ISREG(info.st_mode))
            inputs.add(info.st_dev, info.st_ino, listName);
        // A list that takes a while to come (a search, an endless device) shows how far it is.
        Clock::time_point shown = Clock::now();
        pictures.readList(list.get(), request.listSeparator, [&](std::size_t entries, std::uint64_t bytes) {
            if (Clock::now() - shown < kProgressInterval) return;
            shown = Clock::now();
            console.status("reading " + escapedName(listName) + ": " + std::to_string(entries) +
                           " entries, " + std::to_string(bytes >> 20) + " MiB");
        });
    }
    if (request.recursive) {
        // The run's own folders are no pictures' folders, where they lie inside one walked.
        std::vector<std::filesystem::path> own{std::filesystem::path(request.outputDir)};
        if (request.framesDir) own.emplace_back(*request.framesDir);
        pictures.walkFolders(own);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (const PictureList::Picture picture = pictures[i]; picture.refusal.empty())
            inputs.add(picture.path, picture.path);
    inputs.seal();
    const std::optional<std::size_t> total = pictures.size();
    const std::string outputDir(request.outputDir);
    if (const std::optional<std::string> problem = prepareOutputFolder(outputDir)) {
        console.error(outputDir, "cannot write the GIFs there: " + *problem);
        return kExitFailure;
    }

    // The pictures are decoded within one memory budget, whatever the jobs.
    MemoryBudget budget(batchMemoryBudget());
    const bool whole = request.settings.framing.square.has_value();
    // Beyond its picture, an avatar holds its frames' files until it is composed.
    const std::uint64_t framesCost = static_cast<std::uint64_t>(artwork.frameCount()) *
                                     picture::bmp24FileSize(artwork.size(), artwork.size());
    PictureAdmission admit = [&budget, whole, framesCost](ByteView file) {
        return budget.admit(picture::decodeCost(file, whole) + framesCost);
    };
    unsigned jobs = request.jobs != 0 ? request.jobs : availableProcessors();
    if (total) jobs = static_cast<unsigned>(std::clamp<std::size_t>(*total, 1, jobs));
    jobs = jobsWithinLimits(jobs);
    // The avatars side by side keep the processors busy: the composer's pool gets only
    // the processors left over, if any, so that its hand-overs do not queue the work of
    // many avatars behind a few threads (the bytes do not depend on where the work runs).
    gif::limitSharedWorkers(static_cast<int>(availableProcessors()) - static_cast<int>(jobs));
    Batch batch(request, pictures, listName, inputs, artwork, std::move(admit), console, consoleMutex, total,
                jobs);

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
    const bool listFailed = pictures.readError().has_value();
    if (listFailed) console.error(listName, "cannot be read further: " + *pictures.readError());
    const std::size_t all = batch.made() + batch.incomplete() + batch.failed() + batch.existing();
    const bool allMade = batch.incomplete() == 0 && batch.failed() == 0 && !listFailed &&
                         !batch.memoryFailed() && !artwork.anyMissing();
    const std::string existing =
        batch.existing() == 0 ? std::string() : ", " + std::to_string(batch.existing()) + " there already";
    if (!allMade) {
        std::string summary =
            std::to_string(batch.made()) + " of " + std::to_string(all) + " avatars made" + existing;
        if (batch.incomplete() != 0)
            summary += ", " + std::to_string(batch.incomplete()) + " made incomplete";
        if (batch.failed() != 0) summary += ", " + std::to_string(batch.failed()) + " not made";
        summary += " (see above)";
        console.error({}, summary);
        return kExitFailure;
    }
    const std::size_t written = all - batch.existing();
    console.finish(std::to_string(written) + (written == 1 ? " avatar" : " avatars") + " written to " +
                   escapedName(outputDir) + existing);
    return kExitSuccess;
}

}  // namespace vantrel::cli
