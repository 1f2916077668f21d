// The lock a save holds on its target, seen from outside: another holder
// makes it wait and then refuse, a holder that lets go lets it through, and
// a file put under the name while it waits is the one it saves over.

#include "save/Lock.h"
#include "save/Save.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string Old = "OLD#1#\r\nOLDER#2#\r\n";
const std::string New = "NEW#3#\r\n";

// Another program's hold on a file: a descriptor of its own, locked as a
// save locks it.
class Holder {
public:
    explicit Holder(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        locked_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~Holder() { Release(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Locked() const { return locked_; }
    void Release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool locked_ = false;
};

std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".rm-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(SaveLock, TwoDescriptionsInOneProcess_ExcludeEachOther) {
    TempDir dir;
    WriteBytes(dir / "t.txt", Old);
    const int first = ::open((dir / "t.txt").c_str(), O_WRONLY | O_CLOEXEC);
    const int second = ::open((dir / "t.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    const auto now = std::chrono::steady_clock::now;
    ASSERT_EQ(save::Lock(first, now()), save::Locked::Yes);
    EXPECT_EQ(save::Lock(second, now()), save::Locked::Busy);
    save::Unlock(first);
    EXPECT_EQ(save::Lock(second, now()), save::Locked::Yes);
    // Closing is letting go too.
    EXPECT_EQ(save::Lock(first, now()), save::Locked::Busy);
    ::close(second);
    EXPECT_EQ(save::Lock(first, now()), save::Locked::Yes);
    ::close(first);
}

// Both ways of saving, side by side, so that the test waits out the bound
// once.
TEST(SaveLock, HeldByAnotherProgramBeyondTheWait_SaveIsRefusedAndNothingChanges) {
    struct Case {
        const char* name;
        bool hardLinked;
        TempDir dir{};
        save::Result result{};
        struct stat before {};
    };
    Case cases[] = {{"in place", true}, {"new file", false}};
    std::vector<std::unique_ptr<Holder>> holders;
    for (Case& c : cases) {
        WriteBytes(c.dir / "t.txt", Old);
        if (c.hardLinked)
            fs::create_hard_link(c.dir / "t.txt", c.dir / "twin.txt");
        ASSERT_EQ(::stat((c.dir / "t.txt").c_str(), &c.before), 0);
        holders.push_back(std::make_unique<Holder>(c.dir / "t.txt"));
        ASSERT_TRUE(holders.back()->Locked()) << c.name;
    }
    std::vector<std::thread> saves;
    for (Case& c : cases)
        saves.emplace_back([&c] { c.result = save::Replace(c.dir / "t.txt", New); });
    for (std::thread& t : saves)
        t.join();
    for (Case& c : cases) {
        EXPECT_EQ(c.result.status, save::Result::Status::Failed) << c.name;
        EXPECT_TRUE(EndsWith(c.result.message, save::BusyText))
            << c.name << ": " << c.result.message;
        EXPECT_EQ(ReadBytes(c.dir / "t.txt"), Old) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat((c.dir / "t.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, c.before.st_ino) << c.name;
        EXPECT_EQ(after.st_mtim.tv_sec, c.before.st_mtim.tv_sec) << c.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, c.before.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(Leftovers(c.dir.Path()), std::vector<std::string>{}) << c.name;
    }
}

TEST(SaveLock, LetGoWhileASaveWaits_TheSaveGoesThrough) {
    for (const bool hardLinked : {true, false}) {
        TempDir dir;
        WriteBytes(dir / "t.txt", Old);
        if (hardLinked)
            fs::create_hard_link(dir / "t.txt", dir / "twin.txt");
        Holder holder(dir / "t.txt");
        ASSERT_TRUE(holder.Locked());
        save::Result result;
        std::thread saving([&] { result = save::Replace(dir / "t.txt", New); });
        std::this_thread::sleep_for(100ms);
        holder.Release();
        saving.join();
        EXPECT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(ReadBytes(dir / "t.txt"), New);
        if (hardLinked) {
            EXPECT_EQ(ReadBytes(dir / "twin.txt"), New);
        }
    }
}

// Between the save's opening of the old file and its lock, something else
// happens to the name, as another save's rename would do; the producer of
// the bytes is the moment in between.
struct Midway {
    const char* name;
    bool hardLinked;                              // the table has a second name, twin.txt
    std::function<void(const fs::path&)> happens; // to the folder, midway
    bool saved;
    std::string table; // what t.txt holds after, if it exists
    std::string twin;  // what twin.txt holds after, for a hard-linked table
    mode_t mode = 0;   // of t.txt after, when saved
};

void PrintTo(const Midway& c, std::ostream* out) {
    *out << c.name;
}

// Another save's new file, mode 0600, renamed over t.txt.
void Replaced(const fs::path& dir) {
    WriteBytes(dir / "other.txt", "OTHER#4#\r\n");
    fs::permissions(dir / "other.txt", fs::perms::owner_read | fs::perms::owner_write);
    fs::rename(dir / "other.txt", dir / "t.txt");
}

const std::vector<Midway>& MidwayCases() {
    static const std::vector<Midway> cases{
        // The new file takes the attributes of the file there now.
        {"NewFilePath_NameReplaced_SavesOverTheFileThereNow", false, Replaced, true, New, "", 0600},
        // In place, into the file under the name now; the old file, still
        // under its second name, is no longer the table.
        {"InPlace_NameReplaced_WritesTheFileThereNow", true, Replaced, true, New, Old, 0600},
        {"NewFilePath_NameRemoved_MakesItAnew", false,
         [](const fs::path& dir) { fs::remove(dir / "t.txt"); }, true, New, "", 0644},
        {"InPlace_NameRemoved_IsRefused", true,
         [](const fs::path& dir) { fs::remove(dir / "t.txt"); }, false, "", Old},
        // The bytes went into a new file; a second name would keep the old
        // table, so nothing is done.
        {"NewFilePath_NameGivenASecondNameMeanwhile_IsRefused", false,
         [](const fs::path& dir) {
             Replaced(dir);
             fs::create_hard_link(dir / "t.txt", dir / "third.txt");
         },
         false, "OTHER#4#\r\n", ""},
    };
    return cases;
}

class SaveLockMidway : public ::testing::TestWithParam<Midway> {};

TEST_P(SaveLockMidway, TheSaveGoesToWhatTheNameHoldsAtItsLock) {
    const Midway& c = GetParam();
    TempDir dir;
    WriteBytes(dir / "t.txt", Old);
    fs::permissions(dir / "t.txt", static_cast<fs::perms>(0644));
    if (c.hardLinked)
        fs::create_hard_link(dir / "t.txt", dir / "twin.txt");
    const save::Result result = save::Replace(dir / "t.txt", [&](save::Sink& out) {
        out.Write(New);
        c.happens(dir.Path());
    });
    EXPECT_EQ(result.ok(), c.saved) << result.message;
    if (!c.saved) {
        EXPECT_FALSE(result.message.empty());
    }
    if (fs::exists(dir / "t.txt")) {
        EXPECT_EQ(ReadBytes(dir / "t.txt"), c.table);
    } else {
        EXPECT_EQ(c.table, "");
    }
    if (c.saved) {
        EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "t.txt").permissions()), c.mode);
    }
    if (c.hardLinked) {
        EXPECT_EQ(ReadBytes(dir / "twin.txt"), c.twin);
    }
    EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Name, SaveLockMidway, ::testing::ValuesIn(MidwayCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
