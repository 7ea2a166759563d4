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
#include <stdexcept>

#include "cli/Interrupt.h"
#include "convert/ResultFile.h"

extern char** environ;

namespace {

using TState = TJobOutcome::TState;

std::string OwnProgram() {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) throw std::runtime_error("Cannot find the program file itself.");
  return std::string(path, static_cast<std::size_t>(n));
}

// One running worker: its process, the read end of its report pipe and the report so far.
struct TRunning {
  std::size_t Index;
  pid_t Pid;
  int Pipe;
  std::string Pending;  // an unfinished line
  TJobOutcome Outcome;
  bool Reported = false;  // a final report line arrived
  bool Error = false;     // the report was "error": the batch stops
};

TRunning Start(const std::string& program, const TWorkerJob& job, std::size_t index) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("Cannot start a converter: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  // The libraries' own chatter would tear the progress display.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = WorkerArguments(job);
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    throw std::runtime_error(std::string("Cannot start a converter: ") + std::strerror(error));
  }
  return {index, pid, ends[0], "", {}, false, false};
}

void TakeLine(TRunning& job, const std::string& line, TJobObserver& observer) {
  const std::size_t blank = line.find(' ');
  const std::string word = line.substr(0, blank);
  const std::string text = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (word == "progress") {
    observer.JobProgress(job.Index, std::atoi(text.c_str()));
    return;
  }
  if (word == "notdeleted") {
    job.Outcome.NotDeleted = text;
    return;
  }
  job.Reported = true;
  if (word == "converted") {
    job.Outcome.State = TState::Converted;
  } else if (word == "unconverted" || word == "error") {
    job.Outcome = {TState::NotConverted, text, ""};
    job.Error = word == "error";
  } else {
    job.Outcome = {TState::Stopped, "Stopped before its result was complete; nothing was kept.",
                   ""};
  }
}

// Reads what the worker wrote; false once it has closed its end.
bool ReadReports(TRunning& job, TJobObserver& observer) {
  char buffer[4096];
  const ssize_t n = ::read(job.Pipe, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  job.Pending.append(buffer, static_cast<std::size_t>(n));
  for (std::size_t end; (end = job.Pending.find('\n')) != std::string::npos;) {
    TakeLine(job, job.Pending.substr(0, end), observer);
    job.Pending.erase(0, end + 1);
  }
  return true;
}

void Finish(TRunning& job, const std::string& dest) {
  ::close(job.Pipe);
  int status = 0;
  while (::waitpid(job.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (job.Reported && WIFEXITED(status)) return;
  RemoveLeftoverTemporaries(dest, job.Pid);
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM)) {
    job.Outcome = {TState::Stopped, "Stopped before its result was complete.", ""};
  } else {
    const std::string how = WIFSIGNALED(status)
                                ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit code " + std::to_string(WEXITSTATUS(status));
    job.Outcome = {TState::NotConverted, "The converter ended unexpectedly (" + how + ").", ""};
  }
}

}  // namespace

std::vector<TJobOutcome> RunJobs(const std::vector<TWorkerJob>& jobs,
                                 const std::vector<std::string>& dests, int parallel,
                                 TJobObserver& observer) {
  const std::string program = OwnProgram();
  std::vector<TJobOutcome> outcomes(jobs.size());
  std::vector<TRunning> running;
  std::size_t next = 0;
  bool stopping = false;  // interrupted or stopped by an error: start nothing more
  bool interrupted = false;
  std::string stop_reason;
  while ((next < jobs.size() && !stopping) || !running.empty()) {
    if (InterruptRequested() && !interrupted) {
      interrupted = stopping = true;
      stop_reason = "Not started: the run was interrupted.";
      // A worker started from a terminal got the Ctrl-C itself; one started otherwise did not.
      for (const TRunning& job : running) ::kill(job.Pid, SIGINT);
    }
    while (!stopping && next < jobs.size() && running.size() < static_cast<std::size_t>(parallel)) {
      running.push_back(Start(program, jobs[next], next));
      observer.JobStarted(next++);
    }
    std::vector<pollfd> fds;
    for (const TRunning& job : running) fds.push_back({job.Pipe, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 100) > 0) {
      for (std::size_t i = running.size(); i-- > 0;) {
        if (fds[i].revents == 0 || ReadReports(running[i], observer)) continue;
        Finish(running[i], dests[running[i].Index]);
        if (running[i].Error && !stopping) {
          stopping = true;
          stop_reason = "Not started: the batch stopped after an error.";
        }
        outcomes[running[i].Index] = running[i].Outcome;
        observer.JobFinished(running[i].Index, running[i].Outcome);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    observer.Tick();
  }
  for (std::size_t i = next; i < jobs.size(); ++i) outcomes[i].Reason = stop_reason;
  return outcomes;
}
