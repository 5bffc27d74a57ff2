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

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

std::string makeScratchDirectory() {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/loopfinder-run-XXXXXX";
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    return pattern;
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    check(out.good(), "write Data.txt");
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

RunResult runProgram(const RunOptions& options) {
    RunResult result;
    result.directory = makeScratchDirectory();
    if (options.data_file) {
        writeFile(result.directory + "/Data.txt", *options.data_file);
    }
    if (options.data_file_is_directory) {
        check(::mkdir((result.directory + "/Data.txt").c_str(), 0755) == 0, "mkdir");
    }
    if (options.existing_graph_png) {
        writeFile(result.directory + "/graph.png", *options.existing_graph_png);
    }
    if (options.graph_png_is_directory) {
        check(::mkdir((result.directory + "/graph.png").c_str(), 0755) == 0, "mkdir");
    }
    const std::string stdout_file = result.directory + "/.stdout";
    const std::string stderr_file = result.directory + "/.stderr";

    // Standard input stays an open pipe that never delivers a byte: a program that read it
    // would hang and the test would time out.
    int silent_input[2];
    check(::pipe(silent_input) == 0, "pipe");
    const bool to_pipe = options.stdout_to_closed_pipe || options.stdout_to_slow_nonblocking_pipe;
    int output_pipe[2] = {-1, -1};
    if (to_pipe) {
        check(::pipe(output_pipe) == 0, "pipe");
    }
    if (options.stdout_to_closed_pipe) {
        ::close(output_pipe[0]);
    }
    if (options.stdout_to_slow_nonblocking_pipe) {
        check(::fcntl(output_pipe[1], F_SETFL, O_NONBLOCK) == 0, "fcntl");
    }

    const pid_t child = ::fork();
    check(child >= 0, "fork");
    if (child == 0) {
        if (::chdir(result.directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(silent_input[0], STDIN_FILENO);
        int out_fd = output_pipe[1];
        if (options.stdout_to_slow_nonblocking_pipe) {
            ::close(output_pipe[0]);
        }
        if (!to_pipe) {
            const std::string& path =
                options.stdout_path.empty() ? stdout_file : options.stdout_path;
            out_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int err_fd = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out_fd < 0 || err_fd < 0) {
            ::_exit(126);
        }
        ::dup2(out_fd, STDOUT_FILENO);
        ::dup2(err_fd, STDERR_FILENO);
        for (const auto& [name, value] : options.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        std::string program = LOOPFINDER_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> arguments = options.arguments;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(silent_input[0]);
    if (to_pipe) {
        ::close(output_pipe[1]);
    }
    if (options.stdout_to_slow_nonblocking_pipe) {
        ::usleep(200 * 1000);
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::read(output_pipe[0], chunk, sizeof chunk)) > 0) {
            result.stdout_text.append(chunk, static_cast<std::size_t>(got));
        }
        ::close(output_pipe[0]);
    }
    int status = 0;
    check(::waitpid(child, &status, 0) == child, "waitpid");
    ::close(silent_input[1]);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (options.stdout_path.empty() && !to_pipe) {
        result.stdout_text = readFile(stdout_file);
    }
    result.stderr_text = readFile(stderr_file);
    ::unlink(stdout_file.c_str());
    ::unlink(stderr_file.c_str());
    return result;
}

}  // namespace loopfinder::testing
