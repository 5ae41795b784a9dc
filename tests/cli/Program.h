#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace cli_test {

// The pocket-clinic executable of this build ($PC_BINARY_DIR/app/pocket-clinic).
std::filesystem::path Executable();

struct Outcome {
    bool exited = false;  // false: killed by a signal (or by the time limit)
    int exitCode = -1;
    bool timedOut = false;
    std::string out;  // what it wrote to stdout
    std::string err;  // what it wrote to stderr
};

// The program started as an operator would from a shell, its stdout and stderr kept in files of
// `folder` (stdout can be sent to another file, such as /dev/full, instead).
class Program {
  public:
    Program(const std::vector<std::string>& args, const std::filesystem::path& folder,
            const std::filesystem::path& stdoutFile = {});
    // Another program of this machine (a path, or a name looked up on PATH) started the same way.
    Program(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Whether it is still running.
    bool Running();
    // Waits for it to end; after `limit` it is killed and the outcome says it timed out.
    Outcome Wait(std::chrono::seconds limit = std::chrono::seconds(120));
    // Kills it with SIGKILL and collects what it left.
    Outcome Kill();
    // Asks it to end with SIGTERM, as a session ending would; after `grace` it is killed.
    Outcome Stop(std::chrono::seconds grace = std::chrono::seconds(10));

  private:
    void Start(const std::string& program, const std::vector<std::string>& args, bool searchPath);
    Outcome Collect();

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::filesystem::path outFile_, errFile_;
};

// Runs the program to its end within the time limit.
Outcome Run(const std::vector<std::string>& args, const std::filesystem::path& folder,
            const std::filesystem::path& stdoutFile = {});

// Runs the program as Run does, with each file it writes held to `bytes`, as a disk that fills up
// would hold it: a write past that fails ("File too large") instead of ending the program.
Outcome RunWithFileSizeLimit(const std::vector<std::string>& args,
                             const std::filesystem::path& folder, std::uintmax_t bytes);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// Waits (bounded) until `ready()` holds; false if it never did.
template <typename Ready>
bool WaitFor(Ready ready, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace cli_test
