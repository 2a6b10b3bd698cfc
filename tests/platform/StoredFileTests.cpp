// Reading stored files that may be anything: regular files only, never blocking, damaged
// ones kept aside, interrupted saves cleared away.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/storage/Log.h"
#include "platform/storage/StoredFile.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::TempFolder;

namespace {

// Puts files, folders and pipes into a temporary folder, then checks what reading, loading,
// clearing and writing make of them. Reading and decoding answer with a FileResult, which holds
// either a value or a FileError with a kind, a message and, once a file was moved, the name it was
// kept under. LoadStoredFile goes a step beyond ReadAndDecode: it moves what it cannot use out of
// the way, which is why those tests look at the folder as well as at the result. Put writes the
// raw bytes, DecodeToy stands for a real format, and Names lists what is left.
void Put(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A toy format: the text "ok:" and a number.
FileResult<int> DecodeToy(std::string_view text) {
    // The decoder sees only text, so it leaves the error's file empty.
    if (!text.starts_with("ok:")) return FileError{FileErrorKind::Undecodable, {}, "expected ok:"};
    // std::stoi throws when no number follows the prefix, so this decoder can fail by exception as
    // well as by a returned error.
    return std::stoi(std::string(text.substr(3)));
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no promised order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

struct ReadCase {
    const char* name;
    // A plain function pointer, which the lambdas below convert to only because they capture
    // nothing. It gets the path that will be read and may leave it absent.
    void (*make)(const std::filesystem::path&);
    FileErrorKind kind;
    // A fragment to search for, not the whole message, as part of the wording comes from the
    // system.
    const char* message;
};

class FileReadCases : public ::testing::TestWithParam<ReadCase> {};

// The limit of 16 bytes is what the "too_large" case is built around: its 17 bytes are one too
// many.
TEST_P(FileReadCases, AnswerWhatIsThereWithoutBlocking) {
    TempFolder dir;
    auto file = dir.path() / "shop.dat";
    GetParam().make(file);
    auto read = ReadFileBytes(file, 16);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, GetParam().kind);
    EXPECT_EQ(read.error().file, file);
    EXPECT_NE(read.error().message.find(GetParam().message), std::string::npos) << read.error().message;
}

// The pipe has no writer, and an ordinary blocking open for reading would wait for one for ever. A
// reader that lost its guard would show up as a hanging test, not as a failed expectation.
INSTANTIATE_TEST_SUITE_P(Cases, FileReadCases,
    ::testing::Values(
        ReadCase{"missing", [](const std::filesystem::path&) {}, FileErrorKind::Missing, "No such file"},
        ReadCase{"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, FileErrorKind::NotAFile, "folder"},
        ReadCase{"pipe", [](const std::filesystem::path& f) { ::mkfifo(f.c_str(), 0600); }, FileErrorKind::NotAFile, "special file"},
        ReadCase{"too_large", [](const std::filesystem::path& f) { Put(f, std::string(17, 'x')); }, FileErrorKind::TooLarge, "17 bytes"},
        ReadCase{"under_a_file", [](const std::filesystem::path& f) { Put(f.parent_path() / "x", ""); }, FileErrorKind::Missing, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredFileTest, ReadsARegularFileWholeAndDecodesText) {
    TempFolder dir;
    Put(dir.path() / "a", "ok:42");
    auto value = ReadAndDecode<int>(dir.path() / "a", DecodeToy);
    ASSERT_TRUE(value) << value.error().ToString();
    EXPECT_EQ(*value, 42);
    // "ok:42" is 5 bytes long and the limit is 5, so the limit itself is included.
    auto bytes = ReadFileBytes(dir.path() / "a", 5);
    ASSERT_TRUE(bytes) << "exactly the limit is allowed";
    EXPECT_EQ(bytes->size(), 5u);
}

TEST(StoredFileTest, DamagedFilesAreKeptAsideAndLoggedMissingOnesAreNot) {
    TempFolder dir;
    Log log;
    auto file = dir.path() / "shop.dat";
    auto missing = LoadStoredFile<int>(file, DecodeToy, &log);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().IsMissing());
    EXPECT_TRUE(missing.error().keptAs.empty());
    // A missing file is the normal first start: loading must leave nothing behind in the folder.
    EXPECT_TRUE(Names(dir.path()).empty());

    Put(file, "damaged");
    auto damaged = LoadStoredFile<int>(file, DecodeToy, &log);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().kind, FileErrorKind::Undecodable);
    ASSERT_FALSE(damaged.error().keptAs.empty());
    // The damaged file is moved, not copied, so the name is free for the next save.
    EXPECT_FALSE(std::filesystem::exists(file));
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix;
    // what follows it is left open.
    EXPECT_EQ(damaged.error().keptAs.filename().string().rfind("shop.dat.broken-", 0), 0u);
    std::ifstream kept(damaged.error().keptAs);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "damaged") << "the player's bytes are untouched";
    EXPECT_TRUE(log.Contains("shop.dat: cannot decode: expected ok:; kept as ")) << log.Lines().back();

    // A second damaged file in the same second gets a name of its own.
    Put(file, "damaged again");
    auto again = LoadStoredFile<int>(file, DecodeToy, &log);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().keptAs, damaged.error().keptAs);
    // Both damaged files are still there under their own names and "shop.dat" is gone. Had the
    // second taken the first one's name, only one would remain.
    EXPECT_EQ(Names(dir.path()).size(), 2u);
}

TEST(StoredFileTest, SpecialFilesAndThrowingDecodersAreKeptAsideToo) {
    TempFolder dir;
    Log log;
    auto pipe = dir.path() / "box.dat";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto fromPipe = LoadStoredFile<int>(pipe, DecodeToy, &log);
    ASSERT_FALSE(fromPipe);
    EXPECT_EQ(fromPipe.error().kind, FileErrorKind::NotAFile);
    EXPECT_FALSE(std::filesystem::exists(pipe)) << "the next save can write a file there";

    auto folder = dir.path() / "rack.json";
    std::filesystem::create_directories(folder / "inside");
    auto fromFolder = LoadStoredFile<int>(folder, DecodeToy, &log);
    EXPECT_EQ(fromFolder.error().kind, FileErrorKind::NotAFile);
    // A folder in the file's place is moved whole, with its contents.
    EXPECT_TRUE(std::filesystem::exists(fromFolder.error().keptAs / "inside"));

    Put(dir.path() / "order.dat", "ok:1");
    // The stored text is valid for the toy format, so the failure can come only from the throw.
    // The exception must not escape the load; its what() text becomes the error's message.
    auto thrown = LoadStoredFile<int>(dir.path() / "order.dat", [](std::string_view) -> FileResult<int> { throw std::runtime_error("boom"); }, &log);
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error().kind, FileErrorKind::Undecodable);
    EXPECT_EQ(thrown.error().message, "boom");
    EXPECT_FALSE(thrown.error().keptAs.empty());
}

TEST(StoredFileTest, InterruptedSavesOfDeadWritersAreRemovedAtStartUp) {
    TempFolder dir;
    // A pid that cannot be running: above the kernel's limit.
    const std::string dead = "4194305", alive = std::to_string(::getpid());
    // The digits after ".tmp" up to the underscore are the writer's process id. The last three
    // names lack the leading dot, the id or both, and so must not be taken for interrupted saves.
    for (const std::string& name : std::vector<std::string>{".shop.dat.tmp" + dead + "_123", ".box.dat.tmp" + dead + "_9", ".shop.dat.tmp" + alive + "_7",
                                    "shop.dat", ".shop.dat.tmpnotours", "notes.tmp1_2"})
        Put(dir.path() / name, "x");
    Log log;
    // Only the two files of the dead id go. The one with this test's own id belongs to a running
    // process, which could still be writing it.
    EXPECT_EQ(RemoveInterruptedSaves(dir.path(), &log), 2);
    // The expected list is in byte order, as Names returns it: dots sort before letters, and a
    // digit after ".tmp" before the "n" of "notours".
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{".shop.dat.tmp" + alive + "_7", ".shop.dat.tmpnotours", "notes.tmp1_2", "shop.dat"}));
    EXPECT_TRUE(log.Contains("removed 2 temporary files"));
    // An absent folder counts as nothing to remove, and the log may be left out.
    EXPECT_EQ(RemoveInterruptedSaves(dir.path() / "absent"), 0);
}

TEST(StoredFileTest, WritesCreateMissingFoldersAndReportWhyTheyFail) {
    TempFolder dir;
    // Neither "a" nor "b" exists yet, so the write has to make both levels.
    ASSERT_TRUE(WriteFileAtomically(dir.path() / "a" / "b" / "shop.dat", std::string_view("x")));
    // A regular file where a folder is needed cannot be got round by creating folders, so the
    // write must fail and pass on the system's reason.
    Put(dir.path() / "plain", "");
    auto under = WriteFileAtomically(dir.path() / "plain" / "shop.dat", std::string_view("x"));
    ASSERT_FALSE(under);
    EXPECT_EQ(under.error().kind, FileErrorKind::Unwritable);
    EXPECT_NE(under.error().message.find("Not a directory"), std::string::npos) << under.error().message;
}
