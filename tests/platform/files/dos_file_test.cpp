/*
 * Tests the record-based output file: a DosFile built from a callback that returns its name,
 * driven through create, open, add, close and remove in the way an export drives it. The DosOutput
 * fixture points the name into a scratch directory. It writes a text by copying it into the shared
 * record buffer and adding it in pieces no larger than kRecordSize, between a successful open and
 * close. Each test then checks the bytes on disk, the code each call returns and that
 * files::error_code() holds the same code. It also checks the file identity and how two DosFile
 * objects on one name share the file.
 */
#include "platform/files/dos_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files/ascii_file.h"
#include "platform/files/errors.h"
#include "scratch_dir.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/files/os_file.h"
#endif

namespace {

namespace fs = std::filesystem;

class DosOutput : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    // A backslash separator, as runtime code writes names; other tests switch to a forward slash
    // to show both are accepted.
    name = runtime_dir() + "\\out.csv";
  }
  std::string name;
  // The lambda captures this, so the DosFile reads the current value of name at each call; a test
  // changes the file it works on just by assigning name.
  files::DosFile dos{[this] { return name; }};

  // The export's way of writing a text: pieces of at most a record's size.
  void write_text(const std::string& text) {
    ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
    std::size_t start = 0, remaining = text.size();
    // Strictly greater, so a text of exactly one record goes in as a single final piece, never as
    // a full piece plus an empty one. With the 64000-byte record the tests assume, 64001 bytes
    // give one 64000-byte add here and a 1-byte add below; 128000 bytes give one add here and the
    // second 64000 below.
    while (remaining > files::DosFile::kRecordSize) {
      std::memcpy(dos.record(), text.data() + start, files::DosFile::kRecordSize);
      ASSERT_EQ(dos.add(files::DosFile::kRecordSize), 0);
      remaining -= files::DosFile::kRecordSize;
      start += files::DosFile::kRecordSize;
    }
    // False only for an empty text, so write_text never adds zero bytes.
    if (remaining > 0) {
      std::memcpy(dos.record(), text.data() + start, remaining);
      ASSERT_EQ(dos.add(remaining), 0);
    }
    ASSERT_EQ(dos.close(), 0);
  }
};

TEST_F(DosOutput, RecordSizedPiecesAtTheEdgeOfTheRecord) {
  // Sizes at, just over and twice the record, plus a single byte, so both the loop and the tail of
  // write_text are used.
  for (std::size_t size : {std::size_t{64000}, std::size_t{64001}, std::size_t{128000}, std::size_t{1}}) {
    // Each round starts with no file: remove either succeeds or fails with 2 when nothing is there
    // yet, as in the first round.
    ASSERT_EQ(dos.remove() == 0 || files::error_code() == 2, true);
    ASSERT_EQ(dos.create(), 0);
    std::string text(size, 'x');
    // Letters every 997 bytes and a closing Z make a piece that is dropped, repeated or written in
    // the wrong place show up; an all-x text would hide it.
    for (std::size_t i = 0; i < size; i += 997) text[i] = static_cast<char>('a' + i % 26);
    text.back() = 'Z';
    write_text(text);
    EXPECT_EQ(read(dir_ / "out.csv"), text) << size;
  }
}

TEST_F(DosOutput, AddOfMoreThanTheRecordIsRefusedWithoutWriting) {
  ASSERT_EQ(dos.create(), 0);
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  std::memset(dos.record(), 'r', files::DosFile::kRecordSize);
  // One byte over the record is refused with 78 before anything is written: the final read finds
  // only the 64000 bytes of the later add, and the add of zero leaves the file as it is.
  EXPECT_EQ(dos.add(64001), 78);
  EXPECT_EQ(files::error_code(), 78);
  EXPECT_EQ(dos.add(64000), 0);
  EXPECT_EQ(dos.add(0), 0);
  EXPECT_EQ(dos.close(), 0);
  EXPECT_EQ(read(dir_ / "out.csv"), std::string(64000, 'r'));
}

TEST_F(DosOutput, EachOpenAppendsAndCreateEmptiesTheFile) {
  write(dir_ / "out.csv", "old content");
  // Open on an existing file keeps its content and adds after it; no create came first here.
  ASSERT_EQ(dos.open(0x11), 0);
  std::memcpy(dos.record(), "abc", 3);
  ASSERT_EQ(dos.add(3), 0);
  ASSERT_EQ(dos.close(), 0);
  EXPECT_EQ(read(dir_ / "out.csv"), "old contentabc");
  // Create empties the file that was just written, and leaves it closed, so a following add fails
  // with 37 as an add before any open does.
  ASSERT_EQ(dos.create(), 0);
  EXPECT_EQ(read(dir_ / "out.csv"), "");
  EXPECT_FALSE(dos.is_open());  // CREATE leaves the file closed
  EXPECT_EQ(dos.add(1), 37);
}

TEST_F(DosOutput, TheNameIsTakenAtEachCall) {
  ASSERT_EQ(dos.create(), 0);
  // create makes second.csv under the new name and leaves out.csv empty from the first create.
  name = runtime_dir() + "/second.csv";
  ASSERT_EQ(dos.create(), 0);
  ASSERT_EQ(dos.open(0x11), 0);
  // A name changed while the file is open does not redirect the writes: the 2 lands in second.csv
  // and third.csv never appears.
  name = runtime_dir() + "\\third.csv";  // an open file stays the one it was
  std::memcpy(dos.record(), "2", 1);
  ASSERT_EQ(dos.add(1), 0);
  ASSERT_EQ(dos.close(), 0);
  EXPECT_EQ(read(dir_ / "out.csv"), "");
  EXPECT_EQ(read(dir_ / "second.csv"), "2");
  EXPECT_FALSE(fs::exists(dir_ / "third.csv"));
  // The name now points at third.csv, which does not exist, so open fails with 2.
  ASSERT_EQ(dos.open(0x11), 2);
  name = runtime_dir() + "\\second.csv";
  ASSERT_EQ(dos.remove(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "second.csv"));
}

TEST_F(DosOutput, ErrorsOfEachOperation) {
  struct Case {
    const char* what;
    int code;
  };
  std::vector<Case> seen;
  // Every noted call must both return its code and post the same code, which this check enforces.
  auto note = [&](const char* what, int rc) {
    EXPECT_EQ(rc, files::error_code()) << what;
    seen.push_back({what, rc});
  };
  note("remove missing", dos.remove());
  note("open missing", dos.open(0x11));
  note("close unopened", dos.close());
  note("add unopened", dos.add(1));
  // A missing folder gives 3 for create and open, where a missing file gives 2.
  name = runtime_dir() + "\\no such dir\\out.csv";
  note("create in missing dir", dos.create());
  note("open in missing dir", dos.open(0x11));
  name = "";
  note("create unnamed", dos.create());
  name = runtime_dir();
  // A directory under the name fails with 5 in both modes.
  note("open a directory", dos.open(0x11));
  note("open a directory for reading", dos.open(0x40));
  name = runtime_dir() + "\\out.csv";
  ASSERT_EQ(dos.create(), 0);
  ASSERT_EQ(dos.open(0x40), 0);
  // While the file is open, a second open, create or remove each fail with 52; the close after
  // them still succeeds.
  note("open twice", dos.open(0x11));
  note("create while open", dos.create());
  note("remove while open", dos.remove());
  ASSERT_EQ(dos.close(), 0);
  ASSERT_EQ(dos.open(0x40), 0);  // read only
  note("add to a file opened for reading", dos.add(1));
  ASSERT_EQ(dos.close(), 0);

  const Case expected[] = {
      {"remove missing", 2},   {"open missing", 2},        {"close unopened", 37},
      {"add unopened", 37},    {"create in missing dir", 3}, {"open in missing dir", 3},
      {"create unnamed", 2},   {"open a directory", 5},    {"open a directory for reading", 5},
      {"open twice", 52},
      {"create while open", 52}, {"remove while open", 52}, {"add to a file opened for reading", 5},
  };
  // The count is checked first so the loop never reads past expected when a call was noted twice
  // or not at all.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].code, expected[i].code) << expected[i].what;
}

#ifndef _WIN32
TEST_F(DosOutput, AFullDiskSaysSo) {
  // The null device that is always full, under the output's name.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  // out.csv becomes a link to /dev/full: open succeeds, but every write there fails with ENOSPC.
  fs::create_symlink("/dev/full", dir_ / "out.csv");
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  std::memcpy(dos.record(), "abc", 3);
  // The write failure is reported as kFileSystemError, while file_error_code keeps the system's
  // own errno as text and the message begins with Disk full.
  EXPECT_EQ(dos.add(3), files::kFileSystemError);
  EXPECT_EQ(files::error_code(), files::kFileSystemError);
  EXPECT_EQ(files::file_error_code(), std::to_string(ENOSPC));
  EXPECT_TRUE(files::file_error().starts_with("Disk full")) << files::file_error();
  EXPECT_EQ(dos.close(), 0);
}
#else
TEST_F(DosOutput, AFullDiskSaysSo) {
  // Windows has no device that is always full: the system's own codes for a
  // full disk go through the mapping every failed write takes.
  for (const DWORD code : {DWORD{ERROR_DISK_FULL}, DWORD{ERROR_HANDLE_DISK_FULL}}) {
    files::clear_error();
    // Builds the error a failed write would carry and passes it straight to post_error with the
    // output's path.
    const std::error_code ec(static_cast<int>(code), std::system_category());
    EXPECT_EQ(files::os::post_error(ec, dir_ / "out.csv"), files::kFileSystemError);
    EXPECT_EQ(files::error_code(), files::kFileSystemError);
    EXPECT_EQ(files::file_error_code(), std::to_string(code));
    EXPECT_TRUE(files::file_error().starts_with("Disk full")) << files::file_error();
  }
}
#endif

#ifndef _WIN32
TEST_F(DosOutput, RemoveAndCreateLeaveAnythingButAFileAsItIs) {
  const fs::path p = dir_ / "out.csv";
  write(dir_ / "kept.txt", "kept");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"an empty folder", [&] { fs::create_directory(p); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", p); }},
      {"a link to nothing", [&] { fs::create_symlink(dir_ / "missing", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // Read before the calls and compared after them, it shows that neither call replaced or
    // removed what is there.
    const fs::file_type type = fs::symlink_status(p).type();
    EXPECT_EQ(dos.remove(), files::kAccessDenied);
    EXPECT_EQ(dos.create(), files::kAccessDenied);
    EXPECT_FALSE(dos.identity().known);
    EXPECT_EQ(fs::symlink_status(p).type(), type);
    // create does not follow the dangling link and make the file it points at.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    // Clears the name for the next case, since each make expects nothing there.
    fs::remove(p);
  }
  // A link to a file: REMOVE takes the link away, the file stays.
  fs::create_symlink(dir_ / "kept.txt", p);
  // Remove deletes the link itself; the file it points at keeps its content.
  EXPECT_EQ(dos.remove(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(p)));
  EXPECT_EQ(read(dir_ / "kept.txt"), "kept");
}
#endif

TEST_F(DosOutput, TheIdentityTellsTheFileAndItsLength) {
  ASSERT_EQ(dos.create(), 0);
  // Right after create the identity is known and the length is 0.
  const files::FileIdentity created = dos.identity();
  EXPECT_TRUE(created.known);
  EXPECT_EQ(created.length, 0u);
  write_text("abc");
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  // same_file compares which file it is, not its content: after adding abc it is still the created
  // file, now 3 bytes long.
  EXPECT_TRUE(dos.identity().same_file(created));
  EXPECT_EQ(dos.identity().length, 3u);
  ASSERT_EQ(dos.close(), 0);
  // Another file under the same name, or the same one by another name.
  fs::rename(dir_ / "out.csv", dir_ / "moved.csv");
  // A new file with the same content under the old name is another file.
  write(dir_ / "out.csv", "abc");
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  EXPECT_FALSE(dos.identity().same_file(created));
  ASSERT_EQ(dos.close(), 0);
  // The original file under its new name still matches the identity taken at create.
  name = runtime_dir() + "\\moved.csv";
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  EXPECT_TRUE(dos.identity().same_file(created));
  ASSERT_EQ(dos.close(), 0);
  fs::remove(dir_ / "moved.csv");
  EXPECT_EQ(dos.open(files::DosFile::kWriteDenyAll), files::kFileNotFound);
  // After an open that finds no file, the identity is unknown.
  EXPECT_FALSE(dos.identity().known);
}

TEST_F(DosOutput, DenyAllKeepsOtherOpensOut) {
  ASSERT_EQ(dos.create(), 0);
  ASSERT_EQ(dos.open(files::DosFile::kWriteDenyAll), 0);
  // A second DosFile on the same name stands for another user of the file.
  files::DosFile other([this] { return name; });
  // While the first holds the file with kWriteDenyAll, each open, create and remove by the other
  // fails with 5; once it is closed, open works again.
  EXPECT_EQ(other.open(files::DosFile::kWriteDenyAll), 5);
  EXPECT_EQ(other.open(0x40), 5);
  EXPECT_EQ(other.create(), 5);
  EXPECT_EQ(other.remove(), 5);
  ASSERT_EQ(dos.close(), 0);
  EXPECT_EQ(other.open(files::DosFile::kWriteDenyAll), 0);
  EXPECT_EQ(other.close(), 0);
}

TEST_F(DosOutput, RecordsStartBlankAndTheAsciiDeclarationTouchesNothing) {
  // Before any open the record buffer is all blanks.
  EXPECT_EQ(std::string(dos.record(), files::DosFile::kRecordSize), std::string(64000, ' '));
  write(dir_ / "out.csv", "kept");
  {
    files::AsciiFile output([this] { return name; });
    EXPECT_EQ(std::string(output.record(), files::AsciiFile::kRecordSize), std::string(65520, ' '));
    EXPECT_EQ(output.name(), name);
  }
  EXPECT_EQ(read(dir_ / "out.csv"), "kept");
  // Declaring the AsciiFile opened or created nothing: out.csv alone remains, still holding kept.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
