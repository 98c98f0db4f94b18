/*
 * Runs a list of file copies on a worker thread and lets another thread watch. Start resets the
 * state and launches Run, which passes each pair to CopyOne and turns its answers into an outcome.
 * Counters and flags cross threads as atomics, while the current name and the outcome go through
 * lock_. Join has to come before the next Start, even when the worker has already finished,
 * because only Join clears started_.
 */
#include "workspace/drive/drive_copy_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "foundation/helpers/log.h"
#include "platform/core/fd_io.h"
#include "platform/core/file_operations.h"
#include "platform/core/regular_file.h"

namespace {

// Closes on every way out.
struct DriveCopyFd {
    int fd = -1;
    ~DriveCopyFd() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

DriveCopyJob::~DriveCopyJob() {
    // Without the cancel first, Join would wait for the whole remaining list instead of the chunk
    // in progress.
    Cancel();
    Join();
}

bool DriveCopyJob::Start(std::vector<DriveCopyPair> pairs) {
    if (started_) return false;
    // Replaced only while no worker is held, as Run reads pairs_ without the lock.
    pairs_ = std::move(pairs);
    cancel_ = false;
    finished_ = false;
    done_ = 0;
    outcome_ = {};
    started_ = CThreadBase::Start() == 1;
    // No worker will ever set the flag, so a caller polling IsFinished() would wait forever.
    if (!started_) finished_ = true;
    return started_;
}

void DriveCopyJob::Cancel() { cancel_ = true; }

void DriveCopyJob::Join() {
    if (!started_) return;
    CThreadBase::Stop(INFINITE);
    started_ = false;
}

QString DriveCopyJob::CurrentName() const {
    std::lock_guard<std::mutex> guard(lock_);
    return currentName_;
}

DriveCopyJob::Outcome DriveCopyJob::Result() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outcome_;
}

DWORD DriveCopyJob::Run() {
    Outcome outcome;
    for (const DriveCopyPair& pair : pairs_) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            const size_t slash = pair.destination.rfind('/');
            // For "/out/a.rec" this gives "a.rec"; without a slash, npos + 1 wraps to 0 and the
            // whole string is the name.
            currentName_ = QString::fromStdString(pair.destination.substr(slash + 1));
        }
        const int result = CopyOne(pair, cancel_);
        if (result == 1) ++outcome.copied;
        if (result == 0) ++outcome.skipped;
        if (result == -1) outcome.failed = true;
        if (result == -2) outcome.cancelled = true;
        // A failure or cancel ends the list uncounted: if the second of three pairs fails, done_
        // stays 1.
        if (result < 0) break;
        ++done_;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        outcome_ = outcome;
    }
    // Set after outcome_ is stored, so whoever sees true gets the final outcome from Result().
    finished_ = true;
    return 0;
}

int DriveCopyJob::CopyOne(const DriveCopyPair& pair, const std::atomic<bool>& cancel) {
    struct stat existing {};
    // lstat does not follow links, so even a dangling link counts as existing.
    if (lstat(pair.destination.c_str(), &existing) == 0) {
        CLog::Write(CLog::GetInstance(), 1, "DriveCopyJob: %s exists, not replaced", pair.destination.c_str());
        return 0;
    }
    DriveCopyFd source;
    source.fd = core::OpenRegularFile(pair.source.c_str());
    if (source.fd < 0) {
        CLog::Write(CLog::GetInstance(), 1, "DriveCopyJob: cannot read %s: %s", pair.source.c_str(), strerror(errno));
        return -1;
    }
    const size_t slash = pair.destination.rfind('/');
    // Placed in the destination's folder so the final move is a rename within one directory.
    // mkostemp overwrites the X's in this string, which then holds the real name for the unlink
    // and the move.
    std::string temporary = pair.destination.substr(0, slash + 1) + ".drive-copy-XXXXXX";
    DriveCopyFd target;
    target.fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (target.fd < 0) {
        CLog::Write(CLog::GetInstance(), 1, "DriveCopyJob: cannot write in %s: %s",
                    pair.destination.substr(0, slash + 1).c_str(), strerror(errno));
        return -1;
    }
    const auto removeTemporary = [&] { unlink(temporary.c_str()); };
    std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
    for (;;) {
        if (cancel.load()) {
            removeTemporary();
            return -2;
        }
        const core::ReadCount got = core::ReadExactly(source.fd, buffer.get(), kChunkBytes);
        // A short last chunk is still written; the empty read after it ends the loop.
        if (got.bytes == 0 && !got.failed) break;
        if (got.failed || !core::WriteAll(target.fd, {buffer.get(), got.bytes})) {
            CLog::Write(CLog::GetInstance(), 1, "DriveCopyJob: copying %s failed: %s", pair.source.c_str(),
                        strerror(errno));
            // Removed after logging, since unlink may change errno.
            removeTemporary();
            return -1;
        }
    }
    // mkostemp creates the file readable by its owner only.
    fchmod(target.fd, 0644);
    const int written = target.fd;
    // Taken from the guard, which would otherwise close the number again. The explicit close lets
    // a late write error count as a failure.
    target.fd = -1;
    if (close(written) != 0 || !core::MoveFileNoReplace(temporary, pair.destination)) {
        CLog::Write(CLog::GetInstance(), 1, "DriveCopyJob: finishing %s failed: %s", pair.destination.c_str(),
                    strerror(errno));
        removeTemporary();
        return -1;
    }
    return 1;
}
