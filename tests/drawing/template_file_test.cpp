// Writing a template file: the format by extension, and every failure ends
// with one line naming the file and leaves no file behind (nor a temporary).
#include "drawing/template_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "drawing/template_file_detail.h"
#include "tests/drawing/drawing_test_files.h"
#include "tests/support/named_rows.h"

using namespace drawing_test;

namespace {

// Built with .bj 150, .jd 60, buildUp {6} and four divisions; the result fits one A4 page, which
// FormatByExtensionInEitherCase reads back as "%PDF pages 1".
TTemplateDrawing Small() {
  TSheetOptions options;
  options.buildUp = {6};
  options.divisions = 4;
  return BuildTemplateDrawing(SheetOf({.bj = 150, .jd = 60}, options), kInfo);
}

const TPaper kA4{"A4", 210, 297, false};

// A stand-in for the PDF writer: the page count, so that the plan shows.
std::string FakePdf(const TTemplateDrawing&, const TPagePlan& plan) {
  // The file's whole content is the plan's page count, so a test can see from the written bytes
  // how many pages WriteTemplateFile planned.
  return "%PDF pages " + std::to_string(plan.pages.size());
}

// One failing write: pdf is the PDF writer handed to WriteTemplateFile (nullptr for a build
// without one), and kind and message are what the ETemplateFile must carry.
struct TFailRow {
  const char* name;
  std::string file;  // in the scratch folder
  TPdfRenderer pdf;
  ETemplateFile::TKind kind;
  std::string message;  // "<file>" stands for the full path
};

class TemplateFileFails : public testing::TestWithParam<TFailRow> {};

TEST_P(TemplateFileFails, WithOneLineNamingTheFileAndNothingWritten) {
  const TFailRow& row = GetParam();
  TScratch scratch;
  // An existing empty subfolder: afterwards the scratch folder must hold only it, and it must
  // still be empty, so a failed write leaves neither the file nor a temporary.
  std::filesystem::create_directory(scratch.Path("folder"));
  const std::string path = scratch.Path(row.file);
  std::string message = row.message;
  message.replace(message.find("<file>"), 6, path);
  try {
    // TemplateFormatOf sits inside the try, so an unknown extension fails the row whether it is
    // refused there or by WriteTemplateFile.
    WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, row.pdf);
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateFile& e) {
    EXPECT_EQ(e.Kind(), row.kind);
    EXPECT_EQ(e.Message(), message);
  }
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("folder")));
}

INSTANTIATE_TEST_SUITE_P(
    Template, TemplateFileFails,
    testing::Values(
        TFailRow{"UnknownExtension", "t.png", FakePdf, ETemplateFile::TKind::UnknownFormat,
                 "'<file>': not a template file name (.pdf, .svg or .dxf)"},
        TFailRow{"NoExtension", "template", FakePdf, ETemplateFile::TKind::UnknownFormat,
                 "'<file>': not a template file name (.pdf, .svg or .dxf)"},
        TFailRow{"NoSuchFolder", "no/such/t.svg", FakePdf, ETemplateFile::TKind::CannotWrite,
                 "cannot write '<file>': No such file or directory"},
        TFailRow{"PdfWithoutThePdfWriter", "t.pdf", nullptr, ETemplateFile::TKind::NoPdf,
                 "'<file>': this build writes no PDF (built without Qt Gui); use .svg or .dxf"}),
    TRowName());

TEST(TemplateFile, FormatByExtensionInEitherCase) {
  TScratch scratch;
  // Each extension appears in two cases; each file must be written under exactly the name given,
  // case unchanged.
  for (const char* name : {"a.svg", "b.SVG", "c.dxf", "d.Dxf", "e.pdf", "f.PDF"}) {
    WriteTemplateFile(scratch.Path(name), TemplateFormatOf(scratch.Path(name)), Small(), kA4,
                      TOrientation::Auto, FakePdf);
  }
  EXPECT_EQ(scratch.Names(),
            (std::vector<std::string>{"a.svg", "b.SVG", "c.dxf", "d.Dxf", "e.pdf", "f.PDF"}));
  // The content shows the format followed the extension whatever its case: XML for SVG, a text
  // starting with group code 999 for DXF, FakePdf's text for PDF.
  EXPECT_TRUE(ReadFile(scratch.Path("b.SVG")).starts_with("<?xml"));
  EXPECT_TRUE(ReadFile(scratch.Path("d.Dxf")).starts_with("999\n"));
  EXPECT_EQ(ReadFile(scratch.Path("f.PDF")), "%PDF pages 1");
}

// Writing new content over a longer existing file must replace the whole file, leave no temporary
// beside it, and leave no trace of the old bytes.
TEST(TemplateFile, ReplacesAnOldFileWhole) {
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  // An old file of 100000 bytes, far longer than the new SVG: any of its 'x's left after the new
  // text would break ends_with("</svg>\n").
  std::ofstream(path) << std::string(100000, 'x');
  WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, FakePdf);
  const std::string text = ReadFile(path);
  EXPECT_TRUE(text.starts_with("<?xml"));
  EXPECT_TRUE(text.ends_with("</svg>\n"));
  // Only the target is left, so no temporary stays beside it.
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

TEST(TemplateFile, NotARegularFileIsLeftAlone) {
  // Renaming over a device or a folder would replace it: refused instead.
  TScratch scratch;
  // A folder takes the target's name, checked together with two character devices.
  std::filesystem::create_directory(scratch.Path("t.svg"));
  for (const std::string& path :
       {scratch.Path("t.svg"), std::string("/dev/null"), std::string("/dev/full")}) {
    try {
      // Raw bytes go straight to WriteFileAtomically, with no format step, so only its checks on
      // the target are exercised.
      WriteFileAtomically(path, "bytes");
      ADD_FAILURE() << "no exception for " << path;
    } catch (const ETemplateFile& e) {
      EXPECT_EQ(e.Message(), "cannot write '" + path + "': not a regular file");
    }
  }
  // Each target is still the same kind of file afterwards: nothing was renamed over it.
  EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("t.svg")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

TEST(TemplateFile, NoPermission) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which may write into a read-only folder; "
                    "the permission failure cannot be shown";
  }
  TScratch scratch;
  std::filesystem::create_directory(scratch.Path("locked"));
  // Mode 0500 lets the owner read and enter the folder but not create entries in it, so making the
  // new file or its temporary fails with EACCES.
  chmod(scratch.Path("locked").c_str(), 0500);
  const std::string path = scratch.Path("locked/t.svg");
  try {
    WriteTemplateFile(path, TemplateFormatOf(path), Small(), kA4, TOrientation::Auto, FakePdf);
    ADD_FAILURE() << "no exception";
  } catch (const ETemplateFile& e) {
    EXPECT_EQ(e.Message(), "cannot write '" + path + "': Permission denied");
  }
  // Write permission is restored before the test ends, because no entry can be removed from a
  // folder left at 0500.
  chmod(scratch.Path("locked").c_str(), 0700);
  // The failed save left no temporary in the locked folder.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path("locked")));
}

TEST(TemplateFile, DiskFullMidWayKeepsTheOldFileAndLeavesNoTemporary) {
  // A file size limit makes the write fail part way, as a full disk does
  // (/dev/full is no regular file and is refused before any write). The
  // limit is set in a child process so that the test's own output is free.
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << "old";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG ("File too large") and does
    // not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // A limit of 1000 bytes, soft and hard, against a payload of 100000, so the write fails part
    // way.
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteFileAtomically(path, std::string(100000, 'x'));
    } catch (const ETemplateFile& e) {
      // _exit leaves the child without running gtest's or the C library's exit handlers; the code
      // tells the parent what happened: 0 means the expected message, 2 another message, 1 no
      // exception.
      _exit(e.Message() == "cannot write '" + path + "': File too large" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: another message";
  // The old content is intact, so the failed temporary was never renamed over the target.
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

// The user a save is tried as: nobody when the tests run as root (whom no
// permission stops), the tests' own user otherwise.
struct TUser {
  uid_t uid;
  gid_t gid;
};

TUser OrdinaryUser() {
  return geteuid() == 0 ? TUser{65534, 65534} : TUser{getuid(), getgid()};
}

// The file's owner and permissions: the scratch folder's files belong to the
// ordinary user unless a row gives them to root.
void Own(const std::string& path, uid_t uid, gid_t gid) {
  // Only root may change owners; when the tests run as another user the files are already theirs,
  // which is then the ordinary user. lchown changes a symbolic link itself, not what it points to.
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
  }
}

// Saves bytes to path as the ordinary user in a child process; the message
// of its ETemplateFile, or "" when it saved.
std::string SaveAsOrdinaryUser(const std::string& path, const std::string& bytes) {
  // The child's message comes back through a pipe because the forked process shares no memory with
  // the test.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    const TUser user = OrdinaryUser();
    // setgroups and setgid must come before setuid: once root is given up, the process can no
    // longer change its groups. Exit code 3 reports that dropping to the ordinary user failed.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0)) {
      _exit(3);
    }
    std::string message;
    try {
      WriteFileAtomically(path, bytes);
    } catch (const ETemplateFile& e) {
      message = e.Message();
    }
    // An empty message is a write of zero bytes, which returns 0 and so counts as complete; a
    // short write exits with 4.
    const ssize_t written = write(pipeFds[1], message.data(), message.size());
    _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 4);
  }
  // The parent closes its write end, so read reaches end of file once the child has exited;
  // without this the loop below would never end.
  close(pipeFds[1]);
  std::string message;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) message.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Exit code 3 means the user could not be dropped to and 4 a short write on the pipe; either
  // fails the case whatever message was read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return message;
}

// Keeps the permission, set-id and sticky bits (07777); a failed stat leaves st zeroed and yields
// 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A scratch folder the ordinary user owns, with an old template "t.svg".
struct TSaveCase {
  TScratch scratch;
  // folder and target are initialised from scratch, which is declared before them and so is built
  // first.
  std::string folder = scratch.Dir().string();
  std::string target = scratch.Path("t.svg");
  TUser user = OrdinaryUser();

  // The folder gets the ordinary user as owner first, so that user may create the temporary in it;
  // then comes the old file "old" with the same owner.
  TSaveCase() {
    Own(folder, user.uid, user.gid);
    std::ofstream(target) << "old";
    Own(target, user.uid, user.gid);
  }
};

struct TSaveRow {
  const char* name;
  // Runs after TSaveCase is built and before the save; check runs last, after the folder's listing
  // has been compared.
  std::function<void(TSaveCase&)> prepare;
  std::string path;     // saved to, in the folder
  std::string message;  // after "cannot write '<path>': "; empty when saved
  // What the folder then holds: name and content (a link's name and what
  // it points to, "-> x").
  std::vector<std::pair<std::string, std::string>> files;
  std::function<void(TSaveCase&)> check;
  // Cases such as FileOfRoot skip themselves when the tests do not run as root.
  bool needsRoot = false;  // the case needs a file of another user
};

class TemplateSave : public testing::TestWithParam<TSaveRow> {};

TEST_P(TemplateSave, AsACarefulEditorDoes) {
  const TSaveRow& row = GetParam();
  if (row.needsRoot && geteuid() != 0) {
    GTEST_SKIP() << "not run as root, so no file of another user can be made for the case";
  }
  TSaveCase c;
  if (row.prepare) row.prepare(c);
  const std::string path = c.scratch.Path(row.path);
  // Every case saves the bytes "new", so the listing shows whether the save reached the target.
  const std::string message = SaveAsOrdinaryUser(path, "new");
  // A failed save's message is the fixed prefix with the path plus the row's text; a successful
  // save returns "".
  EXPECT_EQ(message, row.message.empty() ? "" : "cannot write '" + path + "': " + row.message);
  std::vector<std::pair<std::string, std::string>> files;
  // is_symlink is asked first because is_directory follows the link; a link is recorded as "->
  // target", a folder as "folder", any other file by its content.
  for (const std::string& name : c.scratch.Names()) {
    const std::string p = c.scratch.Path(name);
    files.emplace_back(name, std::filesystem::is_symlink(p)
                                 ? "-> " + std::filesystem::read_symlink(p).string()
                             : std::filesystem::is_directory(p) ? "folder"
                                                                : ReadFile(p));
  }
  EXPECT_EQ(files, row.files);
  if (row.check) row.check(c);
}

// 251 'n's plus ".svg" is a name of 255 characters, and the save under it must succeed.
const std::string kLongName = std::string(251, 'n') + ".svg";

INSTANTIATE_TEST_SUITE_P(
    Template, TemplateSave,
    testing::Values(
        TSaveRow{"WriteProtectedFile",
                 [](TSaveCase& c) { chmod(c.target.c_str(), 0444); },
                 "t.svg",
                 "the file is write-protected (no permission to write it)",
                 {{"t.svg", "old"}},
                 [](TSaveCase& c) { EXPECT_EQ(ModeOf(c.target), 0444u); }},
        TSaveRow{"FileOfRoot",
                 [](TSaveCase& c) { Own(c.target, 0, 0); },
                 "t.svg",
                 "the file is write-protected (no permission to write it)",
                 {{"t.svg", "old"}},
                 {},
                 true},
        TSaveRow{"PrivateFileStaysPrivate",
                 [](TSaveCase& c) { chmod(c.target.c_str(), 0600); },
                 "t.svg",
                 "",
                 {{"t.svg", "new"}},
                 [](TSaveCase& c) { EXPECT_EQ(ModeOf(c.target), 0600u); }},
        TSaveRow{"GroupBitsKept",
                 [](TSaveCase& c) { chmod(c.target.c_str(), 0664); },
                 "t.svg",
                 "",
                 {{"t.svg", "new"}},
                 [](TSaveCase& c) {
                   // The replacement keeps the old mode 0664 and the ordinary user as owner and
                   // group, not a mode taken from the umask.
                   EXPECT_EQ(ModeOf(c.target), 0664u);
                   struct stat st {};
                   stat(c.target.c_str(), &st);
                   EXPECT_EQ(st.st_uid, c.user.uid);
                   EXPECT_EQ(st.st_gid, c.user.gid);
                 }},
        TSaveRow{"SymbolicLinkFollowed",
                 [](TSaveCase& c) {
                   // The old file moves into "real" and t.svg becomes a relative link to it; the
                   // save must write through the link and keep the link.
                   std::filesystem::create_directory(c.scratch.Path("real"));
                   Own(c.scratch.Path("real"), c.user.uid, c.user.gid);
                   std::filesystem::rename(c.target, c.scratch.Path("real/t.svg"));
                   std::filesystem::create_symlink("real/t.svg", c.target);
                   Own(c.target, c.user.uid, c.user.gid);
                 },
                 "t.svg",
                 "",
                 {{"real", "folder"}, {"t.svg", "-> real/t.svg"}},
                 [](TSaveCase& c) {
                   EXPECT_EQ(ReadFile(c.scratch.Path("real/t.svg")), "new");
                   // The top level still holds only "real" and the link, so the link was not
                   // replaced by a regular file.
                   EXPECT_EQ(c.scratch.Names().size(), 2u);
                   // "real" holds only t.svg, so no temporary is left beside the link's target.
                   EXPECT_EQ(
                       std::distance(std::filesystem::directory_iterator(c.scratch.Path("real")),
                                     std::filesystem::directory_iterator()),
                       1);
                 }},
        TSaveRow{"LinkToNoFileMakesIt",
                 [](TSaveCase& c) {
                   // A link to a file that does not exist: the save creates made.svg and l.svg
                   // stays a link.
                   std::filesystem::create_symlink("made.svg", c.scratch.Path("l.svg"));
                 },
                 "l.svg",
                 "",
                 {{"l.svg", "-> made.svg"}, {"made.svg", "new"}, {"t.svg", "old"}},
                 {}},
        TSaveRow{"HardLinkKeepsTheOldContentUnderItsOtherName",
                 [](TSaveCase& c) {
                   // other.svg shares t.svg's inode; it still reads "old" after the save, so the
                   // new content went into a new file put in t.svg's place rather than being
                   // written into the shared one.
                   std::filesystem::create_hard_link(c.target, c.scratch.Path("other.svg"));
                 },
                 "t.svg",
                 "",
                 {{"other.svg", "old"}, {"t.svg", "new"}},
                 {}},
        TSaveRow{"NameAtTheFileNameLimit",
                 {},
                 kLongName,
                 "",
                 {{kLongName, "new"}, {"t.svg", "old"}},
                 {}},
        TSaveRow{"WritableFileInAFolderThatIsNot",
                 [](TSaveCase& c) { chmod(c.folder.c_str(), 0555); },
                 "t.svg",
                 "the file may be written but its folder may not (Permission denied): the "
                 "save writes a new file beside the old one",
                 {{"t.svg", "old"}},
                 [](TSaveCase& c) { chmod(c.folder.c_str(), 0755); }},
        TSaveRow{"NewFileInAFolderThatIsNotWritable",
                 [](TSaveCase& c) { chmod(c.folder.c_str(), 0555); },
                 "n.svg",
                 "Permission denied",
                 {{"t.svg", "old"}},
                 [](TSaveCase& c) { chmod(c.folder.c_str(), 0755); }}),
    TRowName());

struct TSignalRow {
  const char* name;
  int signal;
};

class TemplateSaveInterrupted : public testing::TestWithParam<TSignalRow> {};

TEST_P(TemplateSaveInterrupted, RemovesItsTemporaryAndEndsBySignal) {
  // The signal arrives when the temporary is complete and not yet renamed.
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << "old";
  const int signal = GetParam().signal;
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The default action is set so that the raised signal ends the process, whatever disposition
    // the child inherited.
    std::signal(signal, SIG_DFL);
    try {
      // The detail overload calls the hook once the temporary is complete and before the rename.
      // Exit code 2 (threw) or 1 (returned) means the signal did not end the process.
      template_detail::WriteFileAtomically(path, "new", [&] { raise(signal); });
    } catch (const ETemplateFile&) {
      _exit(2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The writer must end by the same signal after removing its temporary, neither by exiting nor by
  // throwing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(ReadFile(path), "old");
  // Only the old file is left, so the temporary was removed before the process ended.
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

INSTANTIATE_TEST_SUITE_P(Template, TemplateSaveInterrupted,
                         testing::Values(TSignalRow{"Interrupt", SIGINT},
                                         TSignalRow{"Terminate", SIGTERM},
                                         TSignalRow{"HangUp", SIGHUP}),
                         TRowName());

TEST(TemplateFile, FileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
  // SIGXFSZ left at its default, which would end the program mid-write.
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << "old";
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Unlike the disk-full test, SIGXFSZ keeps its default action here, so the writer must keep
    // the signal from ending the process and report EFBIG as a failed save.
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteFileAtomically(path, std::string(100000, 'x'));
    } catch (const ETemplateFile& e) {
      _exit(e.Message() == "cannot write '" + path + "': File too large" ? 0 : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by SIGXFSZ fails here, and the signal number is shown.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no exception, 2: another message";
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"t.svg"});
}

TEST(TemplateFile, ASaveByRootKeepsTheOwnerAndGroup) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "not run as root: only root may give the new file the old one's owner";
  }
  TScratch scratch;
  const std::string path = scratch.Path("t.svg");
  std::ofstream(path) << "old";
  // The old file is given to user and group 65534 with mode 0640; root's save must give the
  // replacement that owner, group and mode.
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  chmod(path.c_str(), 0640);
  WriteFileAtomically(path, "new");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(path), "new");
}

}  // namespace
