/*
 * Starts a child process with posix_spawn, its stdin at /dev/null and its stdout and stderr sent
 * to files, then waits for it or signals it. Both constructors go through Start, and each way to
 * an Outcome ends in Collect, which decodes the wait status and reads the files back. The pid, the
 * status and the reaped flag are shared: once waitpid has taken the child, no method signals or
 * waits for that pid again, since the system may reuse it.
 */
#include "Program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace cli_test {
namespace fs = std::filesystem;

fs::path Executable() {
    const char* dir = std::getenv("PC_BINARY_DIR");
    return fs::path(dir ? dir : ".") / "app" / "pocket-clinic";
}

Program::Program(const std::vector<std::string>& args, const fs::path& folder,
                 const fs::path& stdoutFile)
    : outFile_(stdoutFile.empty() ? folder / "stdout.txt" : stdoutFile),
      errFile_(folder / "stderr.txt") {
    Start(Executable().string(), args, false);
}

Program::Program(const std::string& program, const std::vector<std::string>& args,
                 const fs::path& folder)
    : outFile_(folder / "stdout.txt"), errFile_(folder / "stderr.txt") {
    Start(program, args, true);
}

void Program::Start(const std::string& program, const std::vector<std::string>& args,
                    bool searchPath) {
    // The array only points into `program` and `args`, which outlive the spawn call; the child
    // gets its own copy. It starts with the program's name and must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&files, 2, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const int rc = (searchPath ? posix_spawnp : posix_spawn)(&pid_, program.c_str(), &files,
                                                             nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The spawn calls return the error number instead of setting errno. Throwing inside the
    // constructor means ~Program never runs, so Kill is not reached without a child: with pid_
    // still -1, kill would signal every process it may.
    if (rc != 0) throw std::runtime_error("cannot start " + program);
}

Program::~Program() {
    if (!reaped_) Kill();
}

bool Program::Running() {
    if (reaped_) return false;
    // WNOHANG makes waitpid return 0 while the child still runs, so status_ counts only once the
    // pid itself comes back.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

Outcome Program::Wait(std::chrono::seconds limit) {
    const bool ended = WaitFor([&] { return !Running(); }, limit);
    if (!ended) {
        Outcome outcome = Kill();
        outcome.timedOut = true;
        return outcome;
    }
    return Collect();
}

Outcome Program::Kill() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        reaped_ = true;
    }
    return Collect();
}

Outcome Program::Stop(std::chrono::seconds grace) {
    if (!reaped_) kill(pid_, SIGTERM);
    return Wait(grace);
}

Outcome Program::Collect() {
    Outcome outcome;
    outcome.exited = WIFEXITED(status_);
    outcome.exitCode = outcome.exited ? WEXITSTATUS(status_) : -1;
    // A device such as /dev/full is skipped, since reading it yields zero bytes without end.
    if (fs::is_regular_file(outFile_)) outcome.out = ReadFile(outFile_);
    outcome.err = ReadFile(errFile_);
    return outcome;
}

Outcome Run(const std::vector<std::string>& args, const fs::path& folder,
            const fs::path& stdoutFile) {
    return Program(args, folder, stdoutFile).Wait();
}

Outcome RunWithFileSizeLimit(const std::vector<std::string>& args, const fs::path& folder,
                             std::uintmax_t bytes) {
    // The program inherits both: the signal ignored (so the write fails instead of killing it)
    // and the limit, which this process holds only while it starts the program.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    // Only the soft limit is lowered; with the hard one kept, an unprivileged process can raise it
    // back afterwards.
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::unique_ptr<Program> program;
    try {
        program = std::make_unique<Program>(args, folder);
    } catch (...) {
        ::setrlimit(RLIMIT_FSIZE, &before);
        throw;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    return program->Wait();
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is flushed before a
    // program started next reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace cli_test
