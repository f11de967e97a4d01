#pragma once
// A small mutation fuzzer: it grows inputs from seeds by flipping, inserting, deleting, repeating
// and splicing bytes and by dropping in tokens of the input language, runs a check on each, and
// keeps the inputs that reach a case not seen before as new seeds.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// What a check reports about one input: a short name of the case the input reached (inputs that
// reach a new case are kept), and a broken promise ("" when every promise held).
struct Outcome {
    std::string reached;
    std::string broken;
};

// The input being checked, for the crash report.
inline const std::string*& currentInput() {
    static const std::string* input = nullptr;
    return input;
}

// Prints the input that was being checked when the process died, as escaped text.
extern "C" inline void reportCrashInput(int sig) {
    if (const std::string* in = currentInput()) {
        static const char head[] = "\nfuzz input being checked when the process died:\n";
        (void)!write(2, head, sizeof head - 1);
        for (unsigned char c : *in) {
            char buf[4];
            int n = 0;
            if (c >= 0x20 && c < 0x7f && c != '\\') {
                buf[n++] = char(c);
            } else {
                static const char hex[] = "0123456789abcdef";
                buf[n++] = '\\';
                buf[n++] = 'x';
                buf[n++] = hex[c >> 4];
                buf[n++] = hex[c & 15];
            }
            (void)!write(2, buf, std::size_t(n));
        }
        (void)!write(2, "\n", 1);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// The run's results.
struct Report {
    long long runs = 0;
    std::size_t kept = 0;
    std::vector<std::pair<std::string, std::string>> failures; // input, broken promise
};

// Fuzzes a check from seeds for a number of seconds (or runs), with a fixed random seed.
inline Report run(const std::vector<std::string>& seeds, const std::vector<std::string>& tokens,
                  const std::function<Outcome(const std::string&)>& check, double seconds, long long maxRuns,
                  uint64_t randomSeed, std::size_t maxLength = 4096) {
    Report report;
    std::mt19937_64 rng(randomSeed);
    auto pick = [&](std::size_t n) { return n ? std::size_t(rng() % n) : 0; };
    std::vector<std::string> corpus = seeds;
    if (corpus.empty()) corpus.push_back("");
    std::set<std::string> seen;
    signal(SIGSEGV, reportCrashInput);
    signal(SIGABRT, reportCrashInput);
    signal(SIGFPE, reportCrashInput);
    auto runOne = [&](const std::string& input) {
        currentInput() = &input;
        Outcome o = check(input);
        currentInput() = nullptr;
        ++report.runs;
        if (!o.broken.empty() && report.failures.size() < 10) report.failures.emplace_back(input, o.broken);
        if (seen.insert(o.reached).second && corpus.size() < 512) {
            corpus.push_back(input);
            ++report.kept;
        }
    };
    for (const std::string& s : seeds) runOne(s);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> numbers = {"0", "-1", "1e308", "-0", "nan", "inf", "99999999999999999999",
                                              "4294967297", "86400", "1e-320", "0x10", "2147483648"};
    while (report.runs < maxRuns) {
        if ((report.runs & 63) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
        std::string s = corpus[pick(corpus.size())];
        const int edits = 1 + int(pick(4));
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = pick(s.size() + 1);
            switch (pick(9)) {
            case 0: // flip a bit
                if (!s.empty()) s[pick(s.size())] ^= char(1 << pick(8));
                break;
            case 1: // a random byte
                s.insert(at, 1, char(rng()));
                break;
            case 2: { // delete a run
                const std::size_t n = std::min(s.size() - std::min(at, s.size()), 1 + pick(8));
                s.erase(std::min(at, s.size()), n);
                break;
            }
            case 3: { // repeat a run
                if (s.empty()) break;
                const std::size_t from = pick(s.size());
                const std::string part = s.substr(from, 1 + pick(32));
                s.insert(at, part);
                break;
            }
            case 4: // a token of the language
                if (!tokens.empty()) s.insert(at, tokens[pick(tokens.size())]);
                break;
            case 5: // a number at the edge of its range
                s.insert(at, numbers[pick(numbers.size())]);
                break;
            case 6: { // splice with another input
                const std::string& other = corpus[pick(corpus.size())];
                s = s.substr(0, at) + other.substr(std::min(pick(other.size() + 1), other.size()));
                break;
            }
            case 7: // replace a byte with a line break, space or NUL
                if (!s.empty()) s[pick(s.size())] = "\n \0\t*"[pick(5)];
                break;
            default: // overwrite a digit
                for (std::size_t i = 0; i < s.size(); ++i)
                    if (s[(at + i) % s.size()] >= '0' && s[(at + i) % s.size()] <= '9') {
                        s[(at + i) % s.size()] = char('0' + pick(10));
                        break;
                    }
                break;
            }
        }
        if (s.size() > maxLength) s.resize(maxLength);
        runOne(s);
    }
    signal(SIGSEGV, SIG_DFL);
    signal(SIGABRT, SIG_DFL);
    signal(SIGFPE, SIG_DFL);
    return report;
}

// Seconds each target runs: FIZZ_FUZZ_SECONDS when set, else the short default of the test suite.
inline double secondsPerTarget(double shortDefault) {
    const char* v = std::getenv("FIZZ_FUZZ_SECONDS");
    if (!v || !*v) return shortDefault;
    const double s = std::strtod(v, nullptr);
    return s > 0 ? s : shortDefault;
}

} // namespace fuzz
