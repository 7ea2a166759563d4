/*
 * Runs a batch's sources through a pool of worker processes, each one this same program started
 * with the worker arguments. RunJobs loops: on the first interrupt it sends SIGINT to every
 * worker, hands idle workers their next source or closes their input, and starts new workers up to
 * the parallel limit while sources remain. It then polls the report pipes for up to 100 ms.
 * TakeLine splits each worker's reports into lines and closes a job on its final word; a worker
 * whose pipe ends is reaped, and the job it held gets an outcome from its exit status.
 */
#include "cli/JobRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "cli/Interrupt.h"
#include "convert/ResultFile.h"

extern char** environ;

namespace {

using TState = TJobOutcome::TState;

// Reads the /proc link to this process's executable so that workers run the same binary; readlink
// adds no terminator, so the length it returns bounds the string.
std::string OwnProgram() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) throw std::runtime_error("Cannot find the program file itself.");
  return std::string(path, static_cast<std::size_t>(n));
}

// One worker process: the write end of its input, the read end of its reports, and the job
// it is converting.
struct TWorker {
  pid_t Pid = 0;
  int Input = -1;
  int Reports = -1;
  std::string Pending;  // an unfinished report line
  std::optional<std::size_t> Job;
  TJobOutcome Outcome;
};

[[noreturn]] void CannotStart(int error) {
  throw std::runtime_error(std::string("Cannot start a converter: ") + std::strerror(error));
}

TWorker Start(const std::string& program, const TWorkerBatch& batch) {
  int input[2], reports[2];
  // O_CLOEXEC keeps these ends out of every spawned child; only the copies dup2'd onto stdin and
  // stdout survive the exec, so a worker holds no other worker's pipes open and each pipe ends
  // when its own worker exits.
  if (::pipe2(input, O_CLOEXEC) != 0) CannotStart(errno);
  if (::pipe2(reports, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(input[0]), ::close(input[1]);
    CannotStart(error);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, reports[1], STDOUT_FILENO);
  // The libraries' own chatter would tear the progress display.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = WorkerArguments(batch);
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent closes the child's ends of both pipes; if it kept the report pipe's write end, a
  // dead worker's reports would never end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(reports[1]);
  if (error != 0) {
    ::close(input[1]);
    ::close(reports[0]);
    CannotStart(error);
  }
  TWorker worker;
  worker.Pid = pid;
  worker.Input = input[1];
  worker.Reports = reports[0];
  return worker;
}

void CloseInput(TWorker& worker) {
  if (worker.Input >= 0) ::close(worker.Input);
  worker.Input = -1;
}

// Hands the worker its next source; a worker that is gone shows as the end of its reports.
void Assign(TWorker& worker, std::size_t job, const std::string& source) {
  worker.Job = job;
  worker.Outcome = {};
  // The path ends with a NUL byte, the separator that the worker's NextSource reads up to.
  const std::string message = source + '\0';
  for (std::size_t done = 0; done < message.size();) {
    const ssize_t n = ::write(worker.Input, message.data() + done, message.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A failed write is left alone: the worker's end then shows up as the end of its reports, and
    // Reap gives the job its outcome.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Takes one report line; true when it ends the worker's current job.
bool TakeLine(TWorker& worker, const std::string& line, TJobObserver& observer, bool& error) {
  const std::size_t blank = line.find(' ');
  const std::string word = line.substr(0, blank);
  const std::string text = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (!worker.Job) return false;
  if (word == "progress") {
    observer.JobProgress(*worker.Job, std::atoi(text.c_str()));
    return false;
  }
  if (word == "notdeleted") {
    worker.Outcome.NotDeleted = text;
    return false;
  }
  if (word == "converted") {
    worker.Outcome.State = TState::Converted;
  } else if (word == "unconverted" || word == "error") {
    // Both words end the job unconverted; only "error" also sets the flag that stops the batch,
    // and nothing here clears that flag once it is set.
    worker.Outcome = {TState::NotConverted, text, ""};
    error = error || word == "error";
  } else {
    worker.Outcome = {TState::Stopped, "Stopped before its result was complete; nothing was kept.",
                      ""};
  }
  return true;
}

// Reads what the worker wrote and hands each finished job to `finished`; false once the
// worker has closed its end.
template <typename Finished>
bool ReadReports(TWorker& worker, TJobObserver& observer, bool& error, Finished finished) {
  char buffer[4096];
  const ssize_t n = ::read(worker.Reports, buffer, sizeof buffer);
  // EINTR and EAGAIN mean nothing was read yet, so the worker still counts as alive.
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  worker.Pending.append(buffer, static_cast<std::size_t>(n));
  // Only complete lines are taken. From "progress 42\nconv" comes one progress call, and "conv"
  // stays in Pending until the next read.
  for (std::size_t end; (end = worker.Pending.find('\n')) != std::string::npos;) {
    const std::string line = worker.Pending.substr(0, end);
    worker.Pending.erase(0, end + 1);
    if (TakeLine(worker, line, observer, error)) {
      finished(*worker.Job, worker.Outcome);
      worker.Job.reset();
    }
  }
  return true;
}

// Waits for a worker whose reports have ended; the outcome of the job it died in, if any.
std::optional<TJobOutcome> Reap(TWorker& worker, const std::vector<std::string>& dests) {
  CloseInput(worker);
  ::close(worker.Reports);
  int status = 0;
  // waitpid is retried when a signal interrupts it, so an interrupt does not leave the child
  // unreaped.
  while (::waitpid(worker.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!worker.Job) return std::nullopt;
  RemoveLeftoverTemporaries(dests[*worker.Job], worker.Pid);
  // Death by SIGINT or SIGTERM counts as stopped; any other signal or exit status is a failure
  // naming its cause, such as "exit code 3".
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM))
    return TJobOutcome{TState::Stopped, "Stopped before its result was complete.", ""};
  const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "exit code " + std::to_string(WEXITSTATUS(status));
  return TJobOutcome{TState::NotConverted, "The converter ended unexpectedly (" + how + ").", ""};
}

}  // namespace

std::vector<TJobOutcome> RunJobs(const TWorkerBatch& batch, const std::vector<std::string>& sources,
                                 const std::vector<std::string>& dests, int parallel,
                                 TJobObserver& observer) {
  const std::string program = OwnProgram();
  std::vector<TJobOutcome> outcomes(sources.size());
  auto finished = [&](std::size_t job, const TJobOutcome& outcome) {
    outcomes[job] = outcome;
    observer.JobFinished(job, outcome);
  };
  std::vector<TWorker> workers;
  std::size_t next = 0;
  bool interrupted = false;
  bool error = false;  // a worker reported an error that stops the batch
  for (;;) {
    if (InterruptRequested() && !interrupted) {
      interrupted = true;
      // A worker started from a terminal got the Ctrl-C itself; one started otherwise did not.
      for (const TWorker& worker : workers) ::kill(worker.Pid, SIGINT);
    }
    const bool stopping = interrupted || error;
    // Idle workers get the next source, or learn that there is none.
    for (TWorker& worker : workers) {
      // Workers whose input is already closed get nothing more; they only drain their reports
      // until they exit.
      if (worker.Job || worker.Input < 0) continue;
      if (!stopping && next < sources.size()) {
        Assign(worker, next, sources[next]);
        observer.JobStarted(next++);
      } else {
        CloseInput(worker);
      }
    }
    // Workers start only while sources remain, so 2 sources with parallel 8 start 2 processes.
    while (!stopping && next < sources.size() && workers.size() < std::size_t(parallel)) {
      workers.push_back(Start(program, batch));
      Assign(workers.back(), next, sources[next]);
      observer.JobStarted(next++);
    }
    // The loop ends once every worker has been reaped; a worker leaves the list only through the
    // end of its reports.
    if (workers.empty()) break;
    std::vector<pollfd> fds;
    for (const TWorker& worker : workers) fds.push_back({worker.Reports, POLLIN, 0});
    // The 100 ms timeout drives Tick about ten times a second even when no worker writes; a failed
    // or interrupted poll simply goes round again.
    if (::poll(fds.data(), fds.size(), 100) > 0) {
      // The walk goes backwards so that erasing worker i leaves the indexes still to visit
      // unchanged; fds was built in the same order as workers.
      for (std::size_t i = workers.size(); i-- > 0;) {
        if (fds[i].revents == 0 || ReadReports(workers[i], observer, error, finished)) continue;
        const std::optional<std::size_t> job = workers[i].Job;
        if (const auto died = Reap(workers[i], dests)) finished(*job, *died);
        workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    observer.Tick();
  }
  const char* reason = interrupted ? "Not started: the run was interrupted."
                                   : "Not started: the batch stopped after an error.";
  // Sources never handed out keep State NotStarted and get a reason; with neither an interrupt nor
  // an error, next equals sources.size() and this loop does nothing.
  for (std::size_t i = next; i < sources.size(); ++i) outcomes[i].Reason = reason;
  return outcomes;
}
