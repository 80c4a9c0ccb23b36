// The fault sweep of a full-size install, in memory: the maximum case (1242
// entries, about 16 MiB, 300 translated files, a 2 MiB executable with 20,000
// patches) on a MemoryFileSystem under a FaultyFileSystem, with every counted
// operation failed in turn with the codes 5, 101 and 999. Each shard runs
// the install once and forks at each of its operations; the child fails that
// operation, lets the run end and checks what the player is left with: a
// reported failure stops the run with exactly that code's text; the archive
// is the old one or the complete new one, with nothing half-written beside
// it; every byte of star.exe holds its old value or one the patches give it;
// no file stays open and nothing is written outside the two folders.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/slots.h"
#include "files/errors.h"
#include "full_size.h"
#include "patcher/patch_list.h"
#include "shell/sequence.h"
#include "support/memory_install.h"
#include "synthetic/archive_fixture.h"
#include "test_layers/fault.h"
#include "test_layers/memory_files.h"

// Freed memory is handed out again soon and allocations keep a short stack:
// each fork then copies a smaller process.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=1:malloc_context_size=5";
}

namespace starcz::test {
namespace {

constexpr int kShards = 16;
constexpr int kCodes[] = {kAccessDenied, kDiskFull, 999};

struct Reference {
  MemoryInstall install;
  std::string kinds;  // 'r' or 'q' per counted operation
  std::string new_archive;
  std::string new_exe;
  EntrySources sources;
  std::vector<ExeChange> exe_changes;
  std::vector<std::string> package_data;  // the package's data/ as shipped
};

const std::string kPackageData = std::string(kMemoryPackageDir) + "data/";

// The run without faults, once per process, on the benchmarks' maximum case
// with its 300 translated files.
const Reference& reference() {
  static const Reference r = [] {
    Reference r;
    r.install = full_size_install();
    const MemoryInstall& m = r.install;
    r.sources = entry_sources(m);
    r.exe_changes = exe_changes(m.exe, m.patch_list);

    files::MemoryFileSystem memory;
    m.write(memory);
    r.package_data = memory.all_files(kPackageData);
    files::FaultyFileSystem faulty(memory);
    faulty.trace(&r.kinds);
    const RunOutcome o = run_memory_install(faulty);
    if (o.ending != RunOutcome::Ending::Completed) throw std::runtime_error("reference run: " + o.text);
    r.new_archive = memory.content(kArchivePath);
    r.new_exe = memory.content(kExePath);
    return r;
  }();
  return r;
}

// A failed yes/no answer lets the unpacking write a file where it would have
// kept one (a translated file): the archive is then complete and consistent,
// but that entry comes from its other source. "" when so, else what is not.
std::string incomplete(const Reference& ref, std::string_view archive) {
  const std::string& old = ref.install.archive;
  if (archive.size() < std::size_t{kDataStart} - 1 || archive[0] != old[0]) return "no header";
  const std::vector<ArchiveSlot> slots = read_slots(std::string(archive.substr(0, kDataStart)));
  const std::vector<ArchiveSlot> old_slots = read_slots(old);
  for (int k = 0; k < kSlotCount; ++k) {
    const std::string at = "slot " + std::to_string(k) + " ";
    if (slots[k].raw.compare(0, 17, old_slots[k].raw, 0, 17) != 0) return at + "renamed";
    const std::size_t begin = kDataStart + static_cast<std::size_t>(slots[k].offset);
    const std::size_t end = k + 1 < kSlotCount ? kDataStart + static_cast<std::size_t>(slots[k + 1].offset)
                                               : std::max(archive.size(), begin);
    if (end < begin || end > std::max(archive.size(), begin)) return at + "out of place";
    const auto found = ref.sources.find(slots[k].name);
    const std::string_view content = archive.substr(std::min(begin, archive.size()), end - begin);
    if (found == ref.sources.end() || found->second.count(std::hash<std::string_view>()(content)) == 0) {
      return at + "holds " + std::to_string(content.size()) + " bytes of neither source";
    }
  }
  return "";
}

// What the player is left with after the run that failed operation n with
// code: "" when all is well, else what is wrong.
std::string check_run(const Reference& ref, files::MemoryFileSystem& memory, const RunOutcome& o, long n,
                      int code) {
  const bool reported = ref.kinds[static_cast<std::size_t>(n - 1)] == 'r';
  if (reported) {
    // The run stops right there, with exactly that code and its text.
    if (o.ending != RunOutcome::Ending::Error || o.code != code || o.text != io_error_text(code)) {
      return "ended with " + std::to_string(o.code) + " \"" + o.text + "\"";
    }
  }
  // A yes/no operation just answers "no": the run goes on and ends
  // normally, at the game-folder check, or with a later error.
  if (memory.open_files() != 0) return std::to_string(memory.open_files()) + " files left open";
  if (!files_outside(memory).empty()) return "wrote " + files_outside(memory)[0];
  // Views, not copies: a copy in the child would cost more than its run.
  const std::string_view archive = memory.view(kArchivePath);
  if (archive != ref.install.archive && archive != ref.new_archive) {
    const std::string wrong = reported ? "neither old nor new" : incomplete(ref, archive);
    if (!wrong.empty()) return "archive of " + std::to_string(archive.size()) + " bytes: " + wrong;
  }
  if (memory.all_files(std::string(kMemoryGameDir) + "data") != std::vector<std::string>{"star.dat"}) {
    return "more than star.dat in the game's data folder";
  }
  // Nothing of the game is ever written into the package.
  if (memory.all_files(kPackageData) != ref.package_data) return "the package's data/ holds other files";
  for (const auto& [name, content] : ref.install.translated) {
    if (memory.view(kPackageData + name) != content) return "data/" + name + " changed";
  }
  const std::string_view exe = memory.view(kExePath);
  if (exe != ref.install.exe && exe != ref.new_exe) return stray_exe(ref.install.exe, ref.exe_changes, exe);
  return "";
}

// The child's report through a pipe; its exit status says whether it got to write it.
std::string wait_for(pid_t child, int from) {
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = ::read(from, buffer, sizeof buffer)) != 0;) {
    if (got > 0) message.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  ::close(from);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    message += " (the child ended with status " + std::to_string(status) + ")";
  }
  return message;
}

class MemoryFaultSweep : public ::testing::TestWithParam<int> {};

TEST_P(MemoryFaultSweep, EveryOperationFailingLeavesTheGameWhole) {
  const Reference& ref = reference();
  // What the reference run freed goes back: each fork then copies less.
  if (__sanitizer_purge_allocator) __sanitizer_purge_allocator();
  const int shard = GetParam();
  const long operations = static_cast<long>(ref.kinds.size());

  files::MemoryFileSystem memory;
  ref.install.write(memory);
  files::FaultyFileSystem faulty(memory);
  // In a child: the operation it fails and the code, and where its report goes.
  long child_at = 0;
  int child_code = 0;
  int report = -1;
  long injected = 0;
  long reported = 0;
  long quiet = 0;
  std::vector<std::string> failures;
  faulty.watch([&](long n, char kind) {
    if (child_at != 0 || (n - 1) % kShards != shard || failures.size() >= 5) return 0;
    // A yes/no operation answers "no" whatever the code: one run covers all three.
    for (const int code :
         kind == 'q' ? std::vector<int>{kCodes[0]} : std::vector<int>(std::begin(kCodes), std::end(kCodes))) {
      int pipe_ends[2];
      if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
      const pid_t child = ::fork();
      if (child < 0) throw std::runtime_error("fork");
      if (child == 0) {
        ::close(pipe_ends[0]);
        child_at = n;
        child_code = code;
        report = pipe_ends[1];
        return code;
      }
      ::close(pipe_ends[1]);
      ++injected;
      ++(kind == 'r' ? reported : quiet);
      const std::string message = wait_for(child, pipe_ends[0]);
      if (!message.empty()) {
        failures.push_back("operation " + std::to_string(n) + " (" + kind + ") code " + std::to_string(code) +
                           ": " + message);
      }
    }
    return 0;
  });
  const RunOutcome o = run_memory_install(faulty);
  if (child_at != 0) {
    const std::string message = check_run(ref, memory, o, child_at, child_code);
    const bool sent = ::write(report, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::_exit(sent ? 0 : 1);  // no destructors, no leak check: the parent owns all of it
  }
  faulty.watch(nullptr);

  EXPECT_EQ(o.ending, RunOutcome::Ending::Completed) << o.text;
  EXPECT_EQ(faulty.operations(), operations) << "the swept run counts as the reference does";
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::printf(
      "shard %d of %d: %ld faults injected, %ld of them at %ld reported operations and %ld at yes/no "
      "ones, of %ld operations per install\n",
      shard, kShards, injected, reported, reported / static_cast<long>(std::size(kCodes)), quiet, operations);
}

INSTANTIATE_TEST_SUITE_P(Shards, MemoryFaultSweep, ::testing::Range(0, kShards));

}  // namespace
}  // namespace starcz::test
