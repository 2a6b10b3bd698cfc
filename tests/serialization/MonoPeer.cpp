// Compiling and driving the BinaryFormatter peer.
#include "tests/serialization/MonoPeer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "platform/storage/AtomicFile.h"

namespace Tillwick::Testing {
namespace {

// Only makes up a name from two random numbers and creates nothing. An empty stem gives bare
// digits, which MonoPeer::Get uses for its scratch folder.
std::filesystem::path UniqueTemp(const std::string& stem) {
    std::random_device rd;
    return std::filesystem::temp_directory_path() / (stem + std::to_string(rd()) + std::to_string(rd()));
}

// A file that cannot be read gives an empty string, so a command that failed before writing output
// is no special case.
std::string Slurp(const std::filesystem::path& path) {
    auto text = Engine::ReadFileText(path);
    return text ? *text : std::string();
}

std::string Hex32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", bits);
    return buffer;
}

void Add(std::string& out, const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
}

}  // namespace

// Nothing is special to the shell inside single quotes except the quote itself. That one closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty string
// becomes ''.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// std::system gives no access to the child's streams, so input, output and errors go through three
// temporary files that are removed before returning.
std::optional<std::string> RunCommand(const std::string& command, const std::string& input, int* status, std::string* error) {
    std::filesystem::path in = UniqueTemp("qf-in-"), out = UniqueTemp("qf-out-"), err = UniqueTemp("qf-err-");
    // On this early return neither `status` nor `error` is set.
    if (!Engine::WriteFileAtomically(in, input)) return std::nullopt;
    // The parentheses make the redirections cover the whole command; without them, in a && b they
    // would apply to b alone.
    std::string line = "( " + command + " ) <" + ShellQuote(in.string()) + " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    int raw = std::system(line.c_str());
    // -1 means no child could be started. A normal exit keeps its code, and an end by signal
    // becomes 128, so neither failure can pass for 0.
    int code = raw == -1 ? -1 : (WIFEXITED(raw) ? WEXITSTATUS(raw) : 128);
    std::string stdoutText = Slurp(out), stderrText = Slurp(err);
    std::error_code ec;
    // The error_code overloads keep a failed clean-up from throwing and losing the result.
    std::filesystem::remove(in, ec);
    std::filesystem::remove(out, ec);
    std::filesystem::remove(err, ec);
    if (status) *status = code;
    // Set on success as well, so text in `error` does not by itself mean failure.
    if (error) *error = stderrText;
    if (code != 0) return std::nullopt;
    return stdoutText;
}

const MonoPeer* MonoPeer::Get(std::string* why) {
    static std::once_flag once;
    static std::optional<MonoPeer> peer;
    static std::string reason;
    // Runs once per process, and threads that arrive meanwhile wait for it. An early return counts
    // as done, so a failed attempt is not repeated and its reason is kept for later callers.
    std::call_once(once, [] {
        int status = 0;
        if (!RunCommand("command -v mcs && command -v mono", "", &status)) {
            reason = "Mono (mcs, mono) is not installed; install mono-mcs and mono-runtime to run the BinaryFormatter interop tests";
            return;
        }
        std::filesystem::path source = std::filesystem::path(QF_INTEROP_SOURCE_DIR) / "NrbfPeer.cs";
        std::filesystem::path folder = QF_INTEROP_BUILD_DIR;
        std::filesystem::path exe = folder / "Assembly-CSharp.exe";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // The program is reused while it is at least as new as its source. A missing one ends the
        // check before its time is asked for.
        bool fresh = std::filesystem::exists(exe, ec) && std::filesystem::last_write_time(exe, ec) >= std::filesystem::last_write_time(source, ec);
        if (!fresh) {
            // Test programs run in parallel: compile apart, then rename into place. The
            // assembly keeps the name it was compiled under, so the folder is per attempt.
            std::filesystem::path scratch = folder / ("build-" + UniqueTemp("").filename().string());
            std::filesystem::create_directories(scratch, ec);
            std::string error;
            auto built = RunCommand("mcs -nologo -warn:0 -out:" + ShellQuote((scratch / "Assembly-CSharp.exe").string()) + " " + ShellQuote(source.string()), "", &status, &error);
            if (!built) {
                reason = "the interop peer does not compile: " + error;
                std::filesystem::remove_all(scratch, ec);
                return;
            }
            // The scratch folder lies inside the target folder, so this is a rename within one
            // directory tree and not a copy that another process could see half done.
            std::filesystem::rename(scratch / "Assembly-CSharp.exe", exe, ec);
            std::filesystem::remove_all(scratch, ec);
            if (ec) {
                reason = "cannot place the interop peer: " + ec.message();
                return;
            }
        }
        // Filled last, so the returns above leave it empty and Get gives nullptr.
        peer.emplace();
        peer->_exe = exe;
    });
    if (why) *why = reason;
    // Points into the static, so it stays valid for the rest of the run and callers must not
    // delete it.
    return peer ? &*peer : nullptr;
}

// `args` goes into the shell line as it is, so callers quote what needs it, as Write and Read do
// with their paths.
std::optional<std::string> MonoPeer::Run(const std::string& args, const std::string& input, std::string* error) const {
    return RunCommand("mono " + ShellQuote(_exe.string()) + " " + args, input, nullptr, error);
}

// The values go in on standard input and the path as an argument; success is judged by the exit
// code alone.
bool MonoPeer::Write(const std::string& text, const std::filesystem::path& file, std::string* error) const {
    return Run("write " + ShellQuote(file.string()), text, error).has_value();
}

std::optional<std::string> MonoPeer::Read(const std::filesystem::path& file, std::string* error) const {
    auto out = Run("read " + ShellQuote(file.string()), "", error);
    // Trailing line ends are dropped so that the result can be compared directly with PeerText.
    if (out) {
        while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
    }
    return out;
}

// Tokens separated by spaces: prices, licenses, expends, then the cashier flag. An array is its
// size and elements, or null, which keeps a missing array apart from an empty one: three empty
// arrays and true give "shop 0 0 0 1".
std::string PeerText(const Quillfen::ShopSaveData& data) {
    std::string out = "shop";
    auto floats = [&](const std::optional<std::vector<float>>& a) {
        if (!a) return Add(out, "null");
        Add(out, std::to_string(a->size()));
        for (float v : *a) Add(out, Hex32(v));
    };
    auto bools = [&](const std::optional<std::vector<bool>>& a) {
        if (!a) return Add(out, "null");
        Add(out, std::to_string(a->size()));
        for (bool v : *a) Add(out, v ? "1" : "0");
    };
    floats(data.salePrices);
    bools(data.licenses);
    bools(data.expends);
    Add(out, data.cashierHire ? "1" : "0");
    return out;
}

// The box count, then for each box v with three floats, q with four, and four integers. A position
// of 1.5, 10, -2 becomes v 3fc00000 41200000 c0000000.
std::string PeerText(std::span<const Quillfen::BoxData> boxes) {
    std::string out = "box";
    Add(out, std::to_string(boxes.size()));
    for (const auto& b : boxes) {
        for (const std::string& t : {std::string("v"), Hex32(b.position.x), Hex32(b.position.y), Hex32(b.position.z), std::string("q"),
                                     Hex32(b.rotation.x), Hex32(b.rotation.y), Hex32(b.rotation.z), Hex32(b.rotation.w)})
            Add(out, t);
        Add(out, std::to_string(b.itemIndex));
        Add(out, std::to_string(static_cast<int>(b.orderType)));
        Add(out, std::to_string(b.quantity));
        Add(out, b.isOpen ? "1" : "0");
    }
    return out;
}

std::string PeerText(const Quillfen::TillwickData& data, int capacity) {
    std::string out = "order";
    if (!data.currentDateTime) {
        Add(out, "null");
    } else {
        // The date holds a space, which would split it into two tokens, so its bytes go as hex.
        // The prefix keeps an empty string, written s:, apart from null.
        std::string hex = "s:";
        char buffer[3];
        // With a signed char, bytes from 0x80 up would be widened to ffffff80 and the like, and
        // cut off by the three-byte buffer.
        for (unsigned char c : *data.currentDateTime) {
            std::snprintf(buffer, sizeof buffer, "%02x", c);
            hex += buffer;
        }
        Add(out, hex);
    }
    // The comma expression adds null and then returns the text; the capacity is left out, since
    // there is no list.
    if (!data.orderedItems) return Add(out, "null"), out;
    // A negative capacity, the default, stands for a list with no spare room.
    Add(out, std::to_string(capacity < 0 ? static_cast<int>(data.orderedItems->size()) : capacity));
    Add(out, std::to_string(data.orderedItems->size()));
    for (const auto& o : *data.orderedItems) {
        for (int v : {o.index, o.quantity, static_cast<int>(o.type)}) Add(out, std::to_string(v));
        Add(out, o.delivered ? "1" : "0");
        Add(out, std::to_string(o.timer));
    }
    return out;
}

}  // namespace Tillwick::Testing
