/*
 * Starts the built program in a child process with prepared files, streams and limits, and gathers
 * its output and way of ending. startProgram fills the scratch folder, opens the pipes and forks;
 * the StartedProgram it returns carries the process id, the open descriptors and the options to
 * finishProgram, which drains the pipes, reaps the child and reads the stream files. Each start
 * needs one finish, since the child can be reaped only once. runProgram joins the two and deletes
 * the stream files. The other functions build data files and take output text apart.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace loopfinder::testing {

namespace {

// Turns a failed system call of the runner into an exception, which fails the test. It serves the
// parent only; the forked child reports trouble through _exit.
void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    check(out.good(), "write Data.txt");
}

}  // namespace

std::string withoutLastLine(const std::string& text) {
    // The search starts at the last character but one, so a final line feed does not count as the
    // start of a line. "a\nb\n" gives "a\n"; a single line gives an empty string.
    const std::size_t end = text.rfind('\n', text.size() < 2 ? 0 : text.size() - 2);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A file that cannot be opened reads as an empty string, so a caller that must tell missing from
// empty has to check for the file itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string ringData(int size) {
    std::string data;
    std::string chain;
    for (int id = 1; id <= size; ++id) {
        // The remainder wraps the last node round to the first: for size 3 the lines are 1:2, 2:3
        // and 3:1, followed by the chain 1,2,3.
        data += std::to_string(id) + ":" + std::to_string(id % size + 1) + "\n";
        chain += (id > 1 ? "," : "") + std::to_string(id);
    }
    return data + chain + "\n";
}

std::string completeGraphData(int size) {
    std::string data;
    std::string chain;
    for (int id = 1; id <= size; ++id) {
        data += std::to_string(id);
        // A colon goes before the first neighbour and commas before the rest. Size 3 gives 1:2,3
        // then 2:1,3 then 3:1,2 and the chain 1,2,3.
        char separator = ':';
        for (int other = 1; other <= size; ++other) {
            if (other != id) {
                data += separator + std::to_string(other);
                separator = ',';
            }
        }
        data += '\n';
        chain += (id == 1 ? "" : ",") + std::to_string(id);
    }
    return data + chain + '\n';
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // A last piece without a line feed still counts as a line, and empty lines in between are
        // kept: "a\n\nb" gives "a", "" and "b". An empty text gives no lines.
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

std::vector<std::string> programCommand() {
#ifdef LOOPFINDER_PROGRAM_LAUNCHER
    // Signals sent to the emulator reach the program, and its end is the emulator's.
    std::vector<std::string> command = {LOOPFINDER_PROGRAM_LAUNCHER};
#else
    std::vector<std::string> command;
#endif
    command.emplace_back(LOOPFINDER_PROGRAM);
    return command;
}

StartedProgram startProgram(const RunOptions& options) {
    StartedProgram program;
    program.options = options;
    // Sharing the pointer keeps a common folder alive until the last run that uses it has been let
    // go.
    program.scratch = options.directory != nullptr
                          ? options.directory
                          : std::make_shared<const ScratchDirectory>("loopfinder-run");
    program.directory = program.scratch->path();
    const std::string& directory = program.directory;
    // Without data_file nothing is written or removed, so a run in a shared folder meets the
    // Data.txt already there. Asking for both a file and a directory of the same name makes mkdir
    // fail and throws.
    if (options.data_file) {
        writeFile(directory + "/Data.txt", *options.data_file);
    }
    if (options.data_file_is_directory) {
        check(::mkdir((directory + "/Data.txt").c_str(), 0755) == 0, "mkdir");
    }
    if (options.existing_graph_png) {
        writeFile(directory + "/graph.png", *options.existing_graph_png);
    }
    if (options.graph_png_is_directory) {
        check(::mkdir((directory + "/graph.png").c_str(), 0755) == 0, "mkdir");
    }
    // Runs that share a folder keep their streams apart.
    static int runs_started = 0;
    const std::string tag = "." + std::to_string(++runs_started);
    program.stdout_file =
        options.stdout_path.empty() ? directory + "/.stdout" + tag : options.stdout_path;
    program.stderr_file = directory + "/.stderr" + tag;
    const std::string& stderr_file = program.stderr_file;

    // Standard input stays an open pipe that never delivers a byte: a program that read it
    // would hang and the test would time out.
    int silent_input[2];
    // Close-on-exec keeps these descriptors out of the started program, which gets only the copies
    // that dup2 makes. It also stops a second program from inheriting the pipe ends of one still
    // running.
    check(::pipe2(silent_input, O_CLOEXEC) == 0, "pipe");
    const bool to_pipe = options.stdout_to_closed_pipe || options.stdout_to_slow_nonblocking_pipe ||
                         options.stdout_to_pipe_for_test;
    int output_pipe[2] = {-1, -1};
    if (to_pipe) {
        check(::pipe2(output_pipe, O_CLOEXEC) == 0, "pipe");
    }
    // The reader is closed before the fork, so neither process holds one and the program's first
    // write already meets a broken pipe.
    if (options.stdout_to_closed_pipe) {
        ::close(output_pipe[0]);
    }
    if (options.stdout_to_slow_nonblocking_pipe) {
        // Only the writing end becomes non-blocking; reads in finishProgram still wait for data.
        check(::fcntl(output_pipe[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    }

    int error_pipe[2] = {-1, -1};
    if (options.stderr_to_full_nonblocking_pipe) {
        check(::pipe2(error_pipe, O_CLOEXEC | O_NONBLOCK) == 0, "pipe");
        const std::string filling(4096, '#');
        ssize_t put = 0;
        // The loop ends when the full pipe refuses another write, which is why the pipe must be
        // non-blocking here. The bytes taken are counted so that finishProgram can cut them off
        // again.
        while ((put = ::write(error_pipe[1], filling.data(), filling.size())) > 0) {
            program.stderr_filling += static_cast<std::size_t>(put);
        }
    }

    std::vector<std::string> command = programCommand();
    command.insert(command.end(), options.arguments.begin(), options.arguments.end());
    // The pointers lead into the strings of `command`, which must therefore stay unchanged until
    // execv. The null pointer at the end is what execv requires.
    std::vector<char*> argv;
    for (std::string& word : command) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        // Done first, so that the program finds Data.txt and graph.png in its working directory.
        // Failures in the child end in _exit, which skips the exit handlers and buffers copied
        // from the test process; the test then sees status 126, or 127 if execv failed.
        if (::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(silent_input[0], STDIN_FILENO);
        int out_fd = output_pipe[1];
        if (!to_pipe) {
            out_fd = ::open(program.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int err_fd = options.stderr_to_full_nonblocking_pipe
                               ? error_pipe[1]
                               : ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out_fd < 0 || err_fd < 0) {
            ::_exit(126);
        }
        ::dup2(out_fd, STDOUT_FILENO);
        ::dup2(err_fd, STDERR_FILENO);
        const auto limit = [](int resource, std::optional<rlim_t> bytes) {
            if (!bytes) {
                return;
            }
            // The soft and the hard limit get the same value, and both carry over through execv.
            // They are set after the stream files are open.
            const rlimit value{*bytes, *bytes};
            if (::setrlimit(resource, &value) != 0) {
                ::_exit(126);
            }
        };
        limit(RLIMIT_AS, options.address_space_limit);
        limit(RLIMIT_FSIZE, options.file_size_limit);
        for (const auto& [name, value] : options.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    program.pid = child;
    ::close(silent_input[0]);
    // Held open until the program ends, so that standard input never reaches its end.
    program.silent_input = silent_input[1];
    // The parent must give up its writing end, or the read loop in finishProgram would never see
    // the end of the stream.
    if (to_pipe) {
        ::close(output_pipe[1]);
    }
    // With stdout_to_closed_pipe the field stays -1, as that reading end is already closed.
    if (options.stdout_to_slow_nonblocking_pipe || options.stdout_to_pipe_for_test) {
        program.stdout_pipe = output_pipe[0];
    }
    if (options.stderr_to_full_nonblocking_pipe) {
        ::close(error_pipe[1]);
        program.stderr_pipe = error_pipe[0];
    }
    return program;
}

// The pipes are emptied before waitpid, because a program still trying to write to a full pipe
// might not end until someone reads. With stdout_to_pipe_for_test the reading is left to the test
// and stdout_text stays empty.
RunResult finishProgram(StartedProgram& program, bool read_stdout_file) {
    RunResult result;
    const RunOptions& options = program.options;
    // The pause gives the program time to fill the pipe before anyone reads. After it, read
    // returns 0 once the writing end is closed everywhere, normally when the program ends.
    if (options.stdout_to_slow_nonblocking_pipe) {
        ::usleep(200 * 1000);
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::read(program.stdout_pipe, chunk, sizeof chunk)) > 0) {
            result.stdout_text.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(program.stdout_pipe);
        program.stdout_pipe = -1;
    }
    std::string stderr_from_pipe;
    if (program.stderr_pipe >= 0) {
        ::usleep(200 * 1000);
        // Makes the reading end blocking again; otherwise the loop would stop the first time the
        // pipe was empty, with the program still running. The program's own end keeps its
        // non-blocking mode, since the two ends have separate flags.
        check(::fcntl(program.stderr_pipe, F_SETFL, 0) == 0, "fcntl");
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::read(program.stderr_pipe, chunk, sizeof chunk)) > 0) {
            stderr_from_pipe.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(program.stderr_pipe);
        program.stderr_pipe = -1;
    }
    int status = 0;
    check(::waitpid(program.pid, &status, 0) == program.pid, "waitpid");
    ::close(program.silent_input);
    // Just one of the two fields tells the story: a normal exit leaves killed_by at 0, and a run
    // ended by SIGTERM gives exit_status -1 and killed_by SIGTERM.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.killed_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const bool to_pipe = options.stdout_to_closed_pipe || options.stdout_to_slow_nonblocking_pipe ||
                         options.stdout_to_pipe_for_test;
    // Output sent to a path the test chose, such as /dev/null, is not read back, and stdout_text
    // stays empty.
    if (read_stdout_file && options.stdout_path.empty() && !to_pipe) {
        result.stdout_text = readFile(program.stdout_file);
    }
    // Drops the filling from the front: with 65,536 bytes of filling and 65,636 read, the last 100
    // are the program's. The min keeps substr from throwing if fewer bytes came back than were put
    // in.
    result.stderr_text =
        options.stderr_to_full_nonblocking_pipe
            ? stderr_from_pipe.substr(std::min(program.stderr_filling, stderr_from_pipe.size()))
            : readFile(program.stderr_file);
    result.directory = program.directory;
    result.scratch = program.scratch;
    return result;
}

bool stillRunning(const StartedProgram& program) {
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped later, and WNOHANG returns at once. If the child
    // is still running the call succeeds with si_pid 0, which is why `info` starts zeroed. A child
    // already reaped makes the call fail and counts as not running.
    return ::waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
               0 &&
           info.si_pid == 0;
}

off_t sizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

RunResult runProgram(const RunOptions& options) {
    StartedProgram program = startProgram(options);
    RunResult result = finishProgram(program);
    // The texts are already in the result, so the folder keeps only the program's own files. A
    // path given by the test is never deleted.
    if (options.stdout_path.empty()) {
        ::unlink(program.stdout_file.c_str());
    }
    ::unlink(program.stderr_file.c_str());
    return result;
}

}  // namespace loopfinder::testing
