/*
 * Runs the built service binary as a child process and checks its command line: the help text,
 * refused options, accounts that outlive a restart, and the allowed origins. Child forks, executes
 * the binary and blocks on its first output line, which tells both that the service is up and
 * which port it got. The tests then talk HTTP to that port and end the child through stop, or wait
 * for it when it should exit by itself. Its pid marks whether there is still a process to reap.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// The service binary started as a child, its first output line read back.
struct Child {
    // Stays -1 when there is no child to signal or reap. Code that waits for the child itself must
    // set it back, as the destructor goes by it.
    pid_t pid = -1;
    std::FILE* out = nullptr;
    std::string firstLine;

    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            // Only standard output goes into the pipe; standard error stays that of the test run.
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(FIZZ_SOCIAL_BINARY)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        // While the parent held a write end, reading would never reach end of file, and a child
        // that exits without printing would hang the test.
        close(fds[1]);
        out = fdopen(fds[0], "r");
        char line[512];
        if (out && std::fgets(line, sizeof line, out)) firstLine = line;
    }

    // Sends SIGTERM and returns the exit status.
    int stop() {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        // A child killed by the signal gives -1, so 0 means that it handled SIGTERM and exited in
        // order.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~Child() {
        // Covers tests that a failed ASSERT leaves before stop, so no service is left running.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out) std::fclose(out);
    }

    // The port from "... listening on http://127.0.0.1:PORT".
    int port() const {
        const auto colon = firstLine.rfind(':');
        return colon == std::string::npos ? -1 : std::atoi(firstLine.c_str() + colon + 1);
    }
};

std::filesystem::path freshDir(const char* name) {
    // The process id keeps parallel runs apart, and leftovers under the same name are removed. The
    // directory is only named here, not created.
    const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

} // namespace

TEST(SocialCli, HelpListsTheOptions) {
    Child child({"--help"});
    std::string text = child.firstLine;
    char line[512];
    while (child.out && std::fgets(line, sizeof line, child.out)) text += line;
    for (const char* option : {"--port", "--data-dir", "--log", "--host", "--allow-origin", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // The loop above has read to the end of the output. An exited child keeps its status until it
    // is waited for, so the signal doesn't alter it.
    EXPECT_EQ(child.stop(), 0);
}

TEST(SocialCli, BadOptionsFail) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port", "70000"}, {"--port", "12x"}, {"--frobnicate"}, {"--allow-origin", "*"},
          {"--allow-origin", "http://127.0.0.1:8080/"}, {"--allow-origin", "null"}}) {
        Child child(args);
        EXPECT_TRUE(child.firstLine.empty());
        int status = 0;
        // Waits without a signal, so the 2 checked below is the child's own exit status.
        waitpid(child.pid, &status, 0);
        // Already reaped: the destructor must not signal an id that the system may have given to
        // another process.
        child.pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
    }
}

TEST(SocialCli, ServesAndKeepsAccountsAcrossRestarts) {
    const auto dir = freshDir("fizz-social-cli");
    std::string id;
    {
        // Port 0 lets the system choose a free port, which is then read from the first line.
        Child child({"--port", "0", "--data-dir", dir.string()});
        ASSERT_NE(child.firstLine.find("listening on http://127.0.0.1:"), std::string::npos) << child.firstLine;
        httplib::Client client("127.0.0.1", child.port());
        const auto health = client.Get("/health");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        const auto made = client.Post("/accounts", R"({"name":"alice","password":"correct horse"})", "application/json");
        ASSERT_TRUE(made);
        ASSERT_EQ(made->status, 201);
        id = nlohmann::json::parse(made->body)["id"];
        // The first service has to be gone before the next one opens the same directory.
        EXPECT_EQ(child.stop(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "social.sqlite"));
    {
        Child child({"--port", "0", "--data-dir", dir.string(), "--log"});
        httplib::Client client("127.0.0.1", child.port());
        const auto signIn = client.Post("/sessions", R"({"name":"alice","password":"correct horse"})", "application/json");
        ASSERT_TRUE(signIn);
        ASSERT_EQ(signIn->status, 200);
        EXPECT_EQ(nlohmann::json::parse(signIn->body)["id"], id);
        EXPECT_EQ(child.stop(), 0);
    }
    std::filesystem::remove_all(dir);
}

TEST(SocialCli, AllowedOriginsDefaultToTheLocalWebPageAndCanBeReplaced) {
    const auto dir = freshDir("fizz-social-origins");
    // Each run, and the origins whose preflights it answers (the rest get 403).
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::pair<std::string, bool>>>> runs{
        {{}, {{"http://127.0.0.1:8080", true}, {"http://localhost:8080", true}, {"http://127.0.0.1:9000", false}}},
        {{"--allow-origin", "https://Play.Example", "--allow-origin", "http://127.0.0.1:9000"},
         {{"https://play.example", true}, {"http://127.0.0.1:9000", true}, {"http://127.0.0.1:8080", false}}},
    };
    for (const auto& [extra, origins] : runs) {
        std::vector<std::string> args{"--port", "0", "--data-dir", dir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        Child child(args);
        ASSERT_GT(child.port(), 0) << child.firstLine;
        httplib::Client client("127.0.0.1", child.port());
        for (const auto& [origin, allowed] : origins) {
            const auto r = client.Options("/me", {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
            ASSERT_TRUE(r) << origin;
            EXPECT_EQ(r->status, allowed ? 204 : 403) << origin;
            // get_header_value gives an empty string for a missing header, so one comparison
            // covers both outcomes.
            EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), allowed ? origin : "") << origin;
        }
        EXPECT_EQ(child.stop(), 0);
    }
    std::filesystem::remove_all(dir);
}
