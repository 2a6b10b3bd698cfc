// Atomic replacement as the file system sees it: the order of flushes and the rename, and
// what a failed write leaves behind. The calls are watched by interposing fsync and rename.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/storage/AtomicFile.h"
#include "tests/support/TestGame.h"

namespace {

struct FsCall {
    std::string what;  // "flush" or "rename"
    std::string path;  // what was flushed, or where the rename came from
    std::string to;
};

// Null means nothing is recorded. The replaced calls below serve the whole process, so a test
// points this at its own vector just around the write it watches and must set it back to null
// before that vector dies.
std::vector<FsCall>* g_calls = nullptr;

// Reads the descriptor's link under /proc, so this works on Linux only. readlink adds no
// terminating zero, hence the string is built from the returned length. The path is the one held
// at the moment of the flush, before any rename changes it; a failed lookup gives an empty string.
std::string PathOfDescriptor(int fd) {
    char buffer[4096];
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// RTLD_NEXT looks past this program's own definition to the C library's. Calling the function by
// name inside its replacement would recurse without end.
template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void NoteFlush(int fd) {
    if (g_calls) g_calls->push_back({"flush", PathOfDescriptor(fd), ""});
}

}  // namespace

extern "C" int fsync(int fd) {
    static auto real = Next<int (*)(int)>("fsync");
    NoteFlush(fd);
    return real(fd);
}

// Recorded as the same kind of call as fsync, so the order test accepts either way of flushing.
extern "C" int fdatasync(int fd) {
    static auto real = Next<int (*)(int)>("fdatasync");
    NoteFlush(fd);
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    // Noted before the real call, so an attempt that fails is recorded too.
    if (g_calls) g_calls->push_back({"rename", from, to});
    return real(from, to);
}

namespace Tillwick::Engine {
namespace {

using Testing::TempFolder;

std::vector<std::string> LeftoverTemporaries(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) found.push_back(entry.path().filename().string());
    return found;
}

TEST(AtomicFileOrder, TheTemporaryFileIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
    TempFolder dir;
    // The paths read from /proc have their symbolic links resolved, so the folder must be
    // canonical for the comparisons below to match.
    const auto folder = std::filesystem::canonical(dir.path());
    const auto file = folder / "shop.dat";
    std::vector<FsCall> calls;
    g_calls = &calls;
    const bool written = WriteFileAtomically(file, std::string_view("saved bytes")).ok();
    g_calls = nullptr;
    ASSERT_TRUE(written);

    auto rename = std::find_if(calls.begin(), calls.end(), [](const FsCall& c) { return c.what == "rename"; });
    ASSERT_NE(rename, calls.end());
    EXPECT_EQ(rename->to, file.string());
    const std::string temp = rename->path;
    EXPECT_NE(temp, file.string());
    // The search stops at the rename, so the iterator named rename also stands for not found. A
    // flush that came after it would not count.
    auto flushedTemp = std::find_if(calls.begin(), rename, [&](const FsCall& c) { return c.what == "flush" && c.path == temp; });
    EXPECT_NE(flushedTemp, rename) << "the new bytes reach the disk before they replace the old file";
    // Starts at the rename, so an earlier flush of the folder cannot satisfy the check.
    auto flushedFolder = std::find_if(rename, calls.end(), [&](const FsCall& c) { return c.what == "flush" && c.path == folder.string(); });
    EXPECT_NE(flushedFolder, calls.end()) << "the rename itself is made durable";
}

TEST(AtomicFileFailure, AWriteOverTheFileSizeLimitLeavesTheOldFileAndNoTemporary) {
    TempFolder dir;
    const auto file = dir.path() / "box.dat";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("old")));

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit small = before;
    // Lowers only the soft limit, which an ordinary process may raise again up to the unchanged
    // hard limit. The 8192 bytes written below cannot fit in 1024.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = WriteFileAtomically(file, std::string(8192, 'x'));
    const bool written = result.ok();
    // Copied out so that the limit and the signal handler are restored before any expectation can
    // fail and print.
    const std::string error = written ? std::string() : result.error().message;
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(*ReadFileText(file), "old");
    EXPECT_EQ(LeftoverTemporaries(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace Tillwick::Engine
